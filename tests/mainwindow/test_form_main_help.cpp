// The start and help pages of the main window: what they open, the pages the program
// ships, and the keys that must not walk the start page back through its history.
#include "mainwindow/Form_Main.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "platform/ipc/Programs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <functional>
#include <memory>

namespace {

// The build's top folder, where help/ lies beside the program.
QString BuildFolder() { return QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath(); }

// The next loadFinished of a browser's spy: True when the page loaded.
bool WaitLoaded(QSignalSpy &ASpy) {
    if (ASpy.isEmpty() && !ASpy.wait(hvtest::kWaitMs))
        return false;
    return ASpy.takeFirst().at(0).toBool();
}

// Lets events run until the condition holds; False when the time ran out.
bool WaitUntil(const std::function<bool()> &ADone, int AMs = hvtest::kWaitMs) {
    for (int waited = 0; !ADone(); waited += 20) {
        if (waited >= AMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QString RunScript(THVWebBrowser *ABrowser, const QString &AScript) {
    QString result = QStringLiteral("<none>");
    bool done = false;
    ABrowser->page()->runJavaScript(AScript, [&](const QVariant &v) { result = v.toString(); done = true; });
    WaitUntil([&] { return done; });
    return result;
}

struct FormMainHelp : ::testing::Test {
    void SetUp() override {
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::setProgramFolder(BuildFolder());
        // The window would start the tray agent from the program's folder: not from a test.
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        form->InstallApplicationMessage();
        form->show();
        // The tip window would open modally a second after the first show.
        form->timTip->stop();
    }
    void TearDown() override {
        form.reset();
        frmMain = nullptr;
        hv::setProgramFolder(QString());
        TfrmHVMain::SetPrinterCounter({});
    }
    std::unique_ptr<TfrmMain> form;
};

} // namespace

TEST_F(FormMainHelp, HelpPageOpensTheShippedWelcomeOrTheConfiguredOnlineHelp) {
    const QString address = QStringLiteral("http://127.0.0.1:9/runvale/help/");
    RegWriteString(QStringLiteral("\\Software\\Halvoran\\RV3\\Maker"), QStringLiteral("HelpAddress"), address);
    QSignalSpy loaded(form->webHelp, &QWebEngineView::loadFinished);
    form->SetActivePage(apPlanner);
    form->SetActivePage(apHelp);
    EXPECT_EQ(form->NavigatorHeading(), "Offline Help");
    ASSERT_TRUE(WaitLoaded(loaded));
    EXPECT_EQ(form->webHelp->url(), QUrl::fromLocalFile(BuildFolder() + "/help/Welcome.htm"));
    EXPECT_EQ(form->webHelp->title(), "Halvoran Runvale Help");

    form->chkHelpOnline->setChecked(true);
    EXPECT_EQ(form->NavigatorHeading(), "Online Help");
    EXPECT_TRUE(WaitUntil([&] { return form->webHelp->url() == QUrl(address); })) << form->webHelp->url().toString().toStdString();

    // Away from the help page the switch only waits for the next visit.
    form->SetActivePage(apLog);
    form->chkHelpOnline->setChecked(false);
    EXPECT_EQ(form->NavigatorHeading(), "Current View");
    form->SetActivePage(apHelp);
    EXPECT_EQ(form->NavigatorHeading(), "Offline Help");
}

TEST_F(FormMainHelp, WithoutASettingTheOnlineHelpIsTheMakersHelpFolder) {
    EXPECT_TRUE(TfrmMain::OnlineHelpAddress().endsWith("/help/"));
    EXPECT_TRUE(QUrl(TfrmMain::OnlineHelpAddress()).scheme().startsWith("http"));
}

TEST_F(FormMainHelp, ShippedPagesLieInTheHelpFolderAndTheStartPageLoads) {
    for (const char *name : {"Start Page.htm", "Welcome.htm"}) {
        QFile page(TfrmMain::HelpFolder() + name);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << name;
        const QString text = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(text.startsWith("<!DOCTYPE html>")) << name;
        EXPECT_FALSE(text.contains("<script", Qt::CaseInsensitive)) << name;
        EXPECT_FALSE(text.contains("http://") || text.contains("https://")) << name;
    }
    QSignalSpy loaded(form->webBrowser, &QWebEngineView::loadFinished);
    form->SetActivePage(apStartPage);
    EXPECT_EQ(form->NavigatorHeading(), "Current View");
    ASSERT_TRUE(WaitLoaded(loaded));
    EXPECT_EQ(form->webBrowser->url(), QUrl::fromLocalFile(BuildFolder() + "/help/Start Page.htm"));
    EXPECT_EQ(form->webBrowser->title(), "Start Page");
    // Every picture the pages show is shipped beside them.
    EXPECT_EQ(RunScript(form->webBrowser,
                        "Array.from(document.images).filter(i => !i.complete || i.naturalWidth === 0).length"),
              "0");
}

TEST_F(FormMainHelp, HistoryKeysInTheStartPageDoNotGoBackOtherKeysStillWork) {
    // A window command on the platform's Back keys, as the browser's Back command is.
    auto *back = new QAction(form.get());
    back->setShortcuts(QKeySequence::Back);
    form->addAction(back);
    QObject::connect(back, &QAction::triggered, form->webBrowser, &QWebEngineView::back);

    QSignalSpy loaded(form->webBrowser, &QWebEngineView::loadFinished);
    form->SetActivePage(apStartPage);
    ASSERT_TRUE(WaitLoaded(loaded));
    QTemporaryDir dir;
    const QString second = dir.filePath("second.htm");
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><html><body><input id=\"f\" autofocus></body></html>");
    file.close();
    form->webBrowser->navigate(second);
    ASSERT_TRUE(WaitLoaded(loaded));
    ASSERT_TRUE(form->webBrowser->history()->canGoBack());

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), hvtest::kWaitMs));
    form->webBrowser->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget() != form.get(); }));
    QWidget *keys = QApplication::focusWidget();
    ASSERT_TRUE(WaitUntil([&] {
        return RunScript(form->webBrowser, "document.getElementById('f').focus();"
                                           "String(document.hasFocus() && document.activeElement.id === 'f')") == "true";
    }));
    QSignalSpy started(form->webBrowser, &QWebEngineView::loadStarted);
    QTest::keyClicks(keys, "ab");
    QTest::keyClick(keys, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(keys, Qt::Key_Back);
    QTest::keyClick(keys, Qt::Key_Backspace);
    QTest::keyClick(keys, Qt::Key_Left);
    QTest::keyClick(keys, Qt::Key_Right);
    // Backspace still edits the page's text field; once the page has taken every key, and
    // answered once more, a step back would have begun.
    EXPECT_TRUE(WaitUntil([&] { return RunScript(form->webBrowser, "document.getElementById('f').value") == "a"; }));
    RunScript(form->webBrowser, "1");
    EXPECT_EQ(started.count(), 0) << "a key walked the page's history";
    EXPECT_EQ(form->webBrowser->url(), QUrl::fromLocalFile(second));

    // Outside the page the window's Back command goes back as ever.
    form->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == form.get(); }));
    QTest::keyClick(form.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil(
        [&] { return form->webBrowser->url() == QUrl::fromLocalFile(BuildFolder() + "/help/Start Page.htm"); }));
}
