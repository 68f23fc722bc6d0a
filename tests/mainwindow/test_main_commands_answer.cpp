// Commands of the main window, as the program installs it, that answer at once and leave
// nothing behind: the help topics follow the keyboard, "Heart View Options" opens its options
// with one click and lets its button go, a command's hint leaves with its dialog, and each file
// dialog opens in the folder last used for its purpose, also after a restart.
#include "MainCommands.h"
#include "app/Modules.h"
#include "editor/HeartImport.h"
#include "foundation/HVWebBrowser.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "support/Waits.h"

#include <QListWidget>
#include <QWebEngineView>

namespace main_commands_answer_test {

using namespace maincmd;

// Notes every popup (menu or drop-down panel) that shows, and closes it at once.
class TPopupCatcher : public QObject {
public:
    TPopupCatcher() { qApp->installEventFilter(this); }
    ~TPopupCatcher() override { qApp->removeEventFilter(this); }
    QList<QPointer<QWidget>> Shown;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (AEvent->type() == QEvent::Show && w && w->isWindow() && (w->windowFlags() & Qt::Popup) == Qt::Popup) {
            Shown << w;
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }
};

struct MainCommandsAnswer : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    TInstalledState saved;
    TfrmMain *form = nullptr;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString("Ann");
        dm->cdsUser->Post();
    }
    void TearDown() override {
        delete form;
        frmMain = nullptr;
        saved.Restore();
        TfrmHVBase::SetScreenAreaOverride(QRect());
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    TfrmMain *Start(THVActivePage APage) {
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(APage));
        form = frmMain = new TfrmMain(nullptr);
        form->show();
        form->timTip->stop();
        QApplication::processEvents();
        return form;
    }
    void Restart(THVActivePage APage) {
        form->close();
        delete form;
        form = frmMain = nullptr;
        Start(APage);
    }
};

} // namespace

using namespace main_commands_answer_test;

TEST_F(MainCommandsAnswer, TheHelpTopicsFollowTheKeyboard) {
    Start(apHelp);
    QListWidget *topics = BrowserCommands()->lbxHelp;
    ASSERT_NE(topics, nullptr);
    auto shows = [&](const QString &ATopic) {
        return QTest::qWaitFor([&] { return form->webHelp->url().toLocalFile().endsWith("/help/" + ATopic + ".htm"); },
                               hvtest::kWaitMs);
    };
    topics->setFocus();
    topics->setCurrentRow(0);
    ASSERT_TRUE(shows("Welcome")) << form->webHelp->url().toString().toStdString();
    // The arrow keys walk the list, and the page follows them.
    QTest::keyClick(topics, Qt::Key_Down);
    EXPECT_EQ(topics->currentItem()->text(), "Why use a Runvale");
    EXPECT_TRUE(shows("Why use a Runvale")) << form->webHelp->url().toString().toStdString();
    QTest::keyClick(topics, Qt::Key_Down);
    QTest::keyClick(topics, Qt::Key_Down);
    EXPECT_TRUE(shows("Adding an Exercise")) << form->webHelp->url().toString().toStdString();
    QTest::keyClick(topics, Qt::Key_Up);
    EXPECT_TRUE(shows("Getting Started")) << form->webHelp->url().toString().toStdString();
    // A click still opens the topic it lands on, and no warning comes.
    const QRect planning = topics->visualItemRect(topics->item(6));
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, planning.center());
    EXPECT_TRUE(shows("Planning")) << form->webHelp->url().toString().toStdString();
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST_F(MainCommandsAnswer, HeartViewOptionsOpensItsOptionsWithOneClickAndLetsTheButtonGo) {
    TfrmHVBase::SetScreenAreaOverride(QRect(0, 0, 1024, 768));
    Start(apHeart);
    form->resize(1000, 700);
    QApplication::processEvents();
    hv::RibbonGroup *group = nullptr;
    for (int i = 0; i < form->Ribbon()->tabCount() && !group; ++i)
        group = form->Ribbon()->tab(i)->group(QStringLiteral("Heart View Options"));
    ASSERT_NE(group, nullptr);
    form->Ribbon()->setActiveTab(form->tabContextHeart);
    form->tabContextHeart->fitGroups(true);
    QApplication::processEvents();
    // At this width the group stands folded as one button of its name.
    ASSERT_EQ(group->level(), hv::RibbonGroup::Collapsed);
    QToolButton *button = group->dropDownButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Heart View Options");

    TPopupCatcher popups;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    // One click: the options themselves, not a panel with a second button of the same name.
    ASSERT_EQ(popups.Shown.size(), 1);
    auto *menu = qobject_cast<QMenu *>(popups.Shown.first().data());
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_TRUE(items.contains("&Zones Background")) << items.join(", ").toStdString();
    EXPECT_TRUE(items.contains("&Title")) << items.join(", ").toStdString();
    EXPECT_FALSE(group->dropDown()->isVisible());

    // The menu gone, the button is drawn as any other: neither pressed nor highlighted.
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(button->underMouse());
    QToolButton plain;
    plain.setParent(button->parentWidget());
    plain.setObjectName(button->objectName());
    plain.setText(button->text());
    plain.setIcon(button->icon());
    plain.setIconSize(button->iconSize());
    plain.setToolButtonStyle(button->toolButtonStyle());
    plain.setGeometry(button->geometry().translated(0, 400));
    plain.show();
    const QImage after = button->grab().toImage();
    after.save(hvtest::outputDir() + "/heart_view_options_button_after.png");
    EXPECT_EQ(after, plain.grab().toImage());
}

