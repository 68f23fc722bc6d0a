// The favourites tree over the web browser: a web favourite stored, opened by a click and deleted.
#include "foundation/HVTreeView.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace favtree_web_test {

namespace {

// Root of the favourites in the store. The browser keeps its favourites in the Web subkey under
// it, and that is the kind the tree is set to show.
const QString kFav = "\\Software\\Halvoran\\RV3\\Favourites";

// A small page in the test home; its path.
QString localPage(const char *name) {
    // The page is written into the test home, so each call with the same name rewrites the same
    // file and returns the same path.
    const QString path = hvtest::homeDir() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("<html><body>favourite</body></html>") > 0);
    return path;
}

// Waits (running events) for the browser's current load to end; true when it succeeded.
bool loaded(THVWebBrowser &web) {
    QEventLoop wait;
    bool ok = false;
    // The connection belongs to the local loop, so it ends when the loop goes away. If the timer
    // ends the wait first, ok stays false.
    QObject::connect(&web, &QWebEngineView::loadFinished, &wait, [&](bool AOk) {
        ok = AOk;
        wait.quit();
    });
    QTimer::singleShot(hvtest::kWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    return ok;
}

} // namespace

TEST(FavouritesTreeWeb, StoresTheShownPageOpensItByAClickAndDeletesIt) {
    THVWebBrowser web;
    web.SetFavouriteRegPath(kFav + "\\Web");
    THVTreeView tree;
    tree.SetRegistryPath(kFav);
    tree.SetStoreInRegistry(true);
    tree.SetDisplayType(dtWeb);
    tree.FavouriteWeb = &web;

    // The expected stored value is the file URL of the page, not the plain path given to navigate.
    const QString club = QUrl::fromLocalFile(localPage("club.html")).toString();
    ASSERT_TRUE(web.navigate(localPage("club.html")));
    ASSERT_TRUE(loaded(web));
    tree.AddFavourite("Web", "Club");
    EXPECT_EQ(RegReadString(kFav + "\\Web\\Club", "URL", ""), club);
    tree.RefreshFavourites();
    ASSERT_EQ(tree.NodeTexts(), QStringList({"Club"}));

    ASSERT_TRUE(web.navigate(localPage("other.html")));
    ASSERT_TRUE(loaded(web));
    // Selecting the first node and emitting clicked acts as a user click would: the tree sends the
    // browser to the stored URL, and the next load is awaited.
    tree.setCurrentItem(tree.topLevelItem(0));
    emit tree.clicked(tree.currentIndex());
    ASSERT_TRUE(loaded(web));
    EXPECT_EQ(web.locationUrl(), club);
    EXPECT_EQ(tree.LastUsed, "") << "only Log and Chart favourites are remembered";

    // An integer where the URL string belongs makes loading throw the store's exception instead of
    // navigating.
    RegWriteInteger(kFav + "\\Web\\Odd", "URL", 7);
    EXPECT_THROW(tree.LoadFavourite("Web", "Odd"), hv::ERegistryException);

    tree.DeleteFavourite("Web", "Club");
    EXPECT_FALSE(RegKeyExists(kFav + "\\Web\\Club"));
    // Only Odd is left, because deleting Club removed its whole key.
    auto left = tree.GetFavourites("Web");
    EXPECT_EQ(*left, QStringList({"Odd"}));
}

} // namespace favtree_web_test
