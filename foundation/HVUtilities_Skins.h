#pragma once
// Themes: the six skins, the colour variables the painted controls read, and the
// gradient and border helpers they paint with.

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;
namespace hv { class BarManager; class Ribbon; class SkinController; }

// ---- theme colour variables (set by the six theme routines) -------------------------
extern QColor clThemeBorder;
extern QColor clOutlookButton1;
extern QColor clOutlookButton2;
extern QColor clOutlookButton3;
extern QColor clOutlookButton4;
extern QColor clThemeLight;
extern QColor clThemeHeaderDark;
extern QColor clThemeHeaderLight;
extern QColor clTitlePanelText;
extern QColor clConsoleButtonLight;
extern QColor clConsoleButtonDark;
extern QColor clGroupBoxCaption;
extern QColor clThemeGridLine;
extern QColor clTitlePanelHotLight;
extern QColor clTitlePanelHotDark;
extern QColor clTitlePanelGradient1;
extern QColor clTitlePanelGradient2;
extern QColor clTitlePanelGradient3;
extern QColor clTitlePanelGradient4;
extern QColor clThemeChartHover;
extern QColor clConsoleButton1A;
extern QColor clConsoleButton1B;
extern QColor clConsoleButton2A;
extern QColor clConsoleButton2B;
extern QColor clConsoleButton3A;
extern QColor clConsoleButton3B;
extern QColor clThemeHeaderText;
extern QColor clThemeBackground;
extern QColor clThemeBackgroundLight;
extern QColor clThemeSelection;
extern QColor clThemeSelectedLight;
extern QColor clThemeSelectedDark;
extern QColor clThemePlannerLight;
extern QColor clThemePlannerCell;
extern QColor clThemePlannerPeriod;
extern QColor clThemePlannerLightAlt;
extern QColor clThemePanel;
extern QColor clThemePanelText;
extern QColor clThemeChartBackground;
extern QColor clThemeContentBackground;

// A Windows colour value ($00BBGGRR: red in the low byte) as a QColor.
QColor ColorFromBGR(quint32 ABGR);

// ---- the theme index ----------------------------------------------------------------
// 0 Black, 1 Blue, 2 Silver, 3 Green, 4 Pink, 5 Whiteprint; any other value reads as Black.
enum { siOffice2010Black = 0, siOffice2010Blue = 1, siOffice2010Silver = 2,
       siOffice2007Green = 3, siOffice2007Pink = 4, siWhiteprint = 5 };
extern int SkinIndex;
extern int &ThemeIndex;  // the same variable under its other name

// The skin name of a theme index ("Office2010Black" for any number outside 1..5).
QString SkinNameOfIndex(int AIndex);
// The theme index of a skin name (-1 when it names no theme).
int SkinIndexOfName(const QString &AName);

// ---- the six theme routines ----------------------------------------------------------
// Each sets the skin on the skin controller (the whole application), the ribbon's colour
// scheme and the bar manager's look, then every colour variable above. Any of the three
// may be null.
void ApplyOffice2010BlueSkin(hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                             hv::SkinController *ASkinController = nullptr);
void ApplyOffice2010SilverSkin(hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                               hv::SkinController *ASkinController = nullptr);
void ApplyOffice2007GreenSkin(hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                              hv::SkinController *ASkinController = nullptr);
void ApplyOffice2007PinkSkin(hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                             hv::SkinController *ASkinController = nullptr);
void ApplyOffice2010BlackSkin(hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                              hv::SkinController *ASkinController = nullptr);
void ApplyWhiteprintSkin(hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                         hv::SkinController *ASkinController = nullptr);
// The routine of a theme index (any number outside 1..5 applies Office2010Black).
void ApplySkinIndex(int AIndex, hv::BarManager *ABarManager = nullptr, hv::Ribbon *ARibbon = nullptr,
                    hv::SkinController *ASkinController = nullptr);
// A ribbon takes the colour scheme of the current SkinIndex (ribbon dialogs, when shown).
void ApplySkinIndexColorScheme(hv::Ribbon *ARibbon);

// ---- painting helpers -------------------------------------------------------------------
// One-pixel bands from AFromColour to AToColour, top to bottom (AVertical) or left to
// right. Nothing is drawn for an empty rectangle; a one-pixel one gets AFromColour.
void DrawGradient(QPainter &ACanvas, const QRect &ARect, const QColor &AFromColour,
                  const QColor &AToColour, bool AVertical);
// The first third with AFrom1..ATo1, the rest with AFrom2..ATo2.
void DrawTwoBandGradient(QPainter &ACanvas, const QRect &ARect, const QColor &AFrom1, const QColor &ATo1,
                         const QColor &AFrom2, const QColor &ATo2, bool AVertical);
// Fills the form's client area with clThemePanel, framed one pixel in clThemeBorder.
// Call from the form's paint event.
void PaintFormBorder(QWidget *AForm);
void PaintFormBorder(QPainter &ACanvas, const QRect &AClientRect);
