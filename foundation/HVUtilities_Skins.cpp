/*
 * Keeps the theme colour variables in step with the chosen skin and paints gradients and form
 * borders with them. A table pairs each colour variable with six BGR values, one column per skin.
 * applyTheme passes the skin's name to the skin controller, ribbon and bar manager, then copies
 * that column into every variable. A static initialiser fills the variables from the Black column
 * before any theme routine runs. Theme indexes reach a column only through columnOfIndex, which
 * also drives the name lookups.
 */
#include "foundation/HVUtilities_Skins.h"
#include "platform/core/HVCompat.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"

#include <QPainter>
#include <QWidget>

// These are defined above kInitialised in the same file, so they are constructed before its
// initialiser writes the Black column into them.
QColor clThemeBorder, clOutlookButton1, clOutlookButton2, clOutlookButton3, clOutlookButton4;
QColor clThemeLight, clThemeHeaderDark, clThemeHeaderLight, clTitlePanelText;
QColor clConsoleButtonLight, clConsoleButtonDark, clGroupBoxCaption, clThemeGridLine;
QColor clTitlePanelHotLight, clTitlePanelHotDark;
QColor clTitlePanelGradient1, clTitlePanelGradient2, clTitlePanelGradient3, clTitlePanelGradient4;
QColor clThemeChartHover;
QColor clConsoleButton1A, clConsoleButton1B, clConsoleButton2A, clConsoleButton2B, clConsoleButton3A, clConsoleButton3B;
QColor clThemeHeaderText, clThemeBackground, clThemeBackgroundLight, clThemeSelection;
QColor clThemeSelectedLight, clThemeSelectedDark;
QColor clThemePlannerLight, clThemePlannerCell, clThemePlannerPeriod, clThemePlannerLightAlt;
QColor clThemePanel, clThemePanelText, clThemeChartBackground, clThemeContentBackground;

// Starts at Black, matching the values kInitialised gives the colour variables.
int SkinIndex = siOffice2010Black;
// A reference, so a write through either name changes the same int.
int &ThemeIndex = SkinIndex;

// The top byte is ignored and the colour stays opaque. For example, 0x3C8CFB gives red 0xFB, green
// 0x8C and blue 0x3C.
QColor ColorFromBGR(quint32 ABGR) {
    return QColor(int(ABGR & 0xFF), int((ABGR >> 8) & 0xFF), int((ABGR >> 16) & 0xFF));
}

