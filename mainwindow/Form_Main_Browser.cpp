// The start page's browser commands (history, address box, status and progress, the
// padlock of secure pages) and the help page's list of topics.
#include "mainwindow/Form_Main_SidePages.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVPanels.h"
#include "foundation/HVWebBrowser.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <functional>

namespace {

// The address box: its list is filled as it drops down.
class TAddressCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Run just before the list opens, so the drop-down handler can refill the items first; if no
    // handler is set, the list opens as it is.
    std::function<void()> OnDropDown;
    void showPopup() override {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// Draws a 16×16 padlock on a transparent background. The arc is the top half of an ellipse, since
// Qt counts angles in sixteenths of a degree, so 180*16 is 180°. The two short legs carry the
// shackle down, and the rounded gold body is drawn last so it covers the legs' lower ends.
QPixmap PadlockPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setBrush(QColor(0xE8, 0xB8, 0x30));
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    return pixmap;
}

// Browser operations never reach the caller with an error.
template <class F> void Swallow(F AOperation) {
    // Every exception is caught, including ones not derived from std::exception, and then dropped.
    // Any steps after the throwing call in the operation do not run.
    try {
        AOperation();
    } catch (...) {
    }
}

} // namespace

// Caption for the Go item of the browser menu. An empty address gives "&Go". Otherwise the first
// 32 characters are kept and "..." is always added, even to short text, so "abc" gives "&Go to
// abc...". The "&" makes G the mnemonic key.
QString WebGotoCaption(const QString &AAddress) {
    if (AAddress.isEmpty())
        return QStringLiteral("&Go");
    return QStringLiteral("&Go to ") + AAddress.left(32) + QStringLiteral("...");
}

// Built once, on the first call. Each topic is also the stem of its help file name: lbxHelpClick
// adds ".htm" and looks for it in the help folder, so a topic must match its file name exactly.
const QStringList &HelpTopics() {
    static const QStringList topics = {
        QStringLiteral("Welcome"),          QStringLiteral("Why use a Runvale"),
        QStringLiteral("Getting Started"),  QStringLiteral("Adding an Exercise"),
        QStringLiteral("Tips and Tricks"),  QStringLiteral("Frequently Asked Questions"),
        QStringLiteral("Planning"),         QStringLiteral("Logging"),
        QStringLiteral("Charting"),         QStringLiteral("Reporting"),
        QStringLiteral("Athletes"),         QStringLiteral("Favourites"),
        QStringLiteral("Preferences"),      QStringLiteral("Mobile and Online Services"),
        QStringLiteral("Importing Heart Rate Data"), QStringLiteral("Heart Zone"),
        QStringLiteral("Training Programmes"), QStringLiteral("Training Periods"),
        QStringLiteral("Multi-Sport Points"), QStringLiteral("Season Goals"),
        QStringLiteral("Backup and Restore")};
    return topics;
}