TEST_F(MainCommandsAnswer, ACommandsHintLeavesWithItsDialog) {
    Start(apLog);
    QAction *preferences = form->actToolsOptions;
    preferences->hover();
    const QString hint = preferences->statusTip();
    ASSERT_FALSE(hint.isEmpty());
    EXPECT_EQ(form->StatusPanelText(), hint);
    // The options dialog opens and is closed.
    TWindowCatcher catcher;
    catcher.Baseline();
    preferences->trigger();
    catcher.Stop();
    ASSERT_FALSE(catcher.Seen.isEmpty());
    EXPECT_EQ(form->StatusPanelText(), "");
    // A text a command puts there itself stays.
    form->actViewStatusBar->hover();
    form->StatusText("Done");
    form->actViewStatusBar->trigger();
    form->actViewStatusBar->trigger();
    EXPECT_EQ(form->StatusPanelText(), "Done");
}

TEST_F(MainCommandsAnswer, TheHeartImportOpensWhereTheLastFilesCameFromAlsoAfterARestart) {
    RegWriteString("\\Software\\Halvoran\\RV3\\Options\\", "HRAthlete", "Ann");
    const QString watch = hvtest::homeDir() + "/watch/2015";
    ASSERT_TRUE(QDir().mkpath(watch));
    ASSERT_TRUE(QFile::copy(hvtest::testDataDir() + "/cardio/z120523_101530.raw", watch + "/z120523_101530.raw"));
    Start(apLog);
    THeartArrival *arrival = HeartArrival();
    ASSERT_NE(arrival, nullptr);
    auto importRequest = [&] {
        for (int i = hvtest::dialogs().shown.size() - 1; i >= 0; --i)
            if (hvtest::dialogs().shown[i].caption == "Import Heart Rate Monitor File")
                return hvtest::dialogs().shown[i];
        return hv::DialogRequest();
    };
    hvtest::dialogs().answerFiles({watch + "/z120523_101530.raw"}, hiRaw);
    arrival->actImportHeart->trigger();
    EXPECT_EQ(importRequest().kind, hv::DialogRequest::OpenFile);
    EXPECT_NE(importRequest().initialDir, watch);
    EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 1);

    // The next import starts in the folder of the last one ...
    hvtest::dialogs().answerFiles({});
    arrival->actImportHeart->trigger();
    EXPECT_EQ(importRequest().initialDir, watch);
    // ... and so does the first after a restart.
    Restart(apLog);
    hvtest::dialogs().answerFiles({});
    HeartArrival()->actImportHeart->trigger();
    EXPECT_EQ(importRequest().initialDir, watch);
    EXPECT_EQ(importRequest().filterIndex, int(hiRaw)) << "the file type is remembered as before";

    // Another purpose keeps its own folder: the restore of a backup looks on the desktop first.
    hvtest::dialogs().shown.clear();
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({});
    form->actImportBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
    EXPECT_NE(hvtest::dialogs().shown[1].initialDir, watch);
}
