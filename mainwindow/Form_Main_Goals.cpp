// The season goals page: the goals of every athlete grouped by the year they are due, the
// status choices that filter them, and the comments shown under each goal on request.
#include "mainwindow/Form_Main_SidePages.h"
#include "mainwindow/Form_Main.h"
#include "dialogs/HVUserGrid.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGrid.h"
#include "foundation/HVPanels.h"
#include "platform/grid/GridLayout.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QVBoxLayout>

// Status codes arrive as text: "1" to "4" have their own words, and anything else, "0" and an
// empty string included, reads as Uncompleted.
QString GoalStatusText(const QString &AStatus) {
    if (AStatus == QLatin1String("1"))
        return QStringLiteral("Completed");
    if (AStatus == QLatin1String("2"))
        return QStringLiteral("Behind Target");
    if (AStatus == QLatin1String("3"))
        return QStringLiteral("On Target");
    if (AStatus == QLatin1String("4"))
        return QStringLiteral("Ahead of Target");
    return QStringLiteral("Uncompleted");
}

// GoalFilter(3) reads status[3] = 2 and gives "Status = 2" (Behind Target). Tag 0 (All goals) and
// any tag outside 1..5 give an empty string, which FilterGoals takes as no filter.
QString GoalFilter(int ATag) {
    // Tags 1..5 choose Completed (1), Uncompleted (0), Behind (2), On (3) and Ahead of Target (4).
    static const int status[6] = {-1, 1, 0, 2, 3, 4};
    if (ATag < 1 || ATag > 5)
        return QString();
    return QStringLiteral("Status = %1").arg(status[ATag]);
}

TGoalsPage::TGoalsPage(TfrmMain *AForm) : QObject(AForm), Form(AForm) {
    setObjectName(QStringLiteral("GoalsPage"));
    // The goals table may be absent; the grid then has no data set, and the group text lambda
    // below reads no values.
    hv::DataSet *goals = dmHalvoran ? dmHalvoran->cdsGoals : nullptr;
    // The athlete grid's exports; its rows are not stored.
    grdGoal = new THVUserGrid(AForm);
    grdGoal->setObjectName(QStringLiteral("grdGoal"));
    grdGoal->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Goals"));
    vwGoal = grdGoal->AddTableView(QStringLiteral("vwGoal"));
    hv::GridViewData &data = vwGoal->Data();
    data.name = QStringLiteral("vwGoal");
    data.AddColumn(QStringLiteral("vwGoalAthlete"), QStringLiteral("Athlete"), QStringLiteral("Athlete")).width = 120;
    data.AddColumn(QStringLiteral("vwGoalGoal"), QStringLiteral("Goal"), QStringLiteral("Goal")).width = 300;
    hv::GridColumn &status = data.AddColumn(QStringLiteral("vwGoalStatus"), QStringLiteral("Status"), QStringLiteral("Status"));
    status.width = 110;
    // Words for the codes, in the order of the status choices; any other code is uncompleted.
    for (const int code : {1, 0, 2, 3, 4})
        status.codeWords.entries.push_back({GoalStatusText(QString::number(code)), code});
    status.codeWords.otherWord = GoalStatusText(QString());
    hv::GridColumn &due = data.AddColumn(QStringLiteral("vwGoalDate"), QStringLiteral("Due Date"), QStringLiteral("Date"));
    due.width = 90;
    due.displayFormat = hv::formatSettings().shortDatePattern;
    // Goals of one year are one season: equal years group together.
    due.groupCaption = QStringLiteral("Season");
    // The dataset pointer is captured once, here. A group's caption is the year part of its due
    // date, so all goals due in one year share a Season group; a null date gives an empty caption.
    due.OnGetGroupText = [goals](const hv::GridColumn &AColumn, int ARow) {
        const QVariant value = goals && AColumn.fieldIndex >= 0 ? goals->ValueAt(ARow, AColumn.fieldIndex) : QVariant();
        if (value.isNull())
            return QString();
        int y = 0, m = 0, d = 0;
        DecodeDate(value.toDouble(), y, m, d);
        return QString::number(y);
    };
    // The comment is hidden as a column and shown only as the preview line under each row. That
    // line stays off until Show Comments is checked.
    data.AddColumn(QStringLiteral("vwGoalComment"), QStringLiteral("Comment"), QStringLiteral("Comment")).visible = false;
    data.previewColumn = QStringLiteral("vwGoalComment");
    data.previewVisible = false;
    vwGoal->SetDataSet(goals);
    // Sorted newest first by due date, then grouped on that column and fully expanded before the
    // first refresh.
    data.SetSort(data.ColumnIndex(QStringLiteral("vwGoalDate")), hv::SortOrder::Descending);
    data.GroupBy(data.ColumnIndex(QStringLiteral("vwGoalDate")));
    data.SetAllExpanded(true);
    vwGoal->Refresh();
    // A new sort rebuilds the groups, so they are expanded again.
    connect(vwGoal, &hv::GridTableView::sortingChanged, this, &TGoalsPage::ExpandGroups);
    connect(vwGoal, &hv::GridView::doubleClicked, this, &TGoalsPage::DblClick);

    THVTaskBox *box = AForm->TaskBox(apGoal);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    // The buttons follow GoalFilter's tag order, All first; idClicked hands FilterGoals the
    // clicked button's id as its tag.
    grpGoals = AddChoiceButtons(this, box, QStringLiteral("grpGoals"),
                                {"radGoalsAll", "radGoalsCompleted", "radGoalsUncompleted", "radGoalsBehindTarget",
                                 "radGoalsOnTarget", "radGoalsAheadOfTarget"},
                                {"&All goals", "&Completed goals", "&Uncompleted goals", "&Behind Target", "&On Target",
                                 "A&head of Target"},
                                0);
    connect(grpGoals, &QButtonGroup::idClicked, this, &TGoalsPage::FilterGoals);
    chkGoalComment = new QCheckBox(QStringLiteral("&Show Comments"), box);
    chkGoalComment->setObjectName(QStringLiteral("chkGoalComment"));
    connect(chkGoalComment, &QCheckBox::toggled, this, &TGoalsPage::chkGoalCommentClick);
    layout->addSpacing(6);
    layout->addWidget(chkGoalComment);
    actNewGoal = new QAction(QStringLiteral("Season &Goal"), AForm);
    actNewGoal->setObjectName(QStringLiteral("actNewGoal"));
    connect(actNewGoal, &QAction::triggered, this, &TGoalsPage::actNewGoalExecute);
    // A new goal comes from the New command of the page (and File, Create New Item): the
    // navigator holds only the page's view choices.
    layout->addStretch(1);
    AForm->InstallPage(apGoal, grdGoal);
}

