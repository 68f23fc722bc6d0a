// The log's commands of the main window: find and replace, the document exports by page
// with "Export in email", copying and moving a calendar day, and new exercises from the
// favourite templates.
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_FindReplace.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "planner/Frame_Planner.h"
#include "foundation/Form_Email.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Registry key whose subkey names dxmEntryListPopup lists as the favourite exercise templates.
const QString kEntryFavourites = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry");

// A menu holding one date picker (no today or clear buttons).
QMenu *DateMenu(QWidget *AOwner, const char *AName, const QString &ACaption, const char *APickerName,
                QCalendarWidget *&APicker) {
    // The menu belongs to AOwner and the picker to the menu, so both go when the owner goes. The
    // picker also reaches the caller through APicker, which is how BuildWindowCommands keeps
    // dxmCopyToDate and dxmMoveToDate.
    auto *menu = new QMenu(ACaption, AOwner);
    menu->setObjectName(QString::fromLatin1(AName));
    APicker = new QCalendarWidget(menu);
    APicker->setObjectName(QString::fromLatin1(APickerName));
    APicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    APicker->setFirstDayOfWeek(Qt::Monday);
    // A picker only: no typed date.
    APicker->setDateEditEnabled(false);
    // A QWidgetAction lets the whole calendar sit inside the popup instead of a text item.
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(APicker);
    menu->addAction(action);
    return menu;
}

// Everything the replace changes for its time, put back however it ends.
struct TReplaceState {
    // Captured when ReplaceFieldValue starts: the window whose progress bar and status text are
    // reset, the table, and its filter text, filtered flag and change-log flag from before the
    // replace.
    TfrmMain *form;
    THVDataSet *master;
    QString filter;
    bool filtered;
    bool logging;
    // Runs when ReplaceFieldValue's inner block ends, normally or by exception. Each step has its
    // own catch, so one failing step does not skip the rest and nothing escapes while an exception
    // unwinds.
    ~TReplaceState() {
        auto step = [](const std::function<void()> &AStep) {
            try {
                AStep();
            } catch (...) {
            }
        };
        // A row left in edit or insert is cancelled first, so no half-edited row remains when the
        // old filter returns.
        step([this] {
            if (master->State() == hv::DataSetState::Edit || master->State() == hv::DataSetState::Insert)
                master->Cancel();
        });
        step([this] {
            // Filtering is switched off before the old filter text goes back, then set to its
            // former state, mirroring how ReplaceFieldValue put its own filter on.
            master->SetFiltered(false);
            master->SetFilter(filter);
            master->SetFiltered(filtered);
        });
        step([this] { master->SetLogChanges(logging); });
        step([this] { master->EnableControls(); });
        step([this] {
            form->dxmStatusProgress->setValue(0);
            form->dxmStatusProgress->setVisible(false);
            form->StatusText(QString());
        });
        // The planner reloads on every exit, failure included, because posted rows may have
        // changed what it shows.
        step([] { RunHook(TfrmMain::Hooks().ReloadPlanner); });
        step([this] {
            // The summary chart refreshes only while the chart page is showing.
            if (form->ActivePage() == apChart)
                RunHook(TfrmMain::Hooks().RefreshSummaryChart);
        });
        // Pairs with setOverrideCursor in ReplaceFieldValue.
        QApplication::restoreOverrideCursor();
        form->repaint();
    }
};

} // namespace

