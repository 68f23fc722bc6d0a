// The embedded browser: which addresses it opens, where other links go, no context
// menu, no F1, script boxes through the message service, and a page drawn offscreen.
#include "platform/browser/WebBrowser.h"
#include "platform/ui/LinkService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QLineEdit>
#include <QWindow>
#include <functional>

// Qt's own input simulation entry points (what QtTest drives): they deliver through the
// whole input path, shortcuts included.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text, bool autorep, ushort count);
QT_END_NAMESPACE

namespace {

// Lets events run until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = hvtest::kWaitMs) {
    // Checks the condition before processing any events, so a condition that already holds returns
    // at once. Each round handles events for up to 20 ms and sleeps 5 ms. On timeout it returns
    // false, and callers decide whether that aborts the test.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A failed open is ignored and the path is still returned, so the later load is what fails.
QString writePage(const QString &name, const QByteArray &html) {
    const QString path = hvtest::homeDir() + "/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(html);
    return path;
}

// result stays -1 until loadFinished arrives. ctx is the connection context, so the lambda is
// disconnected when this function returns and never writes to the dead local. A refused navigate
// returns false without waiting.
bool loadAndWait(hv::WebBrowser &view, const QString &address) {
    int result = -1;
    QObject ctx;
    QObject::connect(&view, &QWebEngineView::loadFinished, &ctx, [&](bool ok) { result = ok; });
    if (!view.navigate(address))
        return false;
    return waitFor([&] { return result >= 0; }) && result == 1;
}

// Blocks until the page answers, or returns an empty string on timeout. Because the page answers
// in order, this also works as a barrier for earlier input.
QString runScript(hv::WebBrowser &view, const QString &script) {
    QString result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &v) { result = v.toString(); done = true; });
    waitFor([&] { return done; });
    return result;
}

// Context menus appear as top-level QMenu widgets, so a visible one among the top-level widgets
// means a menu opened.
bool anyMenuShown() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu *>(w) && w->isVisible())
            return true;
    return false;
}

// Events go to the top-level QWindow, so the position is mapped into that window's coordinates.
// Each press and release advances this function's own timestamp counter.
void rightClick(QWidget *w, QPoint pos) {
    static int stamp = 1000;
    QWidget *top = w->window();
    const QPointF local = w->mapTo(top, pos);
    const QPointF global = w->mapToGlobal(pos);
    qt_handleMouseEvent(top->windowHandle(), local, global, Qt::RightButton, Qt::RightButton, QEvent::MouseButtonPress, Qt::NoModifier, stamp += 10);
    qt_handleMouseEvent(top->windowHandle(), local, global, Qt::NoButton, Qt::RightButton, QEvent::MouseButtonRelease, Qt::NoModifier, stamp += 10);
}

void leftClick(QWidget *w, QPoint pos) {
    static int stamp = 100000;
    QWidget *top = w->window();
    const QPointF local = w->mapTo(top, pos);
    const QPointF global = w->mapToGlobal(pos);
    qt_handleMouseEvent(top->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, stamp += 10);
    qt_handleMouseEvent(top->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, stamp += 10);
}

// Keys go to the window handle, so window shortcuts see them first, then the focused widget.
void pressKey(QWidget *w, int key, const QString &text = {}) {
    QWindow *win = w->window()->windowHandle();
    qt_handleKeyEvent(win, QEvent::KeyPress, key, Qt::NoModifier, text, false, 1);
    qt_handleKeyEvent(win, QEvent::KeyRelease, key, Qt::NoModifier, text, false, 1);
}

// A page that writes what it receives into its title.
const QByteArray kListeningPage =
    "<html><head><title>-</title><script>"
    "document.addEventListener('contextmenu', function () { document.title += 'menu;'; });"
    "document.addEventListener('keydown', function (e) { document.title += e.key + ';'; });"
    "</script></head><body style='height:100%'><input id='box'></body></html>";

