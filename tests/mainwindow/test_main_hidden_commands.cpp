// The base window's commands that the main window does not offer: the archive and the
// previous version's import are off and hidden, the archive import is off, and the saved
// lists have no control. The whole window, as the program installs it.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVDataModule.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <memory>

namespace main_hidden_commands_test {

using namespace maincmd;

struct MainHiddenCommands : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    TInstalledState saved;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        // A diary with a sport (no first-run wizard) and an exercise: the exercise table is open.
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        TExerciseTables tables;
        tables.cdsMaster->Append();
        tables.cdsMasterKey->SetAsLargeInt(1400000001);
        tables.dsPomvexDateTime->SetAsDateTime(Date() - 1);
        tables.dsPomvexSport->SetAsString(QStringLiteral("Run"));
        tables.dsPomvexPerson->SetAsString(QStringLiteral("Ann"));
        tables.cdsMaster->Post();
    }
    void TearDown() override {
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
};

TEST_F(MainHiddenCommands, ArchivePreviousVersionAndSavedListsAreOutOfReachOnEveryPage) {
    frmMain = new TfrmMain(nullptr);
    TfrmMain *form = frmMain;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
    form->timTip->stop();
    ASSERT_TRUE(form->Tables()->cdsMaster->Active());
    struct Case { QAction *action; bool enabled, visible; };
    const Case cases[] = {
        {form->actToolsArchive, false, false},
        {form->actImportPrevious, false, false},
        {form->actImportArchive, false, true},
        {form->actToolsSettings, true, true},   // enabled, but on no control
    };
    // The page switch and the commands' update enable and disable by page: none of these comes back.
    for (int page = apPlanner; page <= apProgramme; ++page) {
        form->SetActivePage(THVActivePage(page));
        form->actListUpdate();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.action->objectName().toStdString() + " on page " + std::to_string(page));
            EXPECT_EQ(c.action->isEnabled(), c.enabled);
            EXPECT_EQ(c.action->isVisible(), c.visible);
            // No button, menu or bar of the window carries it.
            for (QObject *holder : c.action->associatedObjects())
                EXPECT_EQ(holder, form) << holder->metaObject()->className() << " "
                                        << holder->objectName().toStdString();
        }
    }
    // The Tools tab keeps the backup and the preferences.
    hv::RibbonTab *tools = form->Ribbon()->tab(QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr);
    QList<QAction *> offered;
    for (hv::RibbonGroup *group : tools->groups())
        for (QToolButton *button : group->buttons())
            offered << button->defaultAction();
    EXPECT_TRUE(offered.contains(form->actToolsBackup));
    EXPECT_TRUE(offered.contains(form->actToolsOptions));

    EXPECT_TRUE(form->close());
    form->FormDestroyOnce();
    delete form;
    frmMain = nullptr;
}

} // namespace main_hidden_commands_test
