// The training programmes page: one card per programme, filled from the window's programme
// cards each time they are refreshed, with four choices of what the cards show.
#include "mainwindow/Form_Main_SidePages.h"
#include "mainwindow/Form_Main.h"
#include "dialogs/HVUserGrid.h"
#include "foundation/HVGrid.h"
#include "foundation/HVPanels.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QButtonGroup>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The card's rows in the order of the window's programme cards: name, weeks, the twelve
// weeks' periods, the twelve weeks' targets, Monday to Sunday, identifier.
struct TRow { QString name, caption; };
// Built once, on the first call, and shared by every caller; the order of its 34 rows fixes the
// indices that ProgrammeViewRows picks and the positions that Refresh reads from each card.
const QList<TRow> &CardRows() {
    static const QList<TRow> rows = [] {
        QList<TRow> r;
        r << TRow{QStringLiteral("rowTitle"), QString()} << TRow{QStringLiteral("rowWeeks"), QStringLiteral("Weeks")};
        for (int w = 1; w <= 12; ++w)
            r << TRow{QStringLiteral("rowWeek%1").arg(w), QStringLiteral("Week %1").arg(w)};
        for (int w = 1; w <= 12; ++w)
            r << TRow{QStringLiteral("vwProgrammeRow%1").arg(w), QStringLiteral("Week %1").arg(w)};
        // Each pair gives the field's suffix and the column caption, so Monday becomes the field
        // "rowMonday" with the caption "Mon".
        const char *const days[7][2] = {{"Monday", "Mon"},   {"Tuesday", "Tue"}, {"Wednesday", "Wed"},
                                        {"Thursday", "Thu"}, {"Friday", "Fri"},  {"Saturday", "Sat"},
                                        {"Sunday", "Sun"}};
        for (const auto &d : days)
            r << TRow{QStringLiteral("row") + QString::fromLatin1(d[0]), QString::fromLatin1(d[1])};
        r << TRow{QStringLiteral("vwProgrammeRowID"), QStringLiteral("ID")};
        return r;
    }();
    return rows;
}

} // namespace

// Tag 0 gives indices 26 to 32, the seven day rows; tag 1 gives index 1, the weeks row; tag 2
// gives 14 to 25; tag 3 gives 2 to 13. Any other tag gives an empty list, so SetView then hides
// every column after the title.
QStringList ProgrammeViewRows(int ATag) {
    QStringList rows;
    const QList<TRow> &all = CardRows();
    switch (ATag) {
    case 0: for (int i = 26; i <= 32; ++i) rows << all.at(i).name; break;
    case 1: rows << all.at(1).name; break;
    case 2: for (int i = 14; i <= 25; ++i) rows << all.at(i).name; break;
    case 3: for (int i = 2; i <= 13; ++i) rows << all.at(i).name; break;
    default: break;
    }
    return rows;
}

TProgrammesPage::TProgrammesPage(TfrmMain *AForm) : QObject(AForm), Form(AForm) {
    setObjectName(QStringLiteral("ProgrammesPage"));
    // The athlete grid's exports; its rows are not stored.
    grdProgramme = new THVUserGrid(AForm);
    grdProgramme->setObjectName(QStringLiteral("grdProgramme"));
    grdProgramme->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Programme"));
    // The cards are not bound to a table of the diary: a table of their texts stands behind
    // them, living as long as the grid.
    FCards = new hv::DataSet(grdProgramme);
    // Every card row becomes a memo field in the same order, so a record's value list lines up
    // with CardRows position by position.
    for (const TRow &row : CardRows())
        FCards->AddField(row.name, hv::FieldType::Memo);
    FCards->CreateDataSet();
    FCards->SetLogChanges(false);

    vwProgramme = grdProgramme->AddCardView(QStringLiteral("vwProgramme"));
    hv::GridViewData &data = vwProgramme->Data();
    data.name = QStringLiteral("vwProgramme");
    // Each column takes its row's name as both column name and field name, which lets SetView and
    // SelectedIds find columns by row name.
    for (const TRow &row : CardRows())
        data.AddColumn(row.name, row.caption, row.name);
    // The title row is column 0, which is what SelectedName reads.
    vwProgramme->captionColumn = QStringLiteral("rowTitle");
    vwProgramme->OnDrawTitle = PaintCardTitle;
    vwProgramme->cardWidth = 220;
    // styleProgramme: every content cell in the content colours of the view's theme.
    data.OnGetContentStyle = [view = vwProgramme](int, const hv::GridColumn &, QColor &ABackground, QColor &AText) {
        ABackground = view->Style().cardBackground;
        AText = view->Style().text;
    };
    vwProgramme->SetDataSet(FCards);
    connect(vwProgramme, &hv::GridView::doubleClicked, AForm, [AForm] { AForm->actOpenAnyExecute(); });

    THVTaskBox *box = AForm->TaskBox(apProgramme);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    grpProgrammes = AddChoiceButtons(this, box, QStringLiteral("grpProgrammes"),
                                     {"radAllProgrammes", "radWeekendProgrammes", "radWeekdayProgrammes",
                                      "radProgrammesTitle"},
                                     {"&First weeks exercises", "&Number of weeks", "&Weekly target hours",
                                      "&Training periods"},
                                     0);
    // The clicked button's id goes straight to SetView as the view tag.
    connect(grpProgrammes, &QButtonGroup::idClicked, this, &TProgrammesPage::SetView);
    actNewProgramme = new QAction(QStringLiteral("&Training Programme"), AForm);
    actNewProgramme->setObjectName(QStringLiteral("actNewProgramme"));
    connect(actNewProgramme, &QAction::triggered, this, &TProgrammesPage::actNewProgrammeExecute);
    // A new programme comes from the New command of the page (and File, Create New Item):
    // the navigator holds only the page's view choices.
    layout->addStretch(1);
    // The list may be absent, and then no double-click handler is connected.
    if (AForm->lbxProgrammes)
        connect(AForm->lbxProgrammes, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *AItem) { lbxProgrammesDblClick(AItem->text()); });
    // The columns' visibility is set for the first view before the page is installed and the cards
    // are first loaded.
    SetView(0);
    AForm->InstallPage(apProgramme, grdProgramme);
    Refresh();
}

