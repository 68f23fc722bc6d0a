#pragma once
// Base of every window of the program. It keeps each form's position, size and window
// state under \Software\Halvoran\RV3\Forms\<base name>, cascades numbered copies of one
// form, keeps the form on the primary screen, fades popups in and out, and keeps the
// state of a ribbon and its quick-access toolbar under \Software\Halvoran\RV3\Bars\<base name>.
//
// Life of a form:
//  - constructor: the creation defaults (FormCreate); a descendant's constructor builds
//    its controls and may call its own FormCreate, which calls TfrmHVBase::FormCreate first
//    (calling it twice is harmless);
//  - Loaded(): restores the placement once (virtual RestorePlacement). It runs by itself
//    when the form is first shown; a descendant may call it earlier (end of its constructor);
//  - destruction: SavePlacement once. A form closed with WA_DeleteOnClose (or deleteLater)
//    saves through the virtual SavePlacement; a form deleted directly saves from the base
//    destructor, so a descendant that overrides SavePlacement and is deleted directly calls
//    SavePlacementOnce() from its own destructor.

#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QString>
#include <functional>

class QTimer;
class QActionGroup;
namespace hv { class Ribbon; class QuickAccessBar; }

// Delphi-like border styles; bsDialog forms are not resizable and store no size.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Stored window states.
enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The Fade option (fade effects of popups). Reads \Software\Halvoran\RV3\Options value
// Fade (default True) unless the options record installs its own reader.
bool FadeOptionEnabled();
void SetFadeOptionReader(std::function<bool()> AReader); // empty restores the registry read

class TfrmHVBase : public QDialog {
    Q_OBJECT
public:
    // AName: the form's component name (as "frmOptions"); empty takes the class name
    // without its leading "T". A second live form of the same name is named
    // "<name>_1", a third "<name>_2", and so on.
    explicit TfrmHVBase(QWidget *AOwner = nullptr, const QString &AName = QString());
    ~TfrmHVBase() override;

    QString Name() const;                    // the component name (numbered copies included)
    QString GetFormBaseName() const { return GetFormBaseName(Name()); }
    static QString GetFormBaseName(const QString &AName); // up to the first "_"

    // Placement
    virtual void Loaded();                   // RestorePlacement once (descendants extend it, calling this last)
    bool IsLoaded() const { return FLoaded; }
    virtual void RestorePlacement();
    virtual void SavePlacement();
    void SavePlacementOnce();                // SavePlacement unless it ran already or the form was never loaded
    QString FormsKey() const;                // \Software\Halvoran\RV3\Forms\<base name>
    QString BarsKey() const;                 // \Software\Halvoran\RV3\Bars\<base name>

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle AStyle);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState AState);

    // Fade (opacity steps of 5 every millisecond)
    void StartFade(bool AFadeIn);
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int AValue);     // 0..255, the window's opacity
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool AOn);
    QTimer *FadeTimer() const { return FFadeTimer; }
    void FadeTimerTick();                    // one step of the fade (the timer's tick)

    // Ribbon state under BarsKey()
    void LoadRibbonState(hv::Ribbon *ARibbon, hv::QuickAccessBar *ABar);
    void SaveRibbonState(hv::Ribbon *ARibbon, hv::QuickAccessBar *ABar);

    // The screen the placement keeps the form on (the primary screen unless a test sets one).
    static QSize ScreenSize();
    static void SetScreenSizeOverride(const QSize &ASize); // invalid size restores the real screen
    // The part of that screen a window may cover (without the desktop's panels); a size
    // override gives the area at (0, 0) of that size.
    static QRect ScreenArea();
    static void SetScreenAreaOverride(const QRect &AArea);  // invalid rectangle restores the real screen
    // The window manager's frame around this form (title bar and borders): measured once the
    // form is shown in its frame, else the last frame measured on any form, else an estimate
    // from the style.
    QMargins FrameMargins() const;
    // Moves the form, then shrinks it, until it lies wholly, frame included, in ScreenArea().
    void FitToScreen();
    // The placement rule of RestorePlacement: the frame rectangle of a form at ALeft, ATop with
    // the client size AWidth x AHeight, in AArea.
    static void FitPlacement(const QRect &AArea, const QMargins &AFrame, int &ALeft, int &ATop, int &AWidth,
                             int &AHeight);

    // Every live form of this family (creation order).
    static QList<TfrmHVBase *> Forms();

    QActionGroup *actList = nullptr;         // the form's actions

signals:
    void fadeStep(int AValue);               // the opacity a fade tick applied

protected:
    virtual void FormCreate();               // creation defaults: FDoWidthHeight, fade timer
    virtual void FormDestroy();              // frees the fade timer
    // Moves the form inside its owner's window when it is not inside and fits there (centred
    // on the owner), then keeps it wholly on the screen.
    void KeepInsideOwner();

    void setVisible(bool visible) override;
    bool event(QEvent *e) override;

    QTimer *FFadeTimer = nullptr;
    int FFadeValue = 0;
    bool FFadeIn = false;
    bool FDoWidthHeight = true;

private:
    void ApplyBorderStyle();
    mutable QString FName;
    QString FRequestedName;
    TFormBorderStyle FBorderStyle = bsSizeable;
    bool FLoaded = false;
    bool FPlacementSaved = false;
    bool FDestroyed = false;
    bool FAlphaBlend = false;
    bool FFitWhenFramed = false; // fit once more when the window manager's frame is first known
    QRect FWantedPlacement;      // the stored placement before it was fitted with an estimated frame
    QRect FFittedPlacement;      // what that fit gave (position of the frame, client size)
    bool FToolByBorder = false;  // the window is a tool window because of its border style
    int FAlphaBlendValue = 255;
};
