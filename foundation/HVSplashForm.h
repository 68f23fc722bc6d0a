#pragma once
// The start-up splash: a borderless 500 x 290 picture with per-pixel transparency,
// centred on the screen while the data module and the main window are built. The
// visible picture and its mask are two JPEG pictures; the mask's grey level is the
// opacity. The splash keeps nothing in the settings.

#include "foundation/HVBaseForm.h"
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>

class QLabel;

// The blend of a layered window: source-over, constant alpha 255, per-pixel alpha.
struct TBlendFunction {
    quint8 BlendOp = 0;
    quint8 BlendFlags = 0;
    quint8 SourceConstantAlpha = 255;
    quint8 AlphaFormat = 1;
};

// Copies the picture into a 32-bit premultiplied bitmap of its size. Errors leave the
// bitmap as far as it got.
void PictureToBitmap32(const QImage &APicture, QImage &ABitmap);
// For every pixel of ASplash (within AMask): alpha := (R * G * B) shr 16 of the mask
// pixel (0 black .. 253 white); each colour byte c of the splash becomes (c * alpha) shr 8
// and its fourth byte alpha (premultiplied). Errors are swallowed.
void ApplyAlphaMask(QImage &ASplash, const QImage &AMask);

// Turns its form into a window that shows the splash picture with per-pixel alpha.
class TAlphaSplash : public QObject {
    Q_OBJECT
public:
    TAlphaSplash(QWidget *AForm, const QImage &ASplashImage, const QImage &AMaskImage);
    ~TAlphaSplash() override;

    TBlendFunction Blend;
    QPoint BmpTopLeft;
    QPoint TopLeft;
    QSize BmpSize;
    QImage SplashImage;
    QImage MaskImage;

private:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    QWidget *FForm;
};

class TfrmHVSplash : public TfrmHVBase {
    Q_OBJECT
public:
    explicit TfrmHVSplash(QWidget *AOwner = nullptr);
    ~TfrmHVSplash() override;

    QLabel *imgSplash = nullptr;   // the visible picture
    QLabel *imgMask = nullptr;     // hidden: its grey level is the opacity
    TAlphaSplash *AlphaSplash() const { return FAlphaSplash; }

    // Centres the form on the screen; nothing is read.
    void RestorePlacement() override;
    // Nothing is stored.
    void SavePlacement() override;

    // The folder of the two splash pictures: resources/splash beside the program, one
    // folder up (a build folder in the source tree), or in the source tree.
    static QString PictureFolder();

protected:
    void FormCreate() override;

private:
    TAlphaSplash *FAlphaSplash = nullptr;
    QImage FSplashPicture;
    QImage FMaskPicture;
};
