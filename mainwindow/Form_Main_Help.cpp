// The start and help pages: two embedded browsers showing the pages the program ships
// in its help folder, or the maker's online help.
#include "mainwindow/Form_Main.h"
#include "foundation/HVConstants.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "platform/ipc/Programs.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Keys that step a browser through its history: the platform's Back and Forward
// sequences (Alt+Left, Alt+Right, the keyboard's Back and Forward keys) and the old
// browser habits Backspace, Left and Right, whatever the modifiers.
bool IsHistoryKey(const QKeyEvent *AKey) {
    switch (AKey->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Back:
    case Qt::Key_Forward:
        return true;
    default:
        return AKey->matches(QKeySequence::Back) || AKey->matches(QKeySequence::Forward);
    }
}

// Passes the application's key events to the main window's hook. A child of the main
// window, so it leaves the application together with the window.
class TApplicationMessageFilter : public QObject {
public:
    explicit TApplicationMessageFilter(TfrmMain *AForm) : QObject(AForm), FForm(AForm) {
        setObjectName(QStringLiteral("ApplicationMessage"));
        qApp->installEventFilter(this);
    }
    ~TApplicationMessageFilter() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *AReceiver, QEvent *AEvent) override {
        // Every event of the program passes here: look at key events only.
        switch (AEvent->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return FForm->ApplicationMessage(AReceiver, AEvent);
        default:
            return false;
        }
    }

private:
    TfrmMain *FForm;
};

} // namespace

QString TfrmMain::HelpFolder() { return hv::programFolder() + QStringLiteral("/help/"); }

QString TfrmMain::OnlineHelpAddress() {
    return RegReadString(QStringLiteral("\\Software\\Halvoran\\RV3\\Maker"), QStringLiteral("HelpAddress"),
                         MakerWebSite() + QStringLiteral("/help/"));
}

void TfrmMain::BuildHelpPages(THVTaskBox *AHelpTaskBox) {
    webBrowser = new THVWebBrowser(nullptr);
    webBrowser->setObjectName(QStringLiteral("webBrowser"));
    webHelp = new THVWebBrowser(nullptr);
    webHelp->setObjectName(QStringLiteral("webHelp"));
    auto *layout = qobject_cast<QVBoxLayout *>(AHelpTaskBox->layout());
    if (!layout)
        layout = new QVBoxLayout(AHelpTaskBox);
    chkHelpOnline = new QCheckBox(QStringLiteral("Use Online Help"), AHelpTaskBox);
    chkHelpOnline->setObjectName(QStringLiteral("chkHelpOnline"));
    layout->addWidget(chkHelpOnline);
    connect(chkHelpOnline, &QCheckBox::toggled, this, [this] {
        if (ActivePage() == apHelp)
            ShowHelpPage();
    });
}

void TfrmMain::ShowStartPage() {
    webBrowser->navigate(QUrl::fromLocalFile(HelpFolder() + QStringLiteral("Start Page.htm")).toString());
}

void TfrmMain::ShowHelpPage() {
    if (chkHelpOnline->isChecked()) {
        SetNavigatorHeading(QStringLiteral("Online Help"));
        webHelp->navigate(OnlineHelpAddress());
    } else {
        SetNavigatorHeading(QStringLiteral("Offline Help"));
        webHelp->navigate(QUrl::fromLocalFile(HelpFolder() + QStringLiteral("Welcome.htm")).toString());
    }
}

void TfrmMain::InstallApplicationMessage() {
    if (!findChild<TApplicationMessageFilter *>(QStringLiteral("ApplicationMessage"), Qt::FindDirectChildrenOnly))
        new TApplicationMessageFilter(this);
}

// The start page is the program's own page: keys that would walk its browser back or
// forward through the pages it showed must not. Such a key still reaches the page itself
// (Backspace edits a text field, Left and Right scroll), but never a shortcut of the
// window (the browser's Back and Forward commands). A key the page leaves unused comes
// back from the web engine to the browser's parent as a key press of the program's own
// making, which Qt offers to the window's shortcuts again: that one is dropped as well.
bool TfrmMain::ApplicationMessage(QObject *AReceiver, QEvent *AEvent) {
    if (!webBrowser || !AReceiver)
        return false;
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!IsHistoryKey(static_cast<QKeyEvent *>(AEvent)))
        return false;
    auto inBrowser = [this](const QObject *AObject) {
        for (const QObject *o = AObject; o; o = o->parent())
            if (o == webBrowser)
                return true;
        return false;
    };
    if (inBrowser(AReceiver)) {
        if (type != QEvent::ShortcutOverride)
            return false;
        // An accepted override keeps the key from the window's shortcuts and hands it
        // to the page as a plain key press.
        AEvent->accept();
        return true;
    }
    if (AEvent->spontaneous() || !inBrowser(QApplication::focusWidget()))
        return false;
    bool ancestor = false;
    for (const QObject *o = webBrowser->parent(); o && !ancestor; o = o->parent())
        ancestor = o == AReceiver;
    if (!ancestor)
        return false;
    AEvent->accept();
    return true;
}