void TLogPage::BuildWindowCommands() {
    // Each action is owned by Form. Only actions with a shortcut are added to Form with window
    // scope, so the key works anywhere in the main window.
    auto command = [this](const char *AName, const QString &ACaption, const QKeySequence &AKeys = {}) {
        auto *a = new QAction(ACaption, Form);
        a->setObjectName(QString::fromLatin1(AName));
        if (!AKeys.isEmpty()) {
            a->setShortcut(AKeys);
            a->setShortcutContext(Qt::WindowShortcut);
            Form->addAction(a);
        }
        return a;
    };
    // Find and Replace on the log's editing bar.
    dxmFind = command("dxmFind", QStringLiteral("&Find"), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(dxmFind, &QAction::triggered, this, &TLogPage::dxmFindClick);
    dxmReplace = command("dxmReplace", QStringLiteral("&Replace"), QKeySequence(QStringLiteral("Ctrl+H")));
    connect(dxmReplace, &QAction::triggered, this, &TLogPage::dxmReplaceClick);
    Form->barEditing->addSmallButton(dxmFind);
    Form->barEditing->addSmallButton(dxmReplace);

    // The document exports act by page.
    const struct {
        QAction *action;
        const char *caption;
        // The number ExportDocument receives: 0 Excel, 1 HTML, 2 Text, 3 XML, as its switch maps
        // them for pages without a hook.
        int kind;
    } exports[] = {{Form->actExportExcel, "Export to &Excel...", 0}, {Form->actExportHTML, "Export to &HTML...", 1},
                   {Form->actExportText, "Export to &Text...", 2},   {Form->actExportXML, "Export to &XML...", 3}};
    for (const auto &e : exports) {
        e.action->setText(QString::fromLatin1(e.caption));
        // Every earlier triggered connection of the shared action is dropped, so each export runs
        // only through ExportDocument and only once.
        disconnect(e.action, &QAction::triggered, nullptr, nullptr);
        connect(e.action, &QAction::triggered, this, [this, kind = e.kind] { ExportDocument(kind); });
    }
    actExportOutlook = command("actExportOutlook", QStringLiteral("Export to &Outlook..."));
    connect(actExportOutlook, &QAction::triggered, this, &TLogPage::actExportOutlookExecute);
    dxmExportEmail = command("dxmExportEmail", QStringLiteral("&Export in email"));
    // While checked, ExportDocument and actExportOutlookExecute mail the file they have just
    // produced.
    dxmExportEmail->setCheckable(true);
    // The buttons are placed only if the ribbon has a Home tab with an Export group; otherwise the
    // actions exist without buttons.
    if (hv::RibbonTab *home = Form->Ribbon()->tab(QStringLiteral("Home")))
        if (hv::RibbonGroup *group = home->group(QStringLiteral("Export"))) {
            group->addSmallButton(actExportOutlook);
            group->addSmallButton(dxmExportEmail);
        }

    // Copying and moving the calendar's selected day.
    dxmCopyTo = DateMenu(Form, "dxmCopyTo", QStringLiteral("&Copy To"), "dxmCopyToDate", dxmCopyToDate);
    dxmMoveTo = DateMenu(Form, "dxmMoveTo", QStringLiteral("&Move To"), "dxmMoveToDate", dxmMoveToDate);
    // Each entry holds the menu, its picker, and whether a click copies (true) or moves (false).
    for (const auto &entry : {std::tuple{dxmCopyTo, dxmCopyToDate, true}, std::tuple{dxmMoveTo, dxmMoveToDate, false}}) {
        // Named copies: lambdas may not capture structured bindings under every compiler.
        QMenu *menu = std::get<0>(entry);
        QCalendarWidget *picker = std::get<1>(entry);
        const bool copy = std::get<2>(entry);
        // On opening, the picker jumps to the planner's selected day, the day that will be copied
        // or moved. With no planner frame it keeps its last date.
        connect(menu, &QMenu::aboutToShow, this, [picker] {
            if (framePlanner)
                picker->setSelectedDate(DateTimeToQDateTime(framePlanner->SelectedDate()).date());
        });
        // A click closes the popup and sends the clicked day, at midnight, to CopyToDate.
        connect(picker, &QCalendarWidget::clicked, this, [this, menu, copy](QDate ADate) {
            menu->close();
            CopyToDate(QDateTimeToDateTime(QDateTime(ADate, QTime(0, 0))), copy);
        });
        // InstantPopup opens the menu on any press of the button.
        QToolButton *button = Form->grpPlannerView->addLargeButton(menu->menuAction());
        button->setPopupMode(QToolButton::InstantPopup);
    }

    // "New" > "Exercises": the favourite exercise templates.
    dxmEntryList = new QMenu(QStringLiteral("Exercises"), Form);
    dxmEntryList->setObjectName(QStringLiteral("dxmEntryList"));
    connect(dxmEntryList, &QMenu::aboutToShow, this, &TLogPage::dxmEntryListPopup);
    auto *newMenu = new QMenu(Form);
    newMenu->setObjectName(QStringLiteral("popNew"));
    newMenu->addMenu(dxmEntryList);
    Form->actNewAny->setMenu(newMenu);

    // The planner-only commands follow page changes; the call after sets them for the starting
    // page.
    connect(Form->pnlMain, &QStackedWidget::currentChanged, this, [this] { UpdateWindowCommands(); });
    UpdateWindowCommands();
}

// Outlook export is enabled only on the planner page and only when its hook is set; Copy To and
// Move To are hidden on every other page.
void TLogPage::UpdateWindowCommands() {
    const bool planner = Form->pnlMain->currentIndex() == int(apPlanner);
    actExportOutlook->setEnabled(planner && TfrmMain::Hooks().ExportOutlook != nullptr);
    dxmCopyTo->menuAction()->setVisible(planner);
    dxmMoveTo->menuAction()->setVisible(planner);
}

// ---- find and replace ---------------------------------------------------------------------------

void TLogPage::dxmFindClick() { SearchComments(ShowFind()); }

void TLogPage::dxmReplaceClick() {
    QString find, replace;
    // ShowReplace returns which field to search as 1 to 4; any other value does nothing.
    const int lookIn = ShowReplace(find, replace);
    if (lookIn >= 1 && lookIn <= 4)
        ReplaceFieldValue(lookIn, find, replace);
}

void TLogPage::ReplaceFieldValue(int ALookIn, const QString &AFind, const QString &AReplace) {
    // ALookIn 1 to 4 picks Group, Sport, Event or Person; for example, 3 reads fields[2], Event.
    static const char *const fields[4] = {"Group", "Sport", "Event", "Person"};
    if (ALookIn < 1 || ALookIn > 4)
        return;
    const QString field = QString::fromLatin1(fields[ALookIn - 1]);
    THVDataSet *master = Form->Tables()->cdsMaster;
    int count = 0;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        master->DisableControls();
        // Built after the cursor change and DisableControls so its destructor undoes both. It
        // records the filter and logging state before they are changed below.
        TReplaceState restore{Form, master, master->Filter(), master->Filtered(), master->LogChanges()};
        master->SetFiltered(false);
        // The rows to edit are those the filter built by ExactFilter from the field and AFind lets
        // through.
        master->SetFilter(ExactFilter(field, AFind));
        master->SetFiltered(true);
        // The change log stays on, so Undo reverts the replace and a failure rolls it back.
        master->SetLogChanges(true);
        // The save point taken before any edit is what the catch rolls back to.
        const int savePoint = master->SavePoint();
        Form->StatusText(Format(QStringLiteral("Replacing %s with %s.  Please wait..."), {AFind, AReplace}));
        QProgressBar *progress = Form->dxmStatusProgress;
        progress->setValue(0);
        // At least 1, so a filter matching nothing still gives the bar a valid range.
        progress->setMaximum(std::max(1, master->RecordCount()));
        progress->setVisible(true);
        Form->repaint();
        // Bookmarks are taken before any edit, since a posted row can leave the filter and shift
        // positions under a loop by index.
        QList<hv::Bookmark> rows;
        for (int i = 0; i < master->RecordCount(); ++i)
            rows << master->BookmarkAt(i);
        hv::Field *value = master->FieldByName(field);
        try {
            for (int i = int(rows.size()) - 1; i >= 0; --i) {
                master->GotoBookmark(rows.at(i));
                master->Edit();
                value->SetAsString(AReplace);
                master->Post();
                // count is the number of rows posted, reported at the end.
                progress->setValue(++count);
                // The status bar repaints and pending events run every 25 rows; after 60 rows that
                // has happened twice.
                if (count % 25 == 0) {
                    Form->stbMain->repaint();
                    // Paints and timers only: no command reaches the table meanwhile.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }
            }
        } catch (...) {
            // A row still in edit is cancelled, the save point discards every post made so far,
            // and the error goes on to the caller once TReplaceState has restored the rest.
            if (master->State() == hv::DataSetState::Edit)
                master->Cancel();
            master->SetSavePoint(savePoint);
            throw;
        }
    }
    // The number shown counts changed rows, not text occurrences within them.
    MessageDlg(Format(QStringLiteral("Replaced %d occurrences."), {count}), mtInformation, mbOK);
}

// ---- exports and mail -----------------------------------------------------------------------------

void TLogPage::ExportDocument(int AKind) {
    const THVActivePage page = Form->ActivePage();
    // Planner, programme, athletes and goal pages export through a hook registered for that page;
    // every other page uses the window's own export commands.
    if (page == apPlanner || page == apProgramme || page == apUser || page == apGoal) {
        // The page's own grid or calendar.
        const auto exporter = TfrmMain::Hooks().ExportDocument.value(int(page));
        // With no hook for the page nothing is exported, and nothing is mailed.
        if (!exporter)
            return;
        exporter(AKind);
    } else {
        switch (AKind) {
        case 0: Form->actExportExcelExecute(); break;
        case 1: Form->actExportHTMLExecute(); break;
        case 2: Form->actExportTextExecute(); break;
        // default covers 3 and any other kind, so those export XML.
        default: Form->actExportXMLExecute(); break;
        }
    }
    if (dxmExportEmail->isChecked())
        EmailLastExport(QString());
}

// Without an Outlook hook nothing is exported or mailed.
void TLogPage::actExportOutlookExecute() {
    if (!TfrmMain::Hooks().ExportOutlook)
        return;
    TfrmMain::Hooks().ExportOutlook();
    if (dxmExportEmail->isChecked())
        EmailLastExport(QString());
}

void TLogPage::EmailLastExport(const QString &ARecipient) {
    const THVActivePage page = Form->ActivePage();
    QString subject, file;
    switch (page) {
    // The planner's subject names the month and year of its start date, and the attachment is the
    // frame's last export. With no planner frame nothing is sent.
    case apPlanner:
        if (!framePlanner)
            return;
        subject = QStringLiteral("Halvoran Training Plan for ") +
                  FormatDateTime(QStringLiteral("mmmm yyyy"), framePlanner->StartDate());
        file = framePlanner->LastExportFileName();
        break;
    case apLog: subject = QStringLiteral("Halvoran Log"); break;
    case apChart: subject = QStringLiteral("Halvoran Chart"); break;
    case apUser: subject = QStringLiteral("Halvoran Athletes"); break;
    case apHeart: subject = QStringLiteral("Halvoran Heart Zone"); break;
    case apProgramme: subject = QStringLiteral("Halvoran Training Programme"); break;
    // Pages not listed here send nothing.
    default: return;
    }
    // A LastExportFile hook for the page, when set, decides the attachment, overriding the planner
    // frame's file as well.
    if (const auto last = TfrmMain::Hooks().LastExportFile.value(int(page)))
        file = last();
    // Both callers shown pass an empty recipient; the body is empty too.
    SendEmail(MailServerHost(), ARecipient, subject, QString(), {file});
}

// ---- the calendar's day, new exercises ----------------------------------------------------------------

void TLogPage::CopyToDate(TDateTime ADate, bool ACopy) {
    // Nothing happens without a planner frame or when the chosen day is the selected day. DateOf
    // drops the time, so any time on the same day compares equal.
    if (!framePlanner || DateOf(ADate) == DateOf(framePlanner->SelectedDate()))
        return;
    // All of the selected day's exercises go to ADate, copied or moved by ACopy, and the frame
    // reloads to show the result.
    framePlanner->MoveExercises(ACopy ? dmtCopy : dmtMove, dmpDay, framePlanner->SelectedDate(), ADate, QString());
    framePlanner->ReloadData();
}

void TLogPage::dxmEntryListPopup() {
    // Cleared first so each opening lists the current key names without repeats.
    dxmEntryList->clear();
    for (const QString &name : RegGetKeyNames(kEntryFavourites))
        dxmEntryList->addAction(name, this, [this, name] { NewFromFavourite(name); });
}

void TLogPage::NewFromFavourite(const QString &AName) {
    // The maintenance form is created for Form and opened on a new entry from the named template.
    TfrmHVMaintenance *editor = CreateMaintenanceForm(Form);
    editor->NewEntry(AName);
}
