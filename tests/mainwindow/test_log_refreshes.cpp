// What the log does again, and only then: the units of the sports table read again when they
// changed, the header when captions changed. Reading the sports table (walks, filters, lookups,
// as the editor, the chart and the filter lists do all the time) leaves the log's values as
// they were read; a changed unit is read again and shows.
#include "LogFixture.h"
#include <QAbstractItemModel>
#include <QTreeView>

using namespace logtest;

TEST_F(LogWindow, ReadingTheSportsTableLeavesTheLogAndAChangedUnitShows) {
    Create();
    const qint64 swim = AddExercise(At(2015, 4, 12), "Swim", 0.5, 1500);
    Show();
    hv::GridViewData &log = Page().vwMaster->Data();
    EXPECT_EQ(Cell(swim, "vwMasterDistance"), "1500 m");
    const quint64 read = log.DataGeneration();

    hv::DataSet *sports = dm->cdsSport;
    QString distance, speed, pace;
    dm->GetUnitsOfMeasurement("Swim", distance, speed, pace);
    EXPECT_EQ(distance, "m");
    sports->DisableControls();
    for (sports->First(); !sports->Eof(); sports->Next()) {
    }
    sports->EnableControls();
    EXPECT_EQ(sports->Lookup("Sport", "Run", "Unit").toString(), "km");
    EXPECT_EQ(log.DataGeneration(), read) << "the log read its rows again";

    // A changed unit: the log reads its rows again and shows it.
    sports->Locate("Sport", "Swim");
    sports->Edit();
    sports->FieldByName("Unit")->SetAsString("yd");
    sports->Post();
    EXPECT_NE(log.DataGeneration(), read);
    EXPECT_EQ(Cell(swim, "vwMasterDistance"), "1500 yd");
}

// New captions of columns (the custom fields' labels, which the editor sets again at every
// close, and the heart zones' names) show in the header; the rows stay as they are.
TEST_F(LogWindow, NewCaptionsShowWithoutLayingTheRowsOutAgain) {
    Create();
    AddExercise(At(2015, 4, 12), "Run", 1, 10);
    Show();
    // The custom text's column shown, as a user shows it.
    hv::GridColumn &custom = Column("vwMasterCustomText");
    custom.visible = true;
    if (hv::GridBand *band = Page().vwMaster->Data().BandById(custom.bandId))
        band->visible = true;
    Page().vwMaster->Refresh();
    auto *tree = qobject_cast<QTreeView *>(Page().vwMaster->TreeWidget());
    ASSERT_NE(tree, nullptr);
    QAbstractItemModel *model = tree->model();
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const QString saved = Options.CustomTextLabel;
    Options.CustomTextLabel = QStringLiteral("Shoes worn");
    Page().UpdateCustomFields();
    Options.CustomTextLabel = saved;
    Page().SetHeartZoneCaptions({"Easy", "Steady", "Tempo", "Threshold", "Max"});
    EXPECT_EQ(resets, 0);
    QStringList shown;
    for (int s = 0; s < model->columnCount(); ++s)
        shown << model->headerData(s, Qt::Horizontal).toString();
    EXPECT_TRUE(shown.contains("Shoes worn")) << shown.join(", ").toStdString();
}

// The log's commands follow its view at the start and after a layout: nothing in the view
// changes, so its rows are not laid out again.
TEST_F(LogWindow, CommandsFollowingTheViewLeaveItsRowsLaidOut) {
    Create();
    AddExercise(At(2015, 4, 12), "Run", 1, 10);
    Show();
    auto *tree = qobject_cast<QTreeView *>(Page().vwMaster->TreeWidget());
    ASSERT_NE(tree, nullptr);
    int resets = 0;
    QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    Page().SyncGridCommands();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(Page().actShowSets->isChecked(), Page().Grid->WithDetails);
    EXPECT_EQ(Page().actTotalSummaries->isChecked(), Page().vwMaster->Data().footerVisible);
    // A view without a sort of its own: the commands' sync puts the newest first, laid out anew.
    for (int i = 0; i < Page().vwMaster->Data().ColumnCount(); ++i)
        Page().vwMaster->Data().Column(i).sortOrder = hv::SortOrder::None;
    Page().SyncGridCommands();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Column("vwMasterDate").sortOrder, hv::SortOrder::Descending);
}
