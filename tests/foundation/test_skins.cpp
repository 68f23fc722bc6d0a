// Themes: the palettes the six routines set, the theme-number mapping, and the
// gradient and border painters.
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

// An odd fill colour that no routine under test is expected to paint, so any pixel still holding
// it was left untouched.
const QColor kSentinel(1, 2, 3);

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kSentinel);
    return img;
}

// Decodes a Windows-style colour value with red in the low byte, green in bits 8–15 and blue in
// bits 16–23; for example 0x1193EE gives red 0xEE, green 0x93 and blue 0x11.
QColor bgr(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

} // namespace

TEST(Skins, WindowsColourValuesHaveRedInTheLowByte) {
    EXPECT_EQ(ColorFromBGR(0x1193EE), QColor(0xEE, 0x93, 0x11));
    EXPECT_EQ(ColorFromBGR(0x0000FF), QColor(255, 0, 0));
}

TEST(Skins, ThemeNumbersOutsideOneToFiveApplyBlack) {
    struct Case { int index; const char *skin; };
    // Indexes 1 to 5 name their own themes, while 0, 6, 7 and -1 all map to Office2010Black.
    const Case cases[] = {{0, "Office2010Black"}, {1, "Office2010Blue"}, {2, "Office2010Silver"},
                          {3, "Office2007Green"}, {4, "Office2007Pink"}, {5, "Whiteprint"},
                          {6, "Office2010Black"}, {7, "Office2010Black"}, {-1, "Office2010Black"}};
    for (const Case &c : cases)
        EXPECT_EQ(SkinNameOfIndex(c.index), QString::fromLatin1(c.skin)) << c.index;

    hv::SkinController controller;
    hv::Ribbon ribbon;
    hv::BarManager bars;
    // Applying Blue first means the Black checks below pass only if index 7 actually reapplies
    // Black, not because Black was still set from before.
    ApplySkinIndex(1, &bars, &ribbon, &controller);  // away from Black first
    ApplySkinIndex(7, &bars, &ribbon, &controller);
    EXPECT_EQ(controller.skinName(), "Office2010Black");
    EXPECT_EQ(ribbon.colorSchemeName(), "Office2010Black");
    EXPECT_EQ(bars.skinName(), "Office2010Black");
    // The clTheme colour globals are set by the apply routine, so each is compared with the
    // palette's BGR value decoded by bgr.
    EXPECT_EQ(clThemePanel, bgr(0x7E7E7E));
    EXPECT_EQ(clThemePanelText, bgr(0xFFFFFF));
    EXPECT_EQ(clThemeBorder, bgr(0x676767));
    EXPECT_EQ(clThemeContentBackground, bgr(0xFFFFFF));
    // The whole application wears the skin.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), hv::skinScheme("Office2010Black").window);
}

TEST(Skins, EveryRoutineSetsItsOwnPalette) {
    struct Case { void (*apply)(hv::BarManager *, hv::Ribbon *, hv::SkinController *); quint32 panel, headerText, selection, plannerCell; };
    const Case cases[] = {
        {ApplyOffice2010BlueSkin, 0xE7D6C9, 0x653816, 0x1193EE, 0xF1E2D6},
        {ApplyOffice2010SilverSkin, 0xE9E6E2, 0x5C534C, 0x1193EE, 0xCFC9C5},
        {ApplyOffice2007GreenSkin, 0xE5EFDE, 0x29331D, 0x1193EE, 0xCEE1C2},
        {ApplyOffice2007PinkSkin, 0xF2DEEE, 0x555160, 0x1193EE, 0xCAC3E0},
        {ApplyOffice2010BlackSkin, 0x7E7E7E, 0xFFFFFF, 0x1193EE, 0xCFC9C5},
        {ApplyWhiteprintSkin, 0xFFFFFF, 0x000000, 0xC0C0C0, 0xFFFFFF},
    };
    for (const Case &c : cases) {
        // All three targets are null here, so this checks only that each routine still sets the
        // colour globals without a bar manager, ribbon or skin controller.
        c.apply(nullptr, nullptr, nullptr);
        EXPECT_EQ(clThemePanel, bgr(c.panel));
        EXPECT_EQ(clThemeHeaderText, bgr(c.headerText));
        EXPECT_EQ(clThemeSelection, bgr(c.selection));
        EXPECT_EQ(clThemePlannerCell, bgr(c.plannerCell));
    }
}

TEST(Skins, SilverThenBlueResetsTheConsoleButtonLight) {
    // Silver sets the console button light to F7F7F7, and Blue must overwrite it rather than keep
    // Silver's value.
    ApplyOffice2010SilverSkin();
    EXPECT_EQ(clConsoleButtonLight, bgr(0xF7F7F7));
    ApplyOffice2010BlueSkin();
    EXPECT_EQ(clConsoleButtonLight, bgr(0xFFEFE7));
}