void TGoalsPage::FilterGoals(int ATag) {
    hv::DataSet *goals = dmHalvoran ? dmHalvoran->cdsGoals : nullptr;
    // Nothing happens until the goals table is open.
    if (!goals || !goals->Active())
        return;
    // When this is called from code rather than a click, the matching button is checked so the
    // panel shows the filter in force.
    if (grpGoals->checkedId() != ATag && grpGoals->button(ATag))
        grpGoals->button(ATag)->setChecked(true);
    const QString filter = GoalFilter(ATag);
    if (filter.isEmpty()) {
        goals->SetFiltered(false);
    } else {
        // Filtering is switched off before the filter text changes and on again after, so the new
        // condition is applied from scratch.
        goals->SetFiltered(false);
        goals->SetFilter(filter);
        goals->SetFiltered(true);
    }
    // Filtering regroups the rows, and ExpandGroups opens every group again.
    ExpandGroups();
}

void TGoalsPage::ExpandGroups() {
    // The view's cached rows are dropped first, so the expansion works on the rows now in the
    // dataset.
    vwGoal->Data().InvalidateData();
    vwGoal->ExpandAllGroups(true);
}

void TGoalsPage::chkGoalCommentClick(bool AChecked) {
    // Called from code as well as by the box. Setting the box here emits toggled again, and that
    // nested call finds the box already matching and goes straight to the preview.
    if (chkGoalComment->isChecked() != AChecked)
        chkGoalComment->setChecked(AChecked);
    vwGoal->Data().previewVisible = AChecked;
    vwGoal->Refresh();
}

void TGoalsPage::actNewGoalExecute() {
    // The hook may be unset; the groups are expanded only when it reports that a goal was made.
    if (TfrmMain::NewGoalHook() && TfrmMain::NewGoalHook()(Form))
        ExpandGroups();
}

void TGoalsPage::DblClick() {
    hv::DataSet *goals = dmHalvoran ? dmHalvoran->cdsGoals : nullptr;
    // A double click on an empty or closed table opens nothing.
    if (goals && goals->Active() && goals->RecordCount() > 0)
        Form->actOpenAnyExecute();
}

QString TGoalsPage::LayoutKey() const { return grdGoal->RegistryPath() + QStringLiteral("vwGoal\\Last Used"); }

void TGoalsPage::RestoreLayout() {
    // Only the filter and summary parts of the stored layout are read; groups are expanded only
    // when a layout was loaded.
    if (hv::LoadGridLayoutFromRegistry(vwGoal->Data(), LayoutKey(), hv::gloFilter | hv::gloSummaries))
        ExpandGroups();
}

void TGoalsPage::StoreLayout() {
    // Stores the same two parts under the same key that RestoreLayout reads.
    hv::SaveGridLayoutToRegistry(vwGoal->Data(), LayoutKey(), hv::gloFilter | hv::gloSummaries);
}
