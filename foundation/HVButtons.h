#pragma once
// Painted clickable controls: the console button (gradient tool button that can repeat
// while held), the picture button THVRollover and the hyperlink label. Colours come from
// the theme colour variables; nothing is stored.

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QAction;
class QTimer;

enum TGlyphLayout { glTop, glLeft };

// The program's own small glyphs for the painted buttons: arrows, a close cross and the
// fade switch, drawn in AColor on a transparent square of ASize pixels.
enum TButtonGlyph { bgLeft, bgRight, bgUp, bgDown, bgClose, bgFade };
QPixmap ButtonGlyph(TButtonGlyph AKind, int ASize, const QColor &AColor);

class THVConsoleButton : public QWidget {
    Q_OBJECT
public:
    explicit THVConsoleButton(QWidget *AOwner = nullptr);

    QAction *Action() const { return FAction; }
    void SetAction(QAction *AAction) { FAction = AAction; }
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &AGlyph);
    TGlyphLayout GlyphLayout() const { return FGlyphLayout; }
    void SetGlyphLayout(TGlyphLayout AValue) { FGlyphLayout = AValue; update(); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    void SetEnabled(bool AValue);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &AValue) { FCaption = AValue; update(); }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool AValue) { FShowCaption = AValue; update(); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &AHint) { setToolTip(AHint.section(QLatin1Char('|'), 0, 0)); }
    bool RepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool AValue) { FRepeatClick = AValue; }
    int RepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(int AValue);
    QTimer *RepeatTimer() const { return FTimer; }

    // After the form has built the button: the glyph of its action's image.
    void Loaded();
    // A click as on release (nothing when disabled).
    void Click();

    bool MouseIn() const { return FMouseIn; }
    bool MouseDown() const { return FMouseDown; }

signals:
    // OnClick: ASender is the button for a click and null for a repeat.
    void OnClick(QObject *ASender);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // A button given a focus policy clicks on Space, Return and Enter.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void RepeatTimerTick();
    QPointer<QAction> FAction;
    QPixmap FGlyph;
    TGlyphLayout FGlyphLayout = glTop;
    QString FCaption;
    bool FChecked = false, FMouseIn = false, FMouseDown = false, FShowCaption = false, FRepeatClick = false;
    int FRepeatInterval = 200;
    QTimer *FTimer = nullptr;
};

// The default pictures of the picture button, drawn by the program: "BLUE_UP",
// "BLUE_DOWN", "BLUE_HOVER" and "BLUE_DISABLED" (a null picture for any other name).
QPixmap RolloverPicture(const QString &AName);

class THVRollover : public QWidget {
    Q_OBJECT
public:
    explicit THVRollover(QWidget *AOwner = nullptr);

    QPixmap Picture() const { return FPicture; }        // what the control shows now
    QPixmap PictureUp() const { return FPictureUp; }
    void SetPictureUp(const QPixmap &APicture);
    QPixmap PictureDown() const { return FPictureDown; }
    void SetPictureDown(const QPixmap &APicture);
    QPixmap PictureHover() const { return FPictureHover; }
    void SetPictureHover(const QPixmap &APicture);
    QPixmap PictureDisabled() const { return FPictureDisabled; }
    void SetPictureDisabled(const QPixmap &APicture);
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &AGlyph);
    int GlyphOffsetX() const { return FGlyphOffsetX; }
    void SetGlyphOffsetX(int AValue);
    int GlyphOffsetY() const { return FGlyphOffsetY; }
    void SetGlyphOffsetY(int AValue);
    bool RepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool AValue) { FRepeatClick = AValue; }
    int RepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(int AValue);
    QTimer *RepeatTimer() const { return FTimer; }
    bool MouseIn() const { return FMouseIn; }

    QSize sizeHint() const override;

    // A click as with the mouse (nothing when disabled).
    void Click();

signals:
    // OnMouseDown: ASender is the control for a real press and null for a repeat
    // (which passes the left button, no shift keys and the point (0, 0)).
    void OnMouseDown(QObject *ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y);
    void OnSpecialClick(QObject *ASender);
    // OnClick: the image's own click, a left press released over the control.
    void OnClick(QObject *ASender);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void Draw(const QPixmap &APicture);  // the picture, then the glyph over it
    void RepeatTimerTick();
    QPixmap FPicture, FPictureUp, FPictureDown, FPictureHover, FPictureDisabled, FGlyph;
    QPixmap FBase;                        // the picture last drawn, without the glyph
    int FGlyphOffsetX = 0, FGlyphOffsetY = 0;
    bool FRepeatClick = false, FMouseIn = false, FPressed = false;
    int FRepeatInterval = 200;
    QTimer *FTimer = nullptr;
};

// A previous/next arrow: the default pictures with a white arrow over them, a hint, and a
// mouse-down that repeats every 250 ms while held.
THVRollover *NewArrowRollover(QWidget *AParent, const char *AName, TButtonGlyph AArrow, const QString &AHint);

// A label that opens its address when clicked (through the link service).
class THVHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit THVHyperLink(QWidget *AOwner = nullptr);

    bool Disable() const { return FDisable; }
    void SetDisable(bool AValue) { FDisable = AValue; }
    QColor NormalColor() const { return FNormalColor; }
    void SetNormalColor(const QColor &AValue);
    QColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(const QColor &AValue) { FHoverColor = AValue; }
    QColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(const QColor &AValue) { FActiveColor = AValue; }
    QString URL() const { return FURL; }
    void SetURL(const QString &AValue) { FURL = AValue; }
    QPixmap Picture() const { return FPicture; }
    void SetPicture(const QPixmap &APicture);
    QColor FontColor() const { return FFontColor; }
    bool Underlined() const { return font().underline(); }

    void Click();  // as a click with the mouse

signals:
    void OnClick(QObject *ASender);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void SetFontColor(const QColor &c) { FFontColor = c; update(); }
    bool FDisable = false, FPressed = false;
    QColor FNormalColor, FHoverColor, FActiveColor, FFontColor;
    QString FURL;
    QPixmap FPicture;
};