TEST(Skins, PinkGridLineIsNotItsBorder) {
    ApplyOffice2007PinkSkin();
    EXPECT_EQ(clThemeGridLine, bgr(0xACB9A4));
    EXPECT_EQ(clThemeBorder, bgr(0xAAA6B9));
}

TEST(Skins, ThemeIndexIsTheSkinIndex) {
    const int saved = SkinIndex;
    // Writing ThemeIndex changes SkinIndex, so both name the same setting; it is saved first and
    // restored at the end because it is global.
    ThemeIndex = 4;
    EXPECT_EQ(SkinIndex, 4);
    hv::Ribbon ribbon;
    ApplySkinIndexColorScheme(&ribbon);
    EXPECT_EQ(ribbon.colorSchemeName(), "Office2007Pink");
    // 9 lies outside 1 to 5, so the ribbon falls back to Office2010Black.
    SkinIndex = 9;
    ApplySkinIndexColorScheme(&ribbon);
    EXPECT_EQ(ribbon.colorSchemeName(), "Office2010Black");
    SkinIndex = saved;
}

TEST(Gradient, TwoRowsPaintExactlyTheEndColours) {
    QImage img = blank(4, 2);
    QPainter p(&img);
    // With only two rows there is no room for an intermediate step, so row 0 gets exactly the
    // start colour and row 1 exactly the end colour.
    DrawGradient(p, QRect(0, 0, 4, 2), QColor(10, 20, 30), QColor(200, 100, 50), true);
    p.end();
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(img.pixelColor(x, 0), QColor(10, 20, 30));
        EXPECT_EQ(img.pixelColor(x, 1), QColor(200, 100, 50));
    }
}

TEST(Gradient, RedRisesByOnePerColumn) {
    QImage img = blank(256, 3);
    QPainter p(&img);
    // Across 256 columns from black to pure red, column x must have red x, so the colour steps by
    // exactly one per column with no rounding drift.
    DrawGradient(p, QRect(0, 0, 256, 3), ColorFromBGR(0x000000), ColorFromBGR(0x0000FF), false);
    p.end();
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(img.pixelColor(x, 1), QColor(x, 0, 0)) << "column " << x;
}

TEST(Gradient, OnePixelGetsTheStartColourAndEmptyDrawsNothing) {
    for (bool vertical : {true, false}) {
        QImage img = blank(5, 5);
        QPainter p(&img);
        // A 1×1 rectangle gets only the start colour, while the empty and inverted rectangles that
        // follow paint nothing; the sentinel everywhere else proves both.
        DrawGradient(p, QRect(2, 2, 1, 1), QColor(40, 50, 60), QColor(250, 250, 250), vertical);
        DrawGradient(p, QRect(0, 0, 5, 0), Qt::red, Qt::blue, vertical);   // no rows
        DrawGradient(p, QRect(0, 0, 0, 5), Qt::red, Qt::blue, vertical);   // no columns
        DrawGradient(p, QRect(QPoint(4, 4), QPoint(1, 1)), Qt::red, Qt::blue, vertical); // inverted
        p.end();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(img.pixelColor(x, y), (x == 2 && y == 2) ? QColor(40, 50, 60) : kSentinel)
                    << x << "," << y << (vertical ? " vertical" : " horizontal");
    }
}

TEST(Gradient, TwoBandsSplitAtOneThird) {
    QImage img = blank(2, 9);
    QPainter p(&img);
    // Nine rows split at 9 / 3 = 3: rows 0–2 run from the first colour to the second and rows 3–8
    // from the third to the fourth, so row 2 ends on 20 and row 3 starts on 100.
    DrawTwoBandGradient(p, QRect(0, 0, 2, 9), QColor(0, 0, 0), QColor(20, 20, 20), QColor(100, 100, 100),
                        QColor(200, 200, 200), true);
    p.end();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(0, 2), QColor(20, 20, 20));
    EXPECT_EQ(img.pixelColor(0, 3), QColor(100, 100, 100));
    EXPECT_EQ(img.pixelColor(0, 8), QColor(200, 200, 200));
}

TEST(Gradient, FormBorderFramesThePanelColour) {
    // Applying the Blue skin first gives clThemeBorder and clThemePanel known values for the pixel
    // checks below.
    ApplyOffice2010BlueSkin();
    QImage img = blank(10, 8);
    QPainter p(&img);
    PaintFormBorder(p, img.rect());
    p.end();
    // The outermost pixels at opposite corners take the border colour, while the centre pixel is
    // filled with the panel colour.
    EXPECT_EQ(img.pixelColor(0, 0), clThemeBorder);
    EXPECT_EQ(img.pixelColor(9, 7), clThemeBorder);
    EXPECT_EQ(img.pixelColor(5, 4), clThemePanel);
}
