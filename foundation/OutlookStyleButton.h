#pragma once
// The navigation-pane button: a page switch with a glyph and a caption, framed while
// the pointer is over it or while it is checked.

#include <QPixmap>
#include <QWidget>

enum TButtonState { bsNormal, bsHover, bsDown, bsChecked };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TOutlookStyleButton : public QWidget {
    Q_OBJECT
public:
    explicit TOutlookStyleButton(QWidget *AOwner = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption) { FCaption = ACaption; update(); }
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &AGlyph) { FGlyph = AGlyph; update(); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout ALayout) { FLayout = ALayout; update(); }
    int Margin() const { return FMargin; }
    void SetMargin(int AValue) { FMargin = AValue; update(); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int AValue) { FSpacing = AValue; update(); }

    bool Dark() const { return FDark; }
    void SetDark(bool AValue) { FDark = AValue; }
    TButtonState ButtonState() const { return FButtonState; }
    void SetButtonState(TButtonState AState);
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    bool BorderLeft() const { return FBorderLeft; }
    void SetBorderLeft(bool AValue) { FBorderLeft = AValue; }
    bool BorderRight() const { return FBorderRight; }
    void SetBorderRight(bool AValue) { FBorderRight = AValue; }
    bool BorderTop() const { return FBorderTop; }
    void SetBorderTop(bool AValue) { FBorderTop = AValue; }
    bool BorderBottom() const { return FBorderBottom; }
    void SetBorderBottom(bool AValue) { FBorderBottom = AValue; }
    bool MouseIn() const { return FMouseIn; }

    void Loaded();            // after the form built it: the normal state
    void Click();             // a click as with the mouse (nothing when disabled)
    QColor CaptionColor() const; // the caption's colour in the present state

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QString FCaption;
    QPixmap FGlyph;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1, FSpacing = 4;
    bool FDark = false, FChecked = false, FMouseIn = false, FPressed = false;
    bool FBorderLeft = false, FBorderRight = false, FBorderTop = false, FBorderBottom = false;
    TButtonState FButtonState = bsNormal;
};