// Parented to the form, so the commands object is destroyed with the main window.
TBrowserCommands::TBrowserCommands(TfrmMain *AForm) : QObject(AForm), Form(AForm) {
    setObjectName(QStringLiteral("BrowserCommands"));
    THVWebBrowser *browser = AForm->webBrowser;
    // A path that is already set is kept; the default is used only when none is set.
    if (browser->FavouriteRegPath().isEmpty())
        browser->SetFavouriteRegPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Web"));

    // Each action is owned by the form and added to it, so its shortcut works anywhere in the
    // window, even with no button showing it. An empty key sequence leaves the action without a
    // shortcut.
    auto command = [AForm](const char *AName, const QString &ACaption, const QKeySequence &AKeys,
                           std::function<void()> AStep) {
        auto *a = new QAction(ACaption, AForm);
        a->setObjectName(QString::fromLatin1(AName));
        if (!AKeys.isEmpty()) {
            a->setShortcut(AKeys);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        AForm->addAction(a);
        // Using the form as the receiver means the connection ends when the form is destroyed.
        connect(a, &QAction::triggered, AForm, std::move(AStep));
        return a;
    };
    // Each acts on the start page's browser and then shows that page.
    auto onBrowser = [this](QWebEnginePage::WebAction AAction) {
        // Returns a separate handler for each page action; the action value is captured by copy.
        return [this, AAction] {
            Swallow([&] {
                if (Form->ActivePage() != apStartPage)
                    Form->SetActivePage(apStartPage);
                Form->webBrowser->triggerPageAction(AAction);
            });
        };
    };
    actWebBack = command("actWebBack", QStringLiteral("&Back"), QKeySequence(QStringLiteral("Alt+Left")),
                         onBrowser(QWebEnginePage::Back));
    actWebForward = command("actWebForward", QStringLiteral("&Forward"), QKeySequence(QStringLiteral("Alt+Right")),
                            onBrowser(QWebEnginePage::Forward));
    // Stop has no keyboard shortcut.
    actWebStop = command("actWebStop", QStringLiteral("Sto&p"), {}, onBrowser(QWebEnginePage::Stop));
    actWebRefresh = command("actWebRefresh", QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5),
                            onBrowser(QWebEnginePage::Reload));
    actWebHome = command("actWebHome", QStringLiteral("&Home"), QKeySequence(QStringLiteral("Alt+Home")), [this] {
        Swallow([&] {
            // Home is the program's own start page, which showing the page opens.
            if (Form->ActivePage() != apStartPage)
                Form->SetActivePage(apStartPage);
            else
                Form->ShowStartPage();
        });
    });
    actWebGo = command("actWebGo", QStringLiteral("&Go"), QKeySequence(QStringLiteral("Alt+G")),
                       [this] { actWebGoExecute(); });

    auto *address = new TAddressCombo(AForm);
    address->setObjectName(QStringLiteral("dxmInternetAddress"));
    address->setEditable(true);
    // Typed addresses are never added to the list. The list holds only the favourites that are
    // reloaded each time it drops down.
    address->setInsertPolicy(QComboBox::NoInsert);
    address->setMinimumWidth(260);
    address->setToolTip(QStringLiteral("Address"));
    address->OnDropDown = [this] { dxmInternetAddressDropDown(); };
    dxmInternetAddress = address;
    // Enter in the edit box and picking an entry both navigate. activated fires only for a user's
    // pick, so the programmatic clear and refill in the drop-down handler do not trigger it.
    connect(address->lineEdit(), &QLineEdit::returnPressed, this, &TBrowserCommands::actWebGoExecute);
    connect(address, &QComboBox::activated, this, [this] { actWebGoExecute(); });

    // One menu is used in two places: beside the Go button, and as the address box's context menu.
    // Its first item's caption is refreshed each time the menu is about to show.
    mnuBrowser = new QMenu(AForm);
    mnuBrowser->setObjectName(QStringLiteral("mnuBrowser"));
    mnuWebGoto = mnuBrowser->addAction(QStringLiteral("&Go"));
    mnuWebGoto->setObjectName(QStringLiteral("mnuWebGoto"));
    connect(mnuWebGoto, &QAction::triggered, this, &TBrowserCommands::actWebGoExecute);
    mnuBrowser->addSeparator();
    for (QAction *a : {actWebBack, actWebForward, actWebStop, actWebRefresh, actWebHome})
        mnuBrowser->addAction(a);
    connect(mnuBrowser, &QMenu::aboutToShow, this, &TBrowserCommands::mnuBrowserPopup);
    // Replaces the edit box's standard context menu. The position arrives in the combo's own
    // coordinates, so it is mapped to screen coordinates for popup.
    address->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(address, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { mnuBrowser->popup(dxmInternetAddress->mapToGlobal(APos)); });

    // The padlock of a secure page in the status bar.
    imgSecure = new QLabel(AForm->stbMain);
    imgSecure->setObjectName(QStringLiteral("imgSecure"));
    imgSecure->setPixmap(PadlockPicture());
    imgSecure->setToolTip(QStringLiteral("Secure Server"));
    imgSecure->setStatusTip(QStringLiteral("Secure Server"));
    imgSecure->setVisible(false);
    // A permanent widget sits at the right of the status bar, and temporary status messages do not
    // hide it.
    AForm->stbMain->addPermanentWidget(imgSecure);

    // The start page's ribbon group.
    grpBrowser = AForm->Ribbon()->tab(QStringLiteral("Home"))->addGroup(QStringLiteral("Browser"));
    grpBrowser->setObjectName(QStringLiteral("grpBrowser"));
    grpBrowser->addSmallButton(actWebBack);
    grpBrowser->addSmallButton(actWebForward);
    grpBrowser->addSmallButton(actWebStop);
    grpBrowser->addSmallButton(actWebRefresh);
    grpBrowser->addSmallButton(actWebHome);
    grpBrowser->addWidget(dxmInternetAddress, QStringLiteral("Address"));
    // MenuButtonPopup splits the button: a click runs Go, and its arrow opens mnuBrowser.
    QToolButton *go = grpBrowser->addSmallButton(actWebGo);
    go->setMenu(mnuBrowser);
    go->setPopupMode(QToolButton::MenuButtonPopup);
    // Stays hidden until PageShown finds the start page active.
    grpBrowser->setVisible(false);

    // The status text moves through "Navigating..." here, then "Loading..." once the URL changes,
    // then "Done" once loading ends.
    connect(browser, &hv::WebBrowser::beforeNavigate, this,
            [this](const QUrl &AUrl) { BeforeNavigate(AUrl.toString()); });
    connect(browser, &QWebEngineView::urlChanged, this, [this] { NavigateComplete(); });
    connect(browser, &QWebEngineView::loadFinished, this, [this] { DocumentComplete(); });
    // Both browsers share the one status progress bar. loadProgress reports a percentage, so the
    // maximum is 100.
    for (THVWebBrowser *b : {AForm->webBrowser, AForm->webHelp})
        connect(b, &QWebEngineView::loadProgress, this, [this](int AProgress) { ProgressChange(AProgress, 100); });

    // The help topics in the help page's task box, above the online switch.
    THVTaskBox *box = AForm->TaskBox(apHelp);
    // Assumes the task box has a vertical box layout. Inserting at index 0 with stretch 1 puts the
    // list above the existing content and lets it take the spare height.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    lbxHelp = new QListWidget(box);
    lbxHelp->setObjectName(QStringLiteral("lbxHelp"));
    lbxHelp->addItems(HelpTopics());
    lbxHelp->setMinimumHeight(120);
    layout->insertWidget(0, lbxHelp, 1);
    // The current topic opens however it became current: a click, the arrow keys, or code.
    connect(lbxHelp, &QListWidget::currentRowChanged, this, [this](int ARow) {
        // A row of -1 means no current item, for example while the list is cleared, so nothing is
        // opened.
        if (ARow >= 0)
            lbxHelpClick();
    });
    // Needed for a click on the row that is already current, which does not change the current
    // row. lbxHelpClick then returns early if that topic is already showing.
    connect(lbxHelp, &QListWidget::itemClicked, this, &TBrowserCommands::lbxHelpClick);
    connect(AForm->chkHelpOnline, &QCheckBox::toggled, this, &TBrowserCommands::chkHelpOnlineChange);
    // Called once so the list's enabled state matches the switch from the start.
    chkHelpOnlineChange();
}

