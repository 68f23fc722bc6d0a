// The program's web browser: web favourites and the address history in the settings.
#include "foundation/HVWebBrowser.h"
#include "foundation/HVUtilities.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// Favourites key used by these tests; each favourite is a subkey holding a URL value.
const QString kWeb = "\\Software\\Halvoran\\RV3\\Favourites\\Web";

// Writes a small HTML page, named after the file, into the test home and returns its path, also
// when the file could not be written.
QString page(const QString &name) {
    const QString path = hvtest::homeDir() + "/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("<html><body>" + name.toUtf8() + "</body></html>");
    return path;
}

// Runs events until the browser has finished a load (true when it succeeded).
bool settle(THVWebBrowser &web) {
    // -1 means no loadFinished yet; ctx owns the connection, so it is cut when settle returns and
    // the lambda never writes to a gone local.
    int result = -1;
    QObject ctx;
    QObject::connect(&web, &QWebEngineView::loadFinished, &ctx, [&](bool ok) { result = ok; });
    QElapsedTimer t;
    t.start();
    // Waits at most kWaitMs; a timeout leaves result at -1 and returns false, as a failed load
    // does.
    while (result < 0 && t.elapsed() < hvtest::kWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return result == 1;
}

// Runs events for a fixed time, for checks where no load is expected to finish.
void idle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(WebFavourites, ListIsNullWithoutAPathAndEmptyWithoutTheKey) {
    THVWebBrowser web;
    EXPECT_EQ(web.GetFavourites(), nullptr);
    // A path of only spaces counts as no path.
    web.SetFavouriteRegPath("   ");
    EXPECT_EQ(web.GetFavourites(), nullptr);

    web.SetFavouriteRegPath(kWeb);
    auto none = web.GetFavourites();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isEmpty());

    RegWriteString(kWeb + "\\Club", "URL", "https://club.example.org/");
    RegWriteString(kWeb + "\\Maps", "URL", "https://maps.example.org/");
    RegWriteInteger(kWeb + "\\Broken", "Other", 1); // a favourite key without an address
    auto list = web.GetFavourites();
    ASSERT_NE(list, nullptr);
    // A subkey without a URL value still yields an entry, an empty string.
    EXPECT_EQ(*list, QStringList({"https://club.example.org/", "https://maps.example.org/", ""}));
}

TEST(WebFavourites, AddStoresThePageShownAndReplacesByName) {
    THVWebBrowser web;
    ASSERT_TRUE(web.navigate(page("a.html")));
    ASSERT_TRUE(settle(web));
    web.AddFavourite("Week");
    // Without a favourites path nothing is written, not even the parent key.
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran")) << "nothing stored without a favourites path";

    web.SetFavouriteRegPath(kWeb);
    web.AddFavourite("Week");
    // The stored value is the file URL of the page being shown.
    EXPECT_EQ(RegReadString(kWeb + "\\Week", "URL", ""), QUrl::fromLocalFile(page("a.html")).toString());

    ASSERT_TRUE(web.navigate(page("b.html")));
    ASSERT_TRUE(settle(web));
    // WEEK replaces Week: the names differ only in case, and the list afterwards holds one
    // address, that of b.html.
    web.AddFavourite("WEEK");
    auto list = web.GetFavourites();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, QStringList({QUrl::fromLocalFile(page("b.html")).toString()}));
}

TEST(WebFavourites, LoadOpensOnlyWebAndFileAddresses) {
    THVWebBrowser web;
    web.SetFavouriteRegPath(kWeb);
    const QString plan = QUrl::fromLocalFile(page("plan.html")).toString();
    RegWriteString(kWeb + "\\Plan", "URL", plan);
    // Script and mail addresses are stored like any other but must not be loaded.
    RegWriteString(kWeb + "\\Script", "URL", "javascript:document.title='taken'");
    RegWriteString(kWeb + "\\Mail", "URL", "mailto:coach@example.org");

    web.LoadFavourite("Plan");
    ASSERT_TRUE(settle(web));
    EXPECT_EQ(web.locationUrl(), plan);

    web.LoadFavourite("Script");
    web.LoadFavourite("Mail");
    // Neither load finishes, so events are run for 300 ms before checking that nothing changed.
    idle(300);
    EXPECT_EQ(web.locationUrl(), plan) << "another kind of address is not opened";
    EXPECT_NE(web.title(), "taken");

    // A favourite that does not exist still loads, into about:blank.
    web.LoadFavourite("Missing");
    ASSERT_TRUE(settle(web));
    EXPECT_EQ(web.locationUrl(), "about:blank") << "no address shows an empty page";
}

TEST(WebFavourites, WrongKindOfValueReachesTheCaller) {
    THVWebBrowser web;
    web.SetFavouriteRegPath(kWeb);
    // An integer where a string URL is expected raises ERegistryException out of both the listing
    // and the loading.
    RegWriteInteger(kWeb + "\\Odd", "URL", 7);
    EXPECT_THROW(web.GetFavourites(), hv::ERegistryException);
    EXPECT_THROW(web.LoadFavourite("Odd"), hv::ERegistryException);
}

TEST(WebAddresses, HistoryKeepsOneValuePerDistinctLine) {
    const QString key = "\\Software\\Halvoran\\RV3\\Addresses";
    EXPECT_EQ(THVWebBrowser::LoadAddresses(""), nullptr);
    auto none = THVWebBrowser::LoadAddresses(key);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isEmpty());

    // A value and a subkey written beforehand are both gone after saving.
    RegWriteString(key, "https://old.example.org/", "");
    RegWriteString(key + "\\Sub", "x", "y");
    const QStringList lines = {"https://a.example.org/", "https://b.example.org/", "https://a.example.org/",
                               "file:///home/me/plan.htm", "https://b.example.org/"};
    THVWebBrowser::SaveAddresses(&lines, key);
    auto saved = THVWebBrowser::LoadAddresses(key);
    ASSERT_NE(saved, nullptr);
    // Five lines, three distinct: each address is kept once, in order of first appearance.
    EXPECT_EQ(*saved, QStringList({"https://a.example.org/", "https://b.example.org/", "file:///home/me/plan.htm"}));
    EXPECT_FALSE(RegKeyExists(key + "\\Sub")) << "the key is written afresh";
    // Each address is a value name with empty data.
    EXPECT_EQ(RegReadString(key, "https://a.example.org/", "?"), "");

    // Without a list or a path nothing changes.
    THVWebBrowser::SaveAddresses(nullptr, key);
    // A null list or an empty path changes nothing, leaving the three saved values.
    THVWebBrowser::SaveAddresses(&lines, "");
    EXPECT_EQ(THVWebBrowser::LoadAddresses(key)->size(), 3);
}