// Catches anything handed to the desktop past the link service.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    // Registers itself as the handler for these schemes, so QDesktopServices::openUrl records the
    // url here instead of launching anything; the destructor removes the handlers.
    DesktopCatcher() {
        for (const char *scheme : {"http", "https", "mailto", "ftp", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopCatcher() override {
        for (const char *scheme : {"http", "https", "mailto", "ftp", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Q_INVOKABLE is required because setUrlHandler calls the handler by method name.
    Q_INVOKABLE void open(const QUrl &url) { urls << url; }
    QList<QUrl> urls;
};

} // namespace

// Input is trimmed, a bare host gets http, and an absolute local path becomes a file URL with
// spaces percent-encoded. Any other scheme, a file URL naming a remote host, http without a host,
// or empty input gives an empty URL.
TEST(WebBrowser, OpensOnlyWebAndFileAddresses) {
    struct Case { QString address; QString url; };
    const Case cases[] = {
        {"https://www.example.org/help?x=1", "https://www.example.org/help?x=1"},
        {"  http://example.org  ", "http://example.org"},
        {"www.example.org", "http://www.example.org"},
        {"file:///opt/halvoran/help/Start Page.htm", "file:///opt/halvoran/help/Start%20Page.htm"},
        {"/opt/halvoran/help/Welcome.htm", "file:///opt/halvoran/help/Welcome.htm"},
        {"javascript:alert(1)", ""},
        {"mailto:coach@example.org", ""},
        {"ftp://example.org/file", ""},
        {"data:text/html,<b>x</b>", ""},
        {"file://server/share/page.htm", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hv::browserUrl(c.address).toString(QUrl::FullyEncoded), c.url) << c.address.toStdString();
}

TEST(WebBrowser, PageDrawsOffscreenAndIsSaved) {
    const QString page = writePage("page.html",
        "<html><head><title>Training week</title></head>"
        "<body style='margin:0;background:#2266cc;color:white;font:24px sans-serif'>"
        "<div style='height:120px;background:#ffcc00'></div><h1>Halvoran</h1></body></html>");
    // Pixel (200,60) lies in the 120 px yellow block and (200,250) lies below it on the blue body.
    hv::WebBrowser view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, page));
    EXPECT_EQ(view.title(), "Training week");
    EXPECT_EQ(view.locationUrl(), QUrl::fromLocalFile(page).toString());

    // The first frame may come a little after the load is reported.
    QImage shot;
    // The wait's result is ignored on purpose; the EXPECT below reports the failure and names the
    // saved image.
    waitFor([&] {
        shot = view.grab().toImage();
        return shot.pixelColor(200, 60) == QColor("#ffcc00");
    });
    const QString out = hvtest::outputDir() + "/browser_page.png";
    shot.save(out);
    EXPECT_EQ(shot.pixelColor(200, 60), QColor("#ffcc00")) << out.toStdString();
    EXPECT_EQ(shot.pixelColor(200, 250), QColor("#2266cc")) << out.toStdString();
}

TEST(WebBrowser, RightClickShowsNoMenu) {
    const QString page = writePage("listen.html", kListeningPage);
    // The same click on a plain web view opens its menu, so the check below can see one.
    {
        QWebEngineView plain;
        plain.resize(300, 200);
        plain.show();
        int ok = -1;
        QObject::connect(&plain, &QWebEngineView::loadFinished, [&](bool b) { ok = b; });
        plain.load(QUrl::fromLocalFile(page));
        ASSERT_TRUE(waitFor([&] { return ok >= 0; }));
        // Input reaches a web view through its focus proxy, which exists only after rendering
        // starts, so the click waits for it.
        ASSERT_TRUE(waitFor([&] { return plain.focusProxy() != nullptr; }));
        rightClick(&plain, QPoint(100, 100));
        EXPECT_TRUE(waitFor(anyMenuShown)) << "a plain web view shows its menu";
        // Closing the control view's menus keeps them from being counted in the check on
        // WebBrowser.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(w))
                w->close();
    }
    hv::WebBrowser view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(loadAndWait(view, page));
    rightClick(&view, QPoint(100, 100));
    // The page's contextmenu listener proves the right click was delivered, so a missing menu
    // means WebBrowser suppressed it.
    ASSERT_TRUE(waitFor([&] { return view.title().contains("menu;"); })) << "the click reached the page";
    // A menu the click asked for comes before the page's answer to a later script.
    runScript(view, "1");
    QCoreApplication::processEvents();
    EXPECT_FALSE(anyMenuShown());
}

// The first F1, pressed with the line edit focused, fires the window's action once, showing the
// shortcut works. With the view focused, F1 neither fires it again nor reaches the page's keydown
// listener, while "a" does, showing keys are delivered.
TEST(WebBrowser, F1NeverReachesThePageNorTheProgramsHelp) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *view = new hv::WebBrowser(&window);
    layout->addWidget(edit);
    layout->addWidget(view);
    int helpShown = 0;
    auto *help = new QAction(&window);
    help->setShortcut(Qt::Key_F1);
    QObject::connect(help, &QAction::triggered, [&] { ++helpShown; });
    window.addAction(help);
    window.resize(400, 300);
    window.show();
    // Synthetic key events go to the active window, so it must be this one for its shortcut to
    // fire.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(loadAndWait(*view, writePage("listen.html", kListeningPage)));

    // The shortcut works in this window while another control has the focus.
    edit->setFocus();
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
    pressKey(edit, Qt::Key_F1);
    EXPECT_EQ(helpShown, 1);

    view->setFocus();
    ASSERT_TRUE(waitFor([&] { return view->focusProxy() && view->focusProxy()->hasFocus(); }));
    pressKey(view, Qt::Key_F1);
    pressKey(view, Qt::Key_A, "a");
    ASSERT_TRUE(waitFor([&] { return view->title().contains("a;"); })) << "keys reach the page";
    EXPECT_FALSE(view->title().contains("F1")) << view->title().toStdString();
    EXPECT_EQ(helpShown, 1);
}

// Each click lands inside one anchor (top 10, 60 and 110 px). Links that open go to the injected
// opener; the ftp link goes nowhere. The page never navigates, and DesktopCatcher shows nothing
// bypassed the link service.
TEST(WebBrowser, OtherLinksGoThroughTheLinkServiceOnly) {
    DesktopCatcher desktop;
    QList<QUrl> opened;
    hv::setLinkOpener([&](const QUrl &u) { opened << u; return true; });
    const QString page = writePage("links.html",
        "<html><body>"
        "<a style='position:absolute;left:10px;top:10px' href='mailto:coach@example.org'>mail</a>"
        "<a style='position:absolute;left:10px;top:60px' target='_blank' href='https://example.org/new'>new</a>"
        "<a style='position:absolute;left:10px;top:110px' href='ftp://example.org/plan.txt'>ftp</a>"
        "</body></html>");
    hv::WebBrowser view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(loadAndWait(view, page));
    const QUrl shown = view.url();

    leftClick(&view, QPoint(20, 18));
    EXPECT_TRUE(waitFor([&] { return opened.size() == 1; }));
    leftClick(&view, QPoint(20, 68));
    EXPECT_TRUE(waitFor([&] { return opened.size() == 2; }));
    leftClick(&view, QPoint(20, 118));
    // A link that opens, clicked after the ftp link: had that one opened, it would come first.
    leftClick(&view, QPoint(20, 18));
    EXPECT_TRUE(waitFor([&] { return opened.size() >= 3; }));

    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(), "mailto:coach@example.org");
    EXPECT_EQ(opened[1].toString(), "https://example.org/new");
    EXPECT_EQ(opened[2].toString(), "mailto:coach@example.org") << "the ftp link is not opened";
    EXPECT_EQ(view.url(), shown) << "the page stays";
    EXPECT_TRUE(desktop.urls.isEmpty()) << "nothing reaches the desktop past the link service";

    // Addresses of another kind are not opened by the program itself either.
    EXPECT_FALSE(view.navigate("javascript:document.title='x'"));
    EXPECT_FALSE(view.navigate("ftp://example.org/plan.txt"));
    // The page answers a script only after anything asked of it before.
    EXPECT_NE(runScript(view, "document.title"), "x");
    EXPECT_EQ(view.url(), shown);
    // Clearing the opener keeps later code from calling a lambda that holds the dead local list.
    hv::setLinkOpener({});
}

TEST(WebBrowser, ScriptBoxesGoThroughTheMessageService) {
    hv::WebBrowser view;
    view.resize(300, 200);
    // The view is never shown, so script boxes work without a visible window.
    ASSERT_TRUE(loadAndWait(view, writePage("empty.html", "<html><body></body></html>")));
    runScript(view, "alert('Week saved')");
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().lastText(), "Week saved");

    // answer and answerText queue the reply to the next box: cancel makes confirm false, and the
    // prompt returns "42" while receiving "70" as its default.
    hvtest::dialogs().answer(mrCancel);
    EXPECT_EQ(runScript(view, "String(confirm('Delete?'))"), "false");
    hvtest::dialogs().answerText("42");
    EXPECT_EQ(runScript(view, "prompt('Weight?', '70')"), "42");
    EXPECT_EQ(hvtest::dialogs().shown.last().defaultValue, "70");
}

TEST(WebBrowser, TellsBeforeNavigatingAndShowsAnEmptyPageForNoAddress) {
    hv::WebBrowser view;
    QList<QUrl> before;
    // beforeNavigate fires with the URL about to be loaded; an empty address loads about:blank.
    QObject::connect(&view, &hv::WebBrowser::beforeNavigate, [&](const QUrl &u) { before << u; });
    const QString page = writePage("a.html", "<html><body>a</body></html>");
    ASSERT_TRUE(loadAndWait(view, page));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.last(), QUrl::fromLocalFile(page));
    ASSERT_TRUE(loadAndWait(view, ""));
    EXPECT_EQ(view.locationUrl(), "about:blank");
}

#include "test_web_browser.moc"