// Refresh rebuilds the whole table from the window's programme cards; the update bracket keeps the
// view from redrawing while the rows are replaced.
void TProgrammesPage::Refresh() {
    vwProgramme->BeginUpdate();
    FCards->EmptyDataSet();
    const int rows = int(CardRows().size());
    for (const QStringList &card : Form->ProgrammeCards()) {
        QVariantList values;
        for (int i = 0; i < rows; ++i)
            values << card.value(i);
        FCards->AppendRecord(values);
    }
    vwProgramme->Data().InvalidateData();
    vwProgramme->EndUpdate();
    vwProgramme->Refresh();
}

void TProgrammesPage::SetView(int ATag) {
    // The button is checked only when it exists and is not already checked, so a call from the
    // group's own click changes nothing there, and an unknown tag leaves the buttons as they are.
    if (grpProgrammes->checkedId() != ATag && grpProgrammes->button(ATag))
        grpProgrammes->button(ATag)->setChecked(true);
    vwProgramme->BeginUpdate();
    // Empty rows are kept only for the day and weeks views.
    vwProgramme->showEmptyRows = ATag == 0 || ATag == 1;
    const QStringList shown = ProgrammeViewRows(ATag);
    hv::GridViewData &data = vwProgramme->Data();
    // The loop starts at 1, so the title column stays visible whatever the tag.
    for (int i = 1; i < data.ColumnCount(); ++i)
        data.Column(i).visible = shown.contains(data.Column(i).name);
    vwProgramme->EndUpdate();
    vwProgramme->Refresh();
}

QStringList TProgrammesPage::SelectedIds() const {
    QStringList ids;
    // The ID column is found by name, and one ID is listed per selected data row, in the order
    // SelectedDataRows returns.
    const int id = vwProgramme->Data().ColumnIndex(QStringLiteral("vwProgrammeRowID"));
    for (int row : vwProgramme->SelectedDataRows())
        ids << vwProgramme->Data().CellTextOfDataRow(row, id);
    return ids;
}

QString TProgrammesPage::SelectedName() const {
    const std::vector<int> rows = vwProgramme->SelectedDataRows();
    // No name is returned unless exactly one card is selected.
    if (rows.size() != 1)
        return QString();
    return vwProgramme->Data().CellTextOfDataRow(rows.front(), 0);
}

int TProgrammesPage::SelectedCount() const { return int(vwProgramme->SelectedDataRows().size()); }

void TProgrammesPage::SelectAll() {
    auto *list = vwProgramme->ListWidget();
    // selectAll is called by name through Qt's meta-object system; focus moves to the list only
    // when it is visible and enabled.
    QMetaObject::invokeMethod(list, "selectAll");
    if (list->isVisible() && list->isEnabled())
        list->setFocus();
}

void TProgrammesPage::actNewProgrammeExecute() { Form->InvokeNewItem(2); }

void TProgrammesPage::lbxProgrammesDblClick(const QString &AName) {
    // The hook may be unset; the programmes are refreshed only when it exists and reports success
    // for this name.
    const auto &open = TfrmMain::Hooks().OpenProgramme;
    if (open && open(AName))
        Form->RefreshProgrammes();
}
