#pragma once
// Painted containers in the theme's colours: title panels, the collapsible header panel,
// the themed panel, background and task boxes, group box, bevel, transparent label, the
// plain-text rich edit and the calendar tab painter. Nothing here is stored.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <memory>

class QPainter;

// A title bar with a gradient; a click toggles Expanded (the owner reacts to clicked()).
class THVTitlePanel : public QWidget {
    Q_OBJECT
public:
    explicit THVTitlePanel(QWidget *AOwner = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption) { FCaption = ACaption; update(); }
    QColor Color() const { return FColor; }
    void SetColor(const QColor &AColor) { FColor = AColor; update(); }

    bool Clickable() const { return FClickable; }
    void SetClickable(bool AValue) { FClickable = AValue; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool AValue);
    bool DrawHBorders() const { return FDrawHBorders; }
    void SetDrawHBorders(bool AValue) { FDrawHBorders = AValue; }
    bool DrawVBorders() const { return FDrawVBorders; }
    void SetDrawVBorders(bool AValue) { FDrawVBorders = AValue; }
    bool DrawRBorder() const { return FDrawRBorder; }
    void SetDrawRBorder(bool AValue) { FDrawRBorder = AValue; }
    int Margin() const { return FMargin; }
    void SetMargin(int AValue) { FMargin = AValue; update(); }
    bool Gradient2007() const { return FGradient2007; }
    void SetGradient2007(bool AValue);
    bool NoGradient() const { return FNoGradient; }
    void SetNoGradient(bool AValue);
    bool NoGradientDark() const { return FNoGradientDark; }
    void SetNoGradientDark(bool AValue);
    bool Flat() const { return FFlat; }
    void SetFlat(bool AValue);
    bool MouseIn() const { return FMouseIn; }

signals:
    void clicked();   // OnClick: before Expanded toggles

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QString FCaption;
    QColor FColor;
    bool FClickable = false, FExpanded = true, FDrawHBorders = true, FDrawVBorders = true;
    bool FDrawRBorder = false, FGradient2007 = true, FNoGradient = false, FNoGradientDark = false;
    bool FFlat = false, FMouseIn = false, FPressed = false;
    int FMargin = 0;
};

// A panel with a header that collapses it to HeaderHeight and expands it to HeightOpen.
// Children lie below the header.
class THVCollapsablePanel : public QWidget {
    Q_OBJECT
public:
    explicit THVCollapsablePanel(QWidget *AOwner = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption) { FCaption = ACaption; update(); }
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int AValue);
    int HeightOpen() const { return FHeightOpen; }
    void SetHeightOpen(int AValue) { FHeightOpen = AValue; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool AValue);
    bool DrawTopBorder() const { return FDrawTopBorder; }
    void SetDrawTopBorder(bool AValue) { FDrawTopBorder = AValue; update(); }
    bool Clickable() const { return FClickable; }
    void SetClickable(bool AValue);
    bool MouseIn() const { return FMouseIn; }
    QString Hint() const { return FHint; }

signals:
    // Presses of the other mouse buttons (the left button belongs to the header).
    void mouseDown(Qt::MouseButton AButton, const QPoint &APos);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void SetHint(const QString &AHint);
    QString FCaption, FHint;
    int FHeaderHeight = 20, FHeightOpen = 100;
    bool FExpanded = false, FDrawTopBorder = false, FClickable = true, FMouseIn = false;
};

enum TThemeStyle { tsBackground, tsNormal, tsSpecial, tsHorizontalGradient, tsVerticalGradient,
                   tsBlack, tsTransparent, tsTab, tsDock };

// A panel painted in one of nine theme styles.
class THVPanel : public QWidget {
    Q_OBJECT
public:
    explicit THVPanel(QWidget *AOwner = nullptr);
    bool UseThemes() const { return FUseThemes; }
    void SetUseThemes(bool AValue) { FUseThemes = AValue; update(); }
    TThemeStyle Style() const { return FStyle; }
    void SetStyle(TThemeStyle AValue) { FStyle = AValue; update(); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption) { FCaption = ACaption; update(); }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool AValue) { FShowCaption = AValue; update(); }
    QColor Color() const;
    void SetColor(const QColor &AColor) { FColor = AColor; update(); }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    void PaintInherited(QPainter &p, const QColor &ACaptionColour);
    bool FUseThemes = true, FShowCaption = true;
    TThemeStyle FStyle = tsBackground;
    QString FCaption;
    QColor FColor;
};