void TBrowserCommands::actWebGoExecute() {
    // Surrounding spaces are trimmed. Blank text does nothing and leaves the current page
    // unchanged.
    const QString address = dxmInternetAddress->currentText().trimmed();
    if (address.isEmpty())
        return;
    Swallow([&] {
        // Showing the page opens the start page: the address is opened after it.
        if (Form->ActivePage() != apStartPage)
            Form->SetActivePage(apStartPage);
        Form->webBrowser->navigate(address);
    });
}

// The caption is set on every opening, so it always shows the text currently in the box.
void TBrowserCommands::mnuBrowserPopup() { mnuWebGoto->setText(WebGotoCaption(dxmInternetAddress->currentText())); }

void TBrowserCommands::dxmInternetAddressDropDown() {
    const QString text = dxmInternetAddress->currentText();
    // clear() would also wipe the typed text, so the text is saved before it and restored after.
    // The signal blocker stops the clear and refill from sending index-change signals.
    const QSignalBlocker block(dxmInternetAddress);
    dxmInternetAddress->clear();
    Swallow([&] {
        // A null favourites list, or an exception, leaves the list empty.
        if (std::unique_ptr<QStringList> favourites = Form->webBrowser->GetFavourites())
            dxmInternetAddress->addItems(*favourites);
    });
    dxmInternetAddress->setEditText(text);
}

