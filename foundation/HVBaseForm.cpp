#include "foundation/HVBaseForm.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

const QString kFormsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Forms\\");
const QString kBarsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Bars\\");

std::function<bool()> &fadeReader() {
    static std::function<bool()> reader;
    return reader;
}

QRect &screenOverride() {
    static QRect area;
    return area;
}

// The frame the window manager last put around one of the program's windows (null: none seen).
QMargins &lastFrame() {
    static QMargins frame;
    return frame;
}

// The frame of a shown window, when its window manager has framed it.
QMargins MeasuredFrame(const QWidget *AWidget) {
    if (!AWidget->isVisible())
        return {};
    const QRect inner = AWidget->geometry();
    const QRect outer = AWidget->frameGeometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    return m;
}

QList<TfrmHVBase *> &liveForms() {
    static QList<TfrmHVBase *> forms;
    return forms;
}

} // namespace

bool FadeOptionEnabled() {
    if (fadeReader())
        return fadeReader()();
    return RegReadBool(QStringLiteral("\\Software\\Halvoran\\RV3\\Options"), QStringLiteral("Fade"), true);
}

void SetFadeOptionReader(std::function<bool()> AReader) { fadeReader() = std::move(AReader); }

TfrmHVBase::TfrmHVBase(QWidget *AOwner, const QString &AName)
    : QDialog(AOwner), FRequestedName(AName) {
    liveForms().append(this);
    actList = new QActionGroup(this);
    actList->setExclusive(false);
    if (!AName.isEmpty())
        Name(); // numbered now, so later copies see this one's name
    TfrmHVBase::FormCreate();
}

TfrmHVBase::~TfrmHVBase() {
    // A form deleted directly saves here (see the header for overriding descendants).
    SavePlacementOnce();
    TfrmHVBase::FormDestroy();
    liveForms().removeAll(this);
}

QList<TfrmHVBase *> TfrmHVBase::Forms() { return liveForms(); }