namespace {

// Columns in the order of the theme routines.
enum { cBlue, cSilver, cGreen, cPink, cBlack, cWhite, cCount };

// bgr is indexed by the c* column enum, whose order differs from the si* theme indexes (cBlue is 0
// but siOffice2010Black is 0). Going from an index to a column must therefore pass through
// columnOfIndex.
struct PaletteRow {
    QColor *variable;
    quint32 bgr[cCount];
};

// Every theme colour variable with its six values ($00BBGGRR).
const PaletteRow kPalette[] = {
    {&clThemeBorder,            {0xC7AF9E, 0xC1B9B3, 0xACB9A4, 0xAAA6B9, 0x676767, 0xC0C0C0}},
    {&clOutlookButton1,         {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x8C8C8C, 0xC0C0C0}},
    {&clThemeLight,             {0xFFEFE7, 0xF7F7F7, 0xE4EEDD, 0xE3DDEE, 0x5C5C5C, 0xFFFFFF}},
    {&clThemeHeaderDark,        {0xE2C7B1, 0xE6DFDA, 0xBCD6AE, 0xBAB0D5, 0x4A4A4A, 0xFFFFFF}},
    {&clThemeHeaderLight,       {0xFFEFE7, 0xF7F7F7, 0xE4EEDD, 0xE3DDEE, 0x7D7D7D, 0xFFFFFF}},
    {&clTitlePanelText,         {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    {&clConsoleButtonLight,     {0xFFEFE7, 0xF7F7F7, 0xE4EEDD, 0xE3DDEE, 0xB3B3B3, 0xFFFFFF}},
    {&clConsoleButtonDark,      {0xE2C7B1, 0xE6DFDA, 0xBCD6AE, 0xBAB0D5, 0xA0A0A0, 0xFFFFFF}},
    {&clGroupBoxCaption,        {0xAE7243, 0x525252, 0x29331D, 0x1F1D32, 0x3C332C, 0x000000}},
    {&clThemeGridLine,          {0xC7AF9E, 0xC1B9B3, 0xACB9A4, 0xACB9A4, 0x676767, 0xC0C0C0}},
    {&clTitlePanelHotLight,     {0xDCFFFF, 0xDCFFFF, 0xDCFFFF, 0xDCFFFF, 0xDCFFFF, 0xFFFFFF}},
    {&clTitlePanelHotDark,      {0x5BC0F7, 0x5BC0F7, 0x5BC0F7, 0x5BC0F7, 0x5BC0F7, 0xFFFFFF}},
    {&clTitlePanelGradient1,    {0xFDEDDC, 0xFAEEEB, 0xE6EFDF, 0xE3DFEE, 0x7D7D7D, 0xFFFFFF}},
    {&clTitlePanelGradient2,    {0xFFDFC3, 0xE4DAD6, 0xCEE1C2, 0xCAC3E0, 0x4A4A4A, 0xFFFFFF}},
    {&clTitlePanelGradient3,    {0xFFD3AD, 0xD1C7C5, 0xBAD4AC, 0xB7ADD5, 0xD1CBC7, 0xFFFFFF}},
    {&clTitlePanelGradient4,    {0xFFDBC6, 0xE2D8D4, 0xC4DBB8, 0xC2BADB, 0xE2DEDB, 0xFFFFFF}},
    {&clThemeChartHover,        {0xA7E8FF, 0xA7E8FF, 0xA7E8FF, 0xA7E8FF, 0xA7E8FF, 0xFFFFFF}},
    {&clConsoleButton1A,        {0x67D7FF, 0x67D7FF, 0x67D7FF, 0x67D7FF, 0x67D7FF, 0xFFFFFF}},
    {&clConsoleButton1B,        {0x9EE6FF, 0x9EE6FF, 0x9EE6FF, 0x9EE6FF, 0x9EE6FF, 0xFFFFFF}},
    {&clConsoleButton2A,        {0x3C8CFB, 0x3C8CFB, 0x3C8CFB, 0x3C8CFB, 0x3C8CFB, 0xFFFFFF}},
    {&clConsoleButton2B,        {0x64D3FE, 0x64D3FE, 0x64D3FE, 0x64D3FE, 0x64D3FE, 0xFFFFFF}},
    {&clConsoleButton3A,        {0x39AAFF, 0x39AAFF, 0x39AAFF, 0x39AAFF, 0x39AAFF, 0xFFFFFF}},
    {&clConsoleButton3B,        {0x7BE3FF, 0x7BE3FF, 0x7BE3FF, 0x7BE3FF, 0x7BE3FF, 0xFFFFFF}},
    {&clThemeHeaderText,        {0x653816, 0x5C534C, 0x29331D, 0x555160, 0xFFFFFF, 0x000000}},
    {&clOutlookButton2,         {0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000}},
    {&clOutlookButton3,         {0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000}},
    {&clOutlookButton4,         {0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000}},
    {&clThemeBackground,        {0xE7D6C9, 0xE9E6E2, 0xE5EFDE, 0xF2DEEE, 0x7E7E7E, 0xFFFFFF}},
    {&clThemeBackgroundLight,   {0xF7EDE6, 0xF1F1F1, 0xE5EFDE, 0xEDDEEE, 0x7E7E7E, 0xFFFFFF}},
    {&clThemeSelection,         {0x1193EE, 0x1193EE, 0x1193EE, 0x1193EE, 0x1193EE, 0xC0C0C0}},
    {&clThemeSelectedLight,     {0x83DAF9, 0x83DAF9, 0x83DAF9, 0x83DAF9, 0x83DAF9, 0xFFFFFF}},
    {&clThemeSelectedDark,      {0x2DA5F0, 0x2DA5F0, 0x2DA5F0, 0x2DA5F0, 0x2DA5F0, 0xFFFFFF}},
    {&clThemePlannerLight,      {0xF6ECE4, 0xE2DFDC, 0xE6EFDF, 0xE3DFEE, 0xE2DFDC, 0xFFFFFF}},
    {&clThemePlannerCell,       {0xF1E2D6, 0xCFC9C5, 0xCEE1C2, 0xCAC3E0, 0xCFC9C5, 0xFFFFFF}},
    {&clThemePlannerPeriod,     {0xEBD4C2, 0xC1BAB4, 0xBAD4AC, 0xB7ADD5, 0xC1BAB4, 0xFFFFFF}},
    {&clThemePlannerLightAlt,   {0xEFDED0, 0xD4CECB, 0xC4DBB8, 0xC2BADB, 0xD4CECB, 0xFFFFFF}},
    {&clThemePanel,             {0xE7D6C9, 0xE9E6E2, 0xE5EFDE, 0xF2DEEE, 0x7E7E7E, 0xFFFFFF}},
    {&clThemePanelText,         {0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000}},
    {&clThemeChartBackground,   {0xFFEFE3, 0xF1F1F1, 0xF5F8F1, 0xF3F1F8, 0xF1F1F1, 0xFFFFFF}},
    {&clThemeContentBackground, {0xEEDDCF, 0xF1EDE9, 0xE5EFDE, 0xE2DEEE, 0xFFFFFF, 0xFFFFFF}},
};

// In column order, so kSkinNames[cBlack] is "Office2010Black". The same string goes unchanged to
// the skin controller, the ribbon's colour scheme and the bar manager.
const char *const kSkinNames[cCount] = {"Office2010Blue", "Office2010Silver", "Office2007Green",
                                         "Office2007Pink", "Office2010Black", "Whiteprint"};

// Column of the palette table for a theme index.
int columnOfIndex(int AIndex) {
    // siOffice2010Black and every value outside 0..5 fall to the default and give cBlack; an index
    // of 7, for example, paints Black.
    switch (AIndex) {
    case siOffice2010Blue: return cBlue;
    case siOffice2010Silver: return cSilver;
    case siOffice2007Green: return cGreen;
    case siOffice2007Pink: return cPink;
    case siWhiteprint: return cWhite;
    default: return cBlack;
    }
}

void applyTheme(int AColumn, hv::BarManager *ABarManager, hv::Ribbon *ARibbon, hv::SkinController *ASkinController) {
    // AColumn must be one of cBlue..cWhite; callers obtain it from the enum or from columnOfIndex.
    const QString name = QString::fromLatin1(kSkinNames[AColumn]);
    if (ASkinController)
        ASkinController->setSkinName(name);
    if (ARibbon) {
        ARibbon->beginUpdate();
        ARibbon->setColorSchemeName(name);
        ARibbon->endUpdate();
    }
    if (ABarManager) {
        ABarManager->beginUpdate();
        ABarManager->setSkinName(name);
        ABarManager->endUpdate();
    }
    // This runs even when all three pointers are null, so a call with no arguments only recolours
    // the variables.
    for (const PaletteRow &row : kPalette)
        *row.variable = ColorFromBGR(row.bgr[AColumn]);
}

// The variables hold the start theme (Black) before any routine runs.
const bool kInitialised = [] {
    // This runs once during static initialisation; the return value exists only so the lambda can
    // initialise a constant.
    for (const PaletteRow &row : kPalette)
        *row.variable = ColorFromBGR(row.bgr[cBlack]);
    return true;
}();

} // namespace

// Goes through the column, so any unknown index, such as 9, names Office2010Black.
QString SkinNameOfIndex(int AIndex) { return QString::fromLatin1(kSkinNames[columnOfIndex(AIndex)]); }

int SkinIndexOfName(const QString &AName) {
    // Tries the indexes 0..5 and compares names without regard to case, so "office2010blue" gives
    // 1. Each index has its own name, so -1 comes back only for a name outside the table.
    for (int i = 0; i <= siWhiteprint; ++i)
        if (SkinNameOfIndex(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ApplyOffice2010BlueSkin(hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) { applyTheme(cBlue, b, r, s); }
void ApplyOffice2010SilverSkin(hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) { applyTheme(cSilver, b, r, s); }
void ApplyOffice2007GreenSkin(hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) { applyTheme(cGreen, b, r, s); }
void ApplyOffice2007PinkSkin(hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) { applyTheme(cPink, b, r, s); }
void ApplyOffice2010BlackSkin(hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) { applyTheme(cBlack, b, r, s); }
void ApplyWhiteprintSkin(hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) { applyTheme(cWhite, b, r, s); }

void ApplySkinIndex(int AIndex, hv::BarManager *b, hv::Ribbon *r, hv::SkinController *s) {
    (void)kInitialised;
    // This only applies the theme; it neither reads nor writes SkinIndex.
    applyTheme(columnOfIndex(AIndex), b, r, s);
}

void ApplySkinIndexColorScheme(hv::Ribbon *ARibbon) {
    // Only the ribbon's colour scheme follows SkinIndex here; the colour variables and the other
    // controls are left as they are.
    if (ARibbon)
        ARibbon->setColorSchemeName(SkinNameOfIndex(SkinIndex));
}

// ---- painting helpers -------------------------------------------------------------------

void DrawGradient(QPainter &ACanvas, const QRect &ARect, const QColor &AFromColour, const QColor &AToColour,
                  bool AVertical) {
    // A rectangle that normalized() would change (negative width or height) becomes an empty one,
    // so nothing is drawn for it.
    const QRect r = ARect.normalized() == ARect ? ARect : QRect();
    const int n = AVertical ? r.height() : r.width();
    if (r.isEmpty() || n <= 0)
        return;
    // Band i gets start + MulDiv(i, delta, n-1) per channel, so the first band is exactly
    // AFromColour and the last is AToColour. For example, with 5 bands and red going from 0 to
    // 200, band 2 gets 100. Alpha of both colours is ignored.
    const int fr = AFromColour.red(), fg = AFromColour.green(), fb = AFromColour.blue();
    const int dr = AToColour.red() - fr, dg = AToColour.green() - fg, db = AToColour.blue() - fb;
    // The antialiasing change is confined between save and restore, so the caller's painter comes
    // back unchanged.
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < n; ++i) {
        QColor c;
        if (n == 1) {
            // A single band is the start colour (the step formula would divide by zero).
            c = QColor(fr, fg, fb);
        } else {
            // qBound keeps each channel in 0..255 even if MulDiv rounds past an end colour.
            c = QColor(qBound(0, fr + MulDiv(i, dr, n - 1), 255), qBound(0, fg + MulDiv(i, dg, n - 1), 255),
                       qBound(0, fb + MulDiv(i, db, n - 1), 255));
        }
        // Vertical means one-pixel rows from top to bottom; otherwise one-pixel columns from left
        // to right.
        if (AVertical)
            ACanvas.fillRect(QRect(r.left(), r.top() + i, r.width(), 1), c);
        else
            ACanvas.fillRect(QRect(r.left() + i, r.top(), 1, r.height()), c);
    }
    ACanvas.restore();
}

void DrawTwoBandGradient(QPainter &ACanvas, const QRect &ARect, const QColor &AFrom1, const QColor &ATo1,
                         const QColor &AFrom2, const QColor &ATo2, bool AVertical) {
    const int size = AVertical ? ARect.height() : ARect.width();
    if (size <= 0)
        return;
    // For a height of 10, split is 3: the first band covers rows 0..2, and the second starts at
    // row 3 with height 7 because setTop keeps the bottom. With a size below 3, split is 0, so the
    // first rectangle is empty and the second gradient fills it all.
    const int split = size / 3;
    QRect first = ARect, second = ARect;
    if (AVertical) {
        first.setHeight(split);
        second.setTop(ARect.top() + split);
    } else {
        first.setWidth(split);
        second.setLeft(ARect.left() + split);
    }
    DrawGradient(ACanvas, first, AFrom1, ATo1, AVertical);
    DrawGradient(ACanvas, second, AFrom2, ATo2, AVertical);
}

void PaintFormBorder(QPainter &ACanvas, const QRect &AClientRect) {
    // The fill comes first so the frame drawn afterwards stays on top of it.
    ACanvas.fillRect(AClientRect, clThemePanel);
    ACanvas.setPen(clThemeBorder);
    ACanvas.setBrush(Qt::NoBrush);
    // Shrinking by one pixel on the right and bottom keeps the outline of a one-pixel pen on the
    // outermost pixels inside AClientRect.
    ACanvas.drawRect(AClientRect.adjusted(0, 0, -1, -1));
}

void PaintFormBorder(QWidget *AForm) {
    if (!AForm)
        return;
    // Qt allows a QPainter on a widget only during its paint event, which is why the header says
    // to call this from there. A null form draws nothing.
    QPainter p(AForm);
    PaintFormBorder(p, AForm->rect());
}
