/*
 * Builds the start-up splash as a frameless, always-on-top window whose pixels come from a
 * premultiplied bitmap. Both JPEG pictures are loaded from one folder, and PictureToBitmap32
 * copies each into a 32-bit bitmap. ApplyAlphaMask then turns the mask's grey into the splash's
 * alpha, and TAlphaSplash's event filter paints that bitmap over the form in place of its own
 * painting. The form has to have its final size before TAlphaSplash is made, since the region
 * painted is the form's size at that moment.
 */
#include "foundation/HVSplashForm.h"
#include "platform/image/Jpeg.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/MessageService.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {
const char *const kSplashFile = "splash.jpg";
const char *const kMaskFile = "splash_mask.jpg";
} // namespace

void PictureToBitmap32(const QImage &APicture, QImage &ABitmap) {
    try {
        ABitmap = QImage(APicture.size(), QImage::Format_ARGB32_Premultiplied);
        if (ABitmap.isNull())
            return;
        // Starting transparent, the bitmap takes the picture's own alpha; a JPEG has none, so
        // every pixel comes out opaque until the mask is applied.
        ABitmap.fill(Qt::transparent);
        QPainter p(&ABitmap);
        p.drawImage(0, 0, APicture);
    } catch (...) {
    }
}

void ApplyAlphaMask(QImage &ASplash, const QImage &AMask) {
    try {
        if (ASplash.isNull() || AMask.isNull())
            return;
        if (ASplash.format() != QImage::Format_ARGB32_Premultiplied)
            ASplash = ASplash.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // RGB32 lets qRed, qGreen and qBlue read the mask whatever format it loaded in; only the
        // area both pictures cover is changed, and the rest of the splash keeps its alpha.
        const QImage mask = AMask.convertToFormat(QImage::Format_RGB32);
        const int rows = qMin(ASplash.height(), mask.height());
        const int cols = qMin(ASplash.width(), mask.width());
        for (int y = 0; y < rows; ++y) {
            const QRgb *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            QRgb *s = reinterpret_cast<QRgb *>(ASplash.scanLine(y));
            for (int x = 0; x < cols; ++x) {
                // The product of the three channels shifted by 16 is the opacity: white 255 gives
                // 16581375 >> 16 = 253, grey 128 gives 2097152 >> 16 = 32, black gives 0. Each
                // colour is then scaled by it, e.g. 200 * 32 >> 8 = 25.
                const uint alpha = (uint(qRed(m[x])) * uint(qGreen(m[x])) * uint(qBlue(m[x]))) >> 16;
                s[x] = qRgba(int((uint(qRed(s[x])) * alpha) >> 8), int((uint(qGreen(s[x])) * alpha) >> 8),
                             int((uint(qBlue(s[x])) * alpha) >> 8), int(alpha));
            }
        }
    } catch (...) {
    }
}

// ---- TAlphaSplash ---------------------------------------------------------------------

TAlphaSplash::TAlphaSplash(QWidget *AForm, const QImage &ASplashImage, const QImage &AMaskImage)
    : QObject(AForm), FForm(AForm) {
    BmpSize = AForm->size();
    PictureToBitmap32(ASplashImage, SplashImage);
    PictureToBitmap32(AMaskImage, MaskImage);
    ApplyAlphaMask(SplashImage, MaskImage);
    TopLeft = AForm->frameGeometry().topLeft();
    BmpTopLeft = QPoint(0, 0);
    // The window's own pixels come from the bitmap, alpha included.
    AForm->setAttribute(Qt::WA_TranslucentBackground);
    AForm->setAttribute(Qt::WA_NoSystemBackground);
    AForm->installEventFilter(this);
    AForm->update();
}

TAlphaSplash::~TAlphaSplash() = default;

bool TAlphaSplash::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FForm && AEvent->type() == QEvent::Paint) {
        QPainter p(FForm);
        // Source mode makes the transparent fill and the bitmap replace what is there instead of
        // blending with it, so the bitmap's alpha reaches the window.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(FForm->rect(), Qt::transparent);
        p.drawImage(QRect(QPoint(0, 0), BmpSize), SplashImage, QRect(BmpTopLeft, BmpSize));
        return true;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// ---- TfrmHVSplash -----------------------------------------------------------------------

TfrmHVSplash::TfrmHVSplash(QWidget *AOwner) : TfrmHVBase(AOwner, QStringLiteral("frmHVSplash")) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetBorderStyle(bsNone);
    setFixedSize(500, 290);
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(rect());
    imgMask = new QLabel(this);
    imgMask->setObjectName(QStringLiteral("imgMask"));
    imgMask->setGeometry(rect());
    imgMask->hide();
    const QString folder = PictureFolder();
    FSplashPicture = hv::LoadJpeg(folder + QLatin1Char('/') + QLatin1String(kSplashFile));
    FMaskPicture = hv::LoadJpeg(folder + QLatin1Char('/') + QLatin1String(kMaskFile));
    if (!FSplashPicture.isNull())
        imgSplash->setPixmap(QPixmap::fromImage(FSplashPicture));
    if (!FMaskPicture.isNull())
        imgMask->setPixmap(QPixmap::fromImage(FMaskPicture));
    // The window shows the masked bitmap, not the picture controls.
    imgSplash->hide();
    // Called here, after both pictures are loaded and the size is fixed, so that TAlphaSplash gets
    // them; the check in FormCreate keeps a second call from making another.
    FormCreate();
    // It stays above every window: a box raised while it is up (a damaged table found while
    // the tables load) would open behind it.
    hv::setWindowAboveBoxes(this);
}

TfrmHVSplash::~TfrmHVSplash() {
    // Deleted directly: this form's own (empty) save, not the base's.
    SavePlacementOnce();
}

void TfrmHVSplash::FormCreate() {
    TfrmHVBase::FormCreate();
    if (!FAlphaSplash)
        FAlphaSplash = new TAlphaSplash(this, FSplashPicture, FMaskPicture);
}

void TfrmHVSplash::RestorePlacement() {
    const QSize screen = ScreenSize();
    // A 1920 x 1080 screen puts the 500 x 290 form at (710, 395).
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TfrmHVSplash::SavePlacement() {}

// The mask is looked for in the folder where the splash picture was found.
QString TfrmHVSplash::PictureFolder() {
    return QFileInfo(hv::shippedFile(QStringLiteral("resources/splash/") + QLatin1String(kSplashFile))).absolutePath();
}
