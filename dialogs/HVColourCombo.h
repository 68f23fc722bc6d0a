#pragma once
// The colour box of the sport, event and type editors: "No Colour", the named X11 colours
// in alphabetical order with a swatch each, and a free choice at the end. Its value is the
// colour as the tables store it (0x00BBGGRR), or null for "No Colour".

#include <QComboBox>
#include <QVariant>

namespace hv { class Field; }

class THVColourComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit THVColourComboBox(QWidget *AOwner = nullptr);

    static const QString NoColourText;    // "No Colour"
    static const QString MoreColoursText; // "More Colours..."

    QVariant ColourValue() const;             // null for "No Colour"
    void SetColourValue(const QVariant &AValue);

    // The field's colour into the box, and the box's colour into the field (null clears it).
    void LoadFromField(const hv::Field &AField);
    void SaveToField(hv::Field &AField) const;

    static quint32 ToBGR(const QColor &AColour);

private:
    void Activated(int AIndex);
    int AddCustom(quint32 ABGR);
    int FLastIndex = 0;
};