void TBrowserCommands::BeforeNavigate(const QString &) { Form->StatusText(QStringLiteral("Navigating...")); }

void TBrowserCommands::NavigateComplete() {
    // The box follows the browser's own location, so back, forward and links update it too.
    dxmInternetAddress->setEditText(Form->webBrowser->locationUrl());
    Form->StatusText(QStringLiteral("Loading..."));
}

void TBrowserCommands::DocumentComplete() {
    Form->StatusText(QStringLiteral("Done"));
    // The padlock is decided only when a load finishes: it shows for an https URL and hides for
    // any other scheme.
    imgSecure->setVisible(QUrl(Form->webBrowser->locationUrl()).scheme() == QLatin1String("https"));
}

// 40 of 100 shows the bar. Both 0 and 100 hide it, so it is visible only while a page loads.
// repaint() paints at once rather than waiting for the event loop.
void TBrowserCommands::ProgressChange(int AProgress, int AMax) {
    QProgressBar *bar = Form->dxmStatusProgress;
    bar->setMaximum(AMax);
    bar->setValue(AProgress);
    // Shown while a page loads.
    bar->setVisible(AProgress > 0 && AProgress < AMax);
    Form->stbMain->repaint();
}

void TBrowserCommands::lbxHelpClick() {
    QListWidgetItem *item = lbxHelp->currentItem();
    if (!item)
        return;
    // The topic "Logging", for example, looks for HelpFolder() followed by "Logging.htm".
    const QString path = TfrmMain::HelpFolder() + item->text() + QStringLiteral(".htm");
    // If the file is missing, the user is warned and the help browser keeps its current page.
    if (!QFileInfo::exists(path)) {
        MessageDlg(QStringLiteral("The help file could not be found.  Please contact Halvoran support."), mtWarning,
                   mbOK);
        return;
    }
    // A click on the topic that just became current (and opened) opens it only once.
    const QUrl topic = QUrl::fromLocalFile(path);
    if (Form->webHelp->url() == topic)
        return;
    // TUnlock's destructor turns updates back on when the method leaves, including when navigate
    // throws.
    Form->setUpdatesEnabled(false);
    struct TUnlock {
        QWidget *w;
        ~TUnlock() { w->setUpdatesEnabled(true); }
    } unlock{Form};
    Form->webHelp->navigate(topic.toString());
}

// With online help switched on, the local topic list is disabled.
void TBrowserCommands::chkHelpOnlineChange() { lbxHelp->setEnabled(!Form->chkHelpOnline->isChecked()); }

// Call after the active page changes. Leaving the start page hides the padlock, and returning does
// not restore it; only the next finished load does.
void TBrowserCommands::PageShown() {
    grpBrowser->setVisible(Form->ActivePage() == apStartPage);
    if (Form->ActivePage() != apStartPage)
        imgSecure->setVisible(false);
}