QString TfrmHVBase::Name() const {
    if (!FName.isEmpty())
        return FName;
    QString base = FRequestedName;
    if (base.isEmpty()) {
        base = QString::fromLatin1(metaObject()->className());
        if (base.startsWith(QLatin1Char('T')))
            base.remove(0, 1);
    }
    // The first free name of base, base_1, base_2, ... among the live forms.
    auto taken = [this](const QString &n) {
        for (TfrmHVBase *f : liveForms())
            if (f != this && !f->FName.isEmpty() && f->FName.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString name = base;
    for (int i = 1; taken(name); ++i)
        name = base + QLatin1Char('_') + QString::number(i);
    FName = name;
    const_cast<TfrmHVBase *>(this)->setObjectName(name);
    return FName;
}

QString TfrmHVBase::GetFormBaseName(const QString &AName) {
    const int p = AName.indexOf(QLatin1Char('_'));
    return p < 0 ? AName : AName.left(p);
}

QString TfrmHVBase::FormsKey() const { return kFormsKey + GetFormBaseName(); }
QString TfrmHVBase::BarsKey() const { return kBarsKey + GetFormBaseName(); }

void TfrmHVBase::FormCreate() {
    FDoWidthHeight = true;
    if (!FFadeTimer) {
        FFadeTimer = new QTimer(this);
        FFadeTimer->setInterval(1);
        connect(FFadeTimer, &QTimer::timeout, this, &TfrmHVBase::FadeTimerTick);
    }
    FFadeTimer->stop();
}

void TfrmHVBase::FormDestroy() {
    if (FFadeTimer) {
        FFadeTimer->stop();
        delete FFadeTimer;
        FFadeTimer = nullptr;
    }
}

// ---- placement ---------------------------------------------------------------------------

void TfrmHVBase::Loaded() {
    if (FLoaded)
        return;
    FLoaded = true;
    Name();
    RestorePlacement();
}

void TfrmHVBase::setVisible(bool visible) {
    if (visible && !FLoaded)
        Loaded();
    if (visible && FBorderStyle == bsDialog)
        setFixedSize(size().expandedTo(minimumSizeHint()));
    QDialog::setVisible(visible);
}

bool TfrmHVBase::event(QEvent *e) {
    if (e->type() == QEvent::DeferredDelete)
        SavePlacementOnce(); // the full virtual SavePlacement while the form is whole
    const bool result = QDialog::event(e);
    // The window manager tells the frame it put around the form with the first move or
    // resize after the show (or knows it at the show): fitted once more with the real frame,
    // which later forms reuse.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show) && isVisible()) {
        const QMargins frame = MeasuredFrame(this);
        if (!frame.isNull()) {
            lastFrame() = frame;
            if (FFitWhenFramed) {
                FFitWhenFramed = false;
                // Fitted again from what was stored, with the real frame: an estimate larger
                // than the frame does not leave the form smaller than it needs to be. A form
                // moved or resized meanwhile is only kept on the screen.
                if (WindowState() == wsNormal && QRect(pos(), size()) == FFittedPlacement) {
                    int left = FWantedPlacement.x(), top = FWantedPlacement.y();
                    int w = FWantedPlacement.width(), h = FWantedPlacement.height();
                    FitPlacement(ScreenArea(), frame, left, top, w, h);
                    if (QSize(w, h) != size())
                        resize(w, h);
                    if (QPoint(left, top) != pos())
                        move(left, top);
                } else {
                    FitToScreen();
                }
            }
        }
    }
    return result;
}

QSize TfrmHVBase::ScreenSize() {
    if (screenOverride().isValid())
        return screenOverride().size();
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return QSize(1024, 768);
}

void TfrmHVBase::SetScreenSizeOverride(const QSize &ASize) {
    screenOverride() = ASize.isValid() ? QRect(QPoint(0, 0), ASize) : QRect();
}

QRect TfrmHVBase::ScreenArea() {
    if (screenOverride().isValid())
        return screenOverride();
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

void TfrmHVBase::SetScreenAreaOverride(const QRect &AArea) { screenOverride() = AArea; }

QMargins TfrmHVBase::FrameMargins() const {
    if (windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins measured = MeasuredFrame(this);
    if (!measured.isNull())
        return measured;
    if (!lastFrame().isNull())
        return lastFrame();
    // Not framed yet: a title bar and thin borders as the style draws them.
    const int border = qMax(1, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this));
    const int title = qMax(18, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return QMargins(border, title + border, border, border);
}

void TfrmHVBase::FitPlacement(const QRect &AArea, const QMargins &AFrame, int &ALeft, int &ATop, int &AWidth,
                              int &AHeight) {
    const int right = AArea.x() + AArea.width();
    const int bottom = AArea.y() + AArea.height();
    const int frameWidth = AFrame.left() + AFrame.right();
    const int frameHeight = AFrame.top() + AFrame.bottom();
    // Moved first: past the right or bottom edge it comes back flush with that edge, then
    // whatever lies before the area's left or top edge comes inside.
    if (ALeft + AWidth + frameWidth > right)
        ALeft = right - AWidth - frameWidth;
    if (ATop + AHeight + frameHeight > bottom)
        ATop = bottom - AHeight - frameHeight;
    ALeft = qMax(ALeft, AArea.x());
    ATop = qMax(ATop, AArea.y());
    // Then made smaller where it is still larger than the room it has.
    AWidth = qMax(1, qMin(AWidth, right - ALeft - frameWidth));
    AHeight = qMax(1, qMin(AHeight, bottom - ATop - frameHeight));
}

void TfrmHVBase::FitToScreen() {
    if (WindowState() != wsNormal)
        return;
    int left = pos().x(), top = pos().y(), w = width(), h = height();
    FitPlacement(ScreenArea(), FrameMargins(), left, top, w, h);
    if (w != width() || h != height())
        resize(w, h);
    if (QPoint(left, top) != pos())
        move(left, top);
}

void TfrmHVBase::RestorePlacement() {
    // A missing key, or a value of another kind, leaves that value at its default: one
    // bad value in the settings must not keep the window from opening.
    hv::Registry reg;
    const bool open = reg.OpenKey(FormsKey(), false);
    auto stored = [&](const char *n, int ADefault) {
        return open ? reg.ReadIntegerOr(QString::fromLatin1(n), ADefault) : ADefault;
    };

    const QRect area = ScreenArea();
    const QMargins frame = FrameMargins();
    int w = width(), h = height();
    if (FDoWidthHeight && FBorderStyle != bsDialog) {
        w = stored("Width", w);
        h = stored("Height", h);
    }
    // A new form is centred, frame and all.
    int top = stored("Top", area.y() + (area.height() - h - frame.top() - frame.bottom()) / 2);
    int left = stored("Left", area.x() + (area.width() - w - frame.left() - frame.right()) / 2);
    const int state = stored("WindowState", 0);
    reg.CloseKey();

    // Numbered copies of one form open 10 pixels apart.
    try {
        const QString base = GetFormBaseName();
        for (TfrmHVBase *f : liveForms()) {
            const QString n = f->FName;
            if (n.isEmpty())
                continue;
            if (GetFormBaseName(n).compare(base, Qt::CaseInsensitive) == 0 &&
                n.compare(base, Qt::CaseInsensitive) != 0) {
                left += 10;
                top += 10;
            }
        }
    } catch (...) {
    }

    // Keep on the screen, frame included: a placement stored on a larger screen comes back
    // whole on a smaller one. The frame is only an estimate until the form is first shown in
    // it; then the form is fitted once more.
    FWantedPlacement = QRect(left, top, w, h);
    FitPlacement(area, frame, left, top, w, h);
    FFitWhenFramed = MeasuredFrame(this).isNull();
    FFittedPlacement = QRect(left, top, w, h);

    resize(w, h);
    move(left, top);
    // A form closed minimised comes back normal.
    SetWindowState(state == wsMaximized ? wsMaximized : wsNormal);
}

void TfrmHVBase::KeepInsideOwner() {
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect r(pos(), size());
    if (owner && owner->isVisible()) {
        const QRect area = owner->frameGeometry();
        if (!area.contains(r) && r.width() <= area.width() && r.height() <= area.height())
            r.moveCenter(area.center());
    }
    int left = r.left(), top = r.top(), w = r.width(), h = r.height();
    FitPlacement(ScreenArea(), FrameMargins(), left, top, w, h);
    move(left, top);
}

void TfrmHVBase::SavePlacement() {
    hv::Registry reg;
    if (!reg.OpenKey(FormsKey(), true))
        return;
    const TWindowState state = WindowState();
    // The restored geometry, so a maximised form un-maximises to its own size.
    QRect r = (state != wsNormal && normalGeometry().isValid()) ? normalGeometry() : geometry();
    if (state == wsNormal)
        r = QRect(pos(), size());
    reg.WriteInteger(QStringLiteral("WindowState"), int(state));
    reg.WriteInteger(QStringLiteral("Top"), r.top());
    reg.WriteInteger(QStringLiteral("Left"), r.left());
    if (FBorderStyle != bsDialog) {
        reg.WriteInteger(QStringLiteral("Width"), r.width());
        reg.WriteInteger(QStringLiteral("Height"), r.height());
    }
    reg.CloseKey();
}

void TfrmHVBase::SavePlacementOnce() {
    // A form whose placement was never restored (never shown, as the editor that only
    // imports) changed nothing: its stored placement stays as it is.
    if (FPlacementSaved || !FLoaded)
        return;
    FPlacementSaved = true;
    try {
        SavePlacement();
    } catch (...) {
        // Never let a failed save escape a destructor.
    }
}

void TfrmHVBase::SetBorderStyle(TFormBorderStyle AStyle) {
    FBorderStyle = AStyle;
    ApplyBorderStyle();
}

void TfrmHVBase::ApplyBorderStyle() {
    Qt::WindowFlags f = windowFlags();
    f &= ~(Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    // The window type is a group of bits (Qt::Tool holds the bit that makes a widget a
    // window): it is replaced whole, never cleared bit by bit, so a form with an owner
    // stays a window of its own over that owner.
    Qt::WindowType type = Qt::WindowType(int(f & Qt::WindowType_Mask));
    const bool tool = FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin;
    if (tool)
        type = Qt::Tool;
    else if (FToolByBorder && type == Qt::Tool)
        type = Qt::Dialog;  // the tool look came from the previous border style
    else if (!(type & Qt::Window))
        type = Qt::Dialog;
    FToolByBorder = tool;
    f = (f & ~Qt::WindowType_Mask) | type;
    if (FBorderStyle == bsNone)
        f |= Qt::FramelessWindowHint;
    else if (FBorderStyle == bsDialog)
        f |= Qt::MSWindowsFixedSizeDialogHint;
    if (FBorderStyle != bsDialog) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (f == windowFlags())
        return;
    const bool wasVisible = isVisible();
    setWindowFlags(f);
    if (wasVisible)
        show();
}

TWindowState TfrmHVBase::WindowState() const {
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized) return wsMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return wsMaximized;
    return wsNormal;
}

void TfrmHVBase::SetWindowState(TWindowState AState) {
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (AState == wsMinimized) s |= Qt::WindowMinimized;
    if (AState == wsMaximized) s |= Qt::WindowMaximized;
    setWindowState(s);
}

// ---- fade -------------------------------------------------------------------------------

void TfrmHVBase::SetAlphaBlend(bool AOn) {
    FAlphaBlend = AOn;
    setWindowOpacity(AOn ? FAlphaBlendValue / 255.0 : 1.0);
}

void TfrmHVBase::SetAlphaBlendValue(int AValue) {
    FAlphaBlendValue = qBound(0, AValue, 255);
    if (FAlphaBlend)
        setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TfrmHVBase::StartFade(bool AFadeIn) {
    FFadeValue = AFadeIn ? 0 : FAlphaBlendValue;
    FFadeIn = AFadeIn;
    if (FFadeTimer)
        FFadeTimer->start();
}

void TfrmHVBase::FadeTimerTick() {
    SetAlphaBlendValue(FFadeValue);
    emit fadeStep(FAlphaBlendValue);
    if (FFadeIn) {
        if (FFadeValue > 254 && FFadeTimer)
            FFadeTimer->stop();
        FFadeValue += 5;
    } else {
        if (FFadeValue <= 0) {
            if (FFadeTimer)
                FFadeTimer->stop();
            close();
        }
        FFadeValue -= 5;
    }
}

// ---- ribbon state -------------------------------------------------------------------------

void TfrmHVBase::LoadRibbonState(hv::Ribbon *ARibbon, hv::QuickAccessBar *ABar) {
    if (!ARibbon)
        return;
    const QString key = BarsKey();
    ARibbon->setShowTabGroups(hv::ReadStateBool(key, QStringLiteral("ShowTabGroups"), true));
    if (!hv::ReadStateBool(key, QStringLiteral("QATAboveRibbon"), true))
        ARibbon->setQuickAccessToolbarAbove(false);
    if (!ABar)
        return;
    const QString items = key + QStringLiteral("\\Items");
    for (int i = 0; i < ABar->linkCount(); ++i) {
        QAction *a = ABar->linkAction(i);
        if (!a)
            continue;
        ABar->setLinkVisible(i, hv::ReadStateBool(items, hv::stripAccelerators(a->text()), ABar->linkVisible(i)));
    }
}

void TfrmHVBase::SaveRibbonState(hv::Ribbon *ARibbon, hv::QuickAccessBar *ABar) {
    if (!ARibbon)
        return;
    const QString key = BarsKey();
    RegWriteBool(key, QStringLiteral("ShowTabGroups"), ARibbon->showTabGroups());
    RegWriteBool(key, QStringLiteral("QATAboveRibbon"), ARibbon->quickAccessToolbarAbove());
    if (!ABar)
        return;
    const QString items = key + QStringLiteral("\\Items");
    for (int i = 0; i < ABar->linkCount(); ++i)
        if (QAction *a = ABar->linkAction(i))
            RegWriteBool(items, hv::stripAccelerators(a->text()), ABar->linkVisible(i));
}
