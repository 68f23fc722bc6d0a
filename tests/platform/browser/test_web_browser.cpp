// The embedded browser: which addresses it opens, where other links go, no context
// menu, no F1, script boxes through the message service, and a page drawn offscreen.
#include "platform/browser/WebBrowser.h"
#include "platform/ui/LinkService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <functional>

namespace {

// Lets events run until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms) {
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

QString writePage(const QString &name, const QByteArray &html) {
    const QString path = hvtest::homeDir() + "/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(html);
    return path;
}

bool loadAndWait(hv::WebBrowser &view, const QString &address) {
    int result = -1;
    QObject ctx;
    QObject::connect(&view, &QWebEngineView::loadFinished, &ctx, [&](bool ok) { result = ok; });
    if (!view.navigate(address))
        return false;
    return waitFor([&] { return result >= 0; }, 20000) && result == 1;
}

QString runScript(hv::WebBrowser &view, const QString &script) {
    QString result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &v) { result = v.toString(); done = true; });
    waitFor([&] { return done; }, 10000);
    return result;
}

bool anyMenuShown() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu *>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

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
    hv::WebBrowser view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, page));
    EXPECT_EQ(view.title(), "Training week");
    EXPECT_EQ(view.locationUrl(), QUrl::fromLocalFile(page).toString());

    // The first frame may come a little after the load is reported.
    QImage shot;
    waitFor([&] {
        shot = view.grab().toImage();
        return shot.pixelColor(200, 60) == QColor("#ffcc00");
    }, 10000);
    const QString out = hvtest::outputDir() + "/browser_page.png";
    shot.save(out);
    EXPECT_EQ(shot.pixelColor(200, 60), QColor("#ffcc00")) << out.toStdString();
    EXPECT_EQ(shot.pixelColor(200, 250), QColor("#2266cc")) << out.toStdString();
}
