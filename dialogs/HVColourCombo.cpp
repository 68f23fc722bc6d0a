/*
 * Fills a combo box with "No Colour", one swatch-and-name entry per named colour, and a closing
 * "More Colours..." entry. Each colour entry carries its value packed with red in the low byte,
 * green above it and blue above that. Index 0 and the last index are the two fixed entries, and
 * colours that match no entry are inserted just before the last one. Activated remembers the last
 * real choice in FLastIndex so a cancelled colour dialog can go back to it. LoadFromField and
 * SaveToField translate between the box and a data field, with null meaning no colour.
 */
#include "dialogs/HVColourCombo.h"

#include "foundation/HVUtilities_Skins.h"
#include "platform/dataset/DataSet.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

const QString THVColourComboBox::NoColourText = QStringLiteral("No Colour");
const QString THVColourComboBox::MoreColoursText = QStringLiteral("More Colours...");

namespace {

const char *const kX11Colours[] = {
    "AliceBlue", "AntiqueWhite", "Aqua", "Aquamarine", "Azure", "Beige", "Bisque", "Black", "BlanchedAlmond",
    "Blue", "BlueViolet", "Brown", "BurlyWood", "CadetBlue", "Chartreuse", "Chocolate", "Coral",
    "CornflowerBlue", "Cornsilk", "Crimson", "Cyan", "DarkBlue", "DarkCyan", "DarkGoldenrod", "DarkGray",
    "DarkGreen", "DarkKhaki", "DarkMagenta", "DarkOliveGreen", "DarkOrange", "DarkOrchid", "DarkRed",
    "DarkSalmon", "DarkSeaGreen", "DarkSlateBlue", "DarkSlateGray", "DarkTurquoise", "DarkViolet", "DeepPink",
    "DeepSkyBlue", "DimGray", "DodgerBlue", "FireBrick", "FloralWhite", "ForestGreen", "Fuchsia", "Gainsboro",
    "GhostWhite", "Gold", "Goldenrod", "Gray", "Green", "GreenYellow", "Honeydew", "HotPink", "IndianRed",
    "Indigo", "Ivory", "Khaki", "Lavender", "LavenderBlush", "LawnGreen", "LemonChiffon", "LightBlue",
    "LightCoral", "LightCyan", "LightGoldenrodYellow", "LightGray", "LightGreen", "LightPink", "LightSalmon",
    "LightSeaGreen", "LightSkyBlue", "LightSlateGray", "LightSteelBlue", "LightYellow", "Lime", "LimeGreen",
    "Linen", "Magenta", "Maroon", "MediumAquamarine", "MediumBlue", "MediumOrchid", "MediumPurple",
    "MediumSeaGreen", "MediumSlateBlue", "MediumSpringGreen", "MediumTurquoise", "MediumVioletRed",
    "MidnightBlue", "MintCream", "MistyRose", "Moccasin", "NavajoWhite", "Navy", "OldLace", "Olive", "OliveDrab",
    "Orange", "OrangeRed", "Orchid", "PaleGoldenrod", "PaleGreen", "PaleTurquoise", "PaleVioletRed",
    "PapayaWhip", "PeachPuff", "Peru", "Pink", "Plum", "PowderBlue", "Purple", "Red", "RosyBrown", "RoyalBlue",
    "SaddleBrown", "Salmon", "SandyBrown", "SeaGreen", "Seashell", "Sienna", "Silver", "SkyBlue", "SlateBlue",
    "SlateGray", "Snow", "SpringGreen", "SteelBlue", "Tan", "Teal", "Thistle", "Tomato", "Turquoise", "Violet",
    "Wheat", "White", "WhiteSmoke", "Yellow", "YellowGreen"};

// "DarkSlateGray" is shown as "Dark Slate Gray".
QString DisplayName(const QString &AName) {
    // A space goes before each upper-case letter except the first, so "AliceBlue" becomes "Alice
    // Blue".
    QString text;
    for (const QChar c : AName) {
        if (c.isUpper() && !text.isEmpty())
            text += QLatin1Char(' ');
        text += c;
    }
    return text;
}

QIcon Swatch(const QColor &AColour) {
    // A 16 by 12 transparent pixmap with a black outline and the colour inside; with the default
    // one-pixel pen, drawRect(0, 0, 15, 11) covers the whole pixmap.
    QPixmap p(16, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.setBrush(AColour);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

} // namespace

THVColourComboBox::THVColourComboBox(QWidget *AOwner) : QComboBox(AOwner) {
    setMaxVisibleItems(12);
    addItem(NoColourText);
    for (const char *name : kX11Colours) {
        const QColor c(QString::fromLatin1(name).toLower());
        // The item data is the packed int, so SetColourValue can look a value up with findData,
        // while the text is the spaced-out name.
        addItem(Swatch(c), DisplayName(QString::fromLatin1(name)), QVariant(int(ToBGR(c))));
    }
    addItem(MoreColoursText);
    connect(this, &QComboBox::activated, this, &THVColourComboBox::Activated);
}

quint32 THVColourComboBox::ToBGR(const QColor &AColour) {
    // Example: red (255, 0, 0) packs to 0x0000FF and pure blue to 0xFF0000; alpha is dropped.
    return quint32(AColour.red()) | (quint32(AColour.green()) << 8) | (quint32(AColour.blue()) << 16);
}

QVariant THVColourComboBox::ColourValue() const {
    const int i = currentIndex();
    // Only indexes between the two fixed entries hold colours, so "No Colour", "More Colours..."
    // and -1 (nothing selected) all give null.
    return i > 0 && i < count() - 1 ? itemData(i) : QVariant();
}

void THVColourComboBox::SetColourValue(const QVariant &AValue) {
    if (AValue.isNull()) {
        setCurrentIndex(0);
    } else {
        // Only the low 24 bits are compared, so bits set above them do not prevent a match; a
        // value found in no entry is added as a custom entry and selected.
        const int bgr = int(AValue.toUInt() & 0xFFFFFF);
        const int i = findData(bgr);
        setCurrentIndex(i >= 0 ? i : AddCustom(quint32(bgr)));
    }
    // Remembered so that a later cancelled "More Colours..." can return to this entry.
    FLastIndex = currentIndex();
}

int THVColourComboBox::AddCustom(quint32 ABGR) {
    const QColor c = ColorFromBGR(ABGR);
    // Inserting at the old last index pushes "More Colours..." down one place, so it stays last;
    // the new entry is labelled with the colour's hex name in upper case.
    const int at = count() - 1;  // before "More Colours..."
    insertItem(at, Swatch(c), c.name(QColor::HexRgb).toUpper(), QVariant(int(ABGR)));
    return at;
}

void THVColourComboBox::Activated(int AIndex) {
    // Any entry but the last is a direct choice and becomes the remembered one, "No Colour"
    // included.
    if (AIndex != count() - 1) {
        FLastIndex = AIndex;
        return;
    }
    // The dialog opens on the remembered colour, or on white when that was "No Colour".
    const QVariant last = FLastIndex > 0 ? itemData(FLastIndex) : QVariant();
    const QColor chosen =
        QColorDialog::getColor(last.isNull() ? QColor(Qt::white) : ColorFromBGR(last.toUInt()), this);
    // OK goes through SetColourValue, which reuses an entry with the same value or adds a custom
    // one; on cancel the remembered entry is reselected, because the box is now showing "More
    // Colours...".
    if (chosen.isValid())
        SetColourValue(int(ToBGR(chosen)));
    else
        setCurrentIndex(FLastIndex);
}

void THVColourComboBox::LoadFromField(const hv::Field &AField) {
    // A null field selects "No Colour"; any other value goes through the same lookup as every
    // value.
    SetColourValue(AField.IsNull() ? QVariant() : QVariant(AField.AsInteger()));
}

void THVColourComboBox::SaveToField(hv::Field &AField) const {
    // Null clears the field instead of writing 0, which keeps "No Colour" apart from black, whose
    // packed value is 0.
    const QVariant v = ColourValue();
    if (v.isNull())
        AField.Clear();
    else
        AField.SetAsInteger(v.toInt());
}