// A framed box around content.
class THVBackgroundBox : public QFrame {
    Q_OBJECT
public:
    explicit THVBackgroundBox(QWidget *AOwner = nullptr);
    bool NoTopBorder() const { return FNoTopBorder; }
    void SetNoTopBorder(bool AValue);
    bool NoBorder() const { return FNoBorder; }
    void SetNoBorder(bool AValue);
    QColor Color() const;
    void SetColor(const QColor &AColor) { FColor = AColor; update(); }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    bool FNoTopBorder = false, FNoBorder = false;
    QColor FColor;
};

// A plain box in the theme's background colour; content inset by one pixel.
class THVTaskBox : public QWidget {
    Q_OBJECT
public:
    explicit THVTaskBox(QWidget *AOwner = nullptr);
    bool DrawBottomBorder() const { return FDrawBottomBorder; }
    void SetDrawBottomBorder(bool AValue) { FDrawBottomBorder = AValue; }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    bool FDrawBottomBorder = false;
};

// A caption with a one-pixel line to its right; content below the caption.
class THVGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit THVGroupBox(QWidget *AOwner = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption);
protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;
private:
    void UpdateMargins();
    QString FCaption;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

// A bar in the border colour whose ends fade into the panel colour (line shapes).
class THVBevel : public QWidget {
    Q_OBJECT
public:
    explicit THVBevel(QWidget *AOwner = nullptr);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape AShape) { FShape = AShape; update(); }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    TBevelShape FShape = bsBox;
};

// A label that never fills its background.
class THVLabel : public QLabel {
    Q_OBJECT
public:
    explicit THVLabel(QWidget *AOwner = nullptr);
    explicit THVLabel(const QString &AText, QWidget *AOwner = nullptr);
};

// A plain-text editor (no formatting).
class THVRichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit THVRichEdit(QWidget *AOwner = nullptr);
    // A text set and left as it shows comes back as it was given: the box shows its line
    // breaks ("\r\n" from older diaries and imports) as its own.
    QString Text() const {
        const QString shown = toPlainText();
        return shown == FShownText ? FText : shown;
    }
    void SetText(const QString &AText) {
        setPlainText(AText);
        FText = AText;
        FShownText = toPlainText();
    }

private:
    QString FText, FShownText;
};

// ---- tab painters ---------------------------------------------------------------------------
// A painter of a tab row, chosen by style number.
class THVTabPainter {
public:
    virtual ~THVTabPainter() = default;
    virtual QColor FrameColor() const = 0;
    virtual QColor BackgroundColor() const = 0;          // the control behind the tabs
    virtual QColor TabBodyColor(bool AMainTab) const = 0;
    virtual bool DrawsHighlight() const = 0;             // a band on hot or selected tabs
    virtual void PaintTab(QPainter &ACanvas, const QRect &ARect, const QString &ACaption, bool AMainTab,
                          bool AHot) const = 0;
};
using TTabPainterFactory = std::function<std::unique_ptr<THVTabPainter>()>;
void RegisterTabPainter(int AStyle, const QString &AName, TTabPainterFactory AFactory);
void UnregisterTabPainter(int AStyle);
std::unique_ptr<THVTabPainter> CreateTabPainter(int AStyle); // null when none is registered
int TabPainterStyleOfName(const QString &AName);             // -1 when none

// Slanted calendar tabs in the theme's colours (style 50, "HVCalendarTab").
class THVCalendarTabPainter : public THVTabPainter {
public:
    static constexpr int StyleNumber = 50;
    static QString StyleName() { return QStringLiteral("HVCalendarTab"); }
    QColor FrameColor() const override;
    QColor BackgroundColor() const override;
    QColor TabBodyColor(bool AMainTab) const override;
    bool DrawsHighlight() const override { return false; }
    void PaintTab(QPainter &ACanvas, const QRect &ARect, const QString &ACaption, bool AMainTab,
                  bool AHot) const override;
};

// A tab bar painted by a registered tab painter.
class THVPaintedTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit THVPaintedTabBar(QWidget *AOwner = nullptr, int AStyle = THVCalendarTabPainter::StyleNumber);
    int TabStyle() const { return FStyle; }
    void SetTabStyle(int AStyle);
protected:
    void paintEvent(QPaintEvent *) override;
    QSize tabSizeHint(int index) const override;
private:
    int FStyle;
    std::unique_ptr<THVTabPainter> FPainter;
};
