// The log page: display and footer texts, zone columns, band presets, hide future items,
// the comment search, recently used filters, check items and the window's log steps.
#include "LogFixture.h"

#include "platform/ui/Ribbon.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

using namespace logtest;

namespace {

using LogPage_ = LogWindow;

} // namespace

TEST(LogTexts, CodesAndDurations) {
    struct Case { int code; const char *intensity; const char *morale; };
    // Codes outside the tables, here 0, 11 and -1, give empty text; 6 and 10 have an intensity but
    // no morale.
    for (Case c : {Case{0, "", ""}, Case{1, "7 - High", "Excellent"}, Case{3, "5 - Medium", "OK"},
                   Case{4, "4 - Medium Low", "Fair"}, Case{5, "3 - Low", "Poor"}, Case{6, "10 - Maximal", ""},
                   Case{10, "1 - Extremely Low", ""}, Case{11, "", ""}, Case{-1, "", ""}}) {
        EXPECT_EQ(IntensityText(c.code), c.intensity) << c.code;
        EXPECT_EQ(MoraleText(c.code), c.morale) << c.code;
    }
    struct Duration { double days; const char *text; };
    // Durations come in days and the hours do not wrap at 24: 30 h 5 min 7 s is 108307 s, 1.2535
    // days, shown as "30:05:07"; 5/1440 of a day is five minutes.
    for (Duration d : {Duration{(30 * 3600 + 5 * 60 + 7) / 86400.0, "30:05:07"}, Duration{5 / 1440.0, "00:05:00"},
                       Duration{0, "00:00:00"}, Duration{(123 * 3600.0 + 59 * 60 + 59) / 86400.0, "123:59:59"}})
        EXPECT_EQ(DurationFooterText(d.days), d.text) << d.days;
}

TEST(LogTexts, BandPresets) {
    struct Case { int preset; QList<int> bands; };
    // Each preset maps to the list of band ids it shows, always starting with band 0.
    for (const Case &c : {Case{1, {0, 1, 10}}, Case{2, {0, 5}}, Case{3, {0, 6}}, Case{4, {0, 4}}, Case{5, {0, 2}},
                          Case{6, {0, 8}}, Case{7, {0, 9}}, Case{8, {0, 11}}, Case{9, {0, 7, 12}},
                          Case{12, {0, 3, 13}}})
        EXPECT_EQ(BandPresetBands(c.preset), c.bands) << c.preset;
}

TEST_F(LogPage_, DisplayTextsByTable) {
    Create();
    const qint64 run = AddExercise(At(2015, 4, 10), "Run", 1, 10);
    // Kayak's distance is shown below with no unit, and Swim's in metres.
    const qint64 unknown = AddExercise(At(2015, 4, 11), "Kayak", 1, 10);
    const qint64 swim = AddExercise(At(2015, 4, 12), "Swim", 0.5, 1500.5);
    Tables().cdsMaster->Locate("Key", run);
    Tables().cdsMaster->Edit();
    Tables().dsPomvexAverage->SetAsFloat(12.5);
    Tables().cdsMasterIntensity->SetAsInteger(3);
    Tables().cdsMasterMorale->SetAsInteger(4);
    Tables().cdsMaster->Post();
    // The unknown exercise gets 0 and then 11 in both fields, so it ends with 11, a code with
    // empty text in both tables; the string is not used.
    for (auto [code, field] : {std::pair{0, "Intensity"}, std::pair{11, "Morale"}}) {
        Tables().cdsMaster->Locate("Key", unknown);
        Tables().cdsMaster->Edit();
        Tables().cdsMaster->FieldByName("Intensity")->SetAsInteger(code);
        Tables().cdsMaster->FieldByName("Morale")->SetAsInteger(code);
        Tables().cdsMaster->Post();
        Q_UNUSED(field);
    }
    Show();
    struct Case { qint64 key; const char *column; const char *text; };
    for (Case c : {Case{run, "vwMasterDistance", "10 km"}, Case{unknown, "vwMasterDistance", "10"},
                   Case{swim, "vwMasterDistance", "1500.5 m"}, Case{run, "vwMasterAverage", "12.5 km/h"},
                   Case{run, "vwMasterIntensity", "5 - Medium"}, Case{unknown, "vwMasterIntensity", ""},
                   Case{run, "vwMasterMorale", "Fair"}, Case{unknown, "vwMasterMorale", ""},
                   Case{swim, "vwMasterIntensity", ""}, Case{run, "vwMasterDate", "10/04/2015"},
                   Case{run, "vwMasterTime", "10:00:00"}, Case{run, "vwMasterDuration", "01:00:00"}})
        EXPECT_EQ(Cell(c.key, c.column), c.text) << c.column << " of " << c.key;
    // A renamed unit shows at once.
    dm->cdsSport->Locate("Sport", "Run");
    dm->cdsSport->Edit();
    dm->cdsSport->FieldByName("Unit")->SetAsString("mi");
    dm->cdsSport->Post();
    EXPECT_EQ(Cell(run, "vwMasterDistance"), "10 mi");
}

TEST_F(LogPage_, FootersRewriteDurationsAndTheSetsTime) {
    Create();
    // The hours are 20 + 5/60 + 7/3600; with the second exercise's 10 the footer is 30:05:07, and
    // the distances 10.123 + 10 give 20.12.
    AddExercise(At(2015, 4, 10), "Run", 20 + 5 / 60.0 + 7 / 3600.0, 10.123);
    AddExercise(At(2015, 4, 11), "Run", 10, 10);
    Show();
    hv::GridViewData &d = Page().vwMaster->Data();
    const int duration = d.ColumnIndex("vwMasterDuration");
    EXPECT_EQ(d.SummaryText(duration, true, nullptr), "30:05:07");
    EXPECT_EQ(d.SummaryText(d.ColumnIndex("vwMasterDate"), true, nullptr), "2 Items");
    // Without a format of its own a footer shows the value as the field's cells do.
    EXPECT_EQ(d.SummaryText(d.ColumnIndex("vwMasterDistance"), true, nullptr), "20.12");
    // A count on the duration stays as the grid gives it.
    Column("vwMasterDuration").footerKind = hv::SummaryKind::Count;
    d.Rebuild();
    EXPECT_EQ(d.SummaryText(duration, true, nullptr), "2");
    // Group footers too.
    Column("vwMasterDuration").groupKind = hv::SummaryKind::Max;
    // Both exercises are Run, so there is one group, and its maximum is the longer one, 20:05:07.
    d.GroupBy(d.ColumnIndex("vwMasterSport"));
    d.Rebuild();
    ASSERT_EQ(d.GroupCount(), 1);
    EXPECT_EQ(d.SummaryText(duration, false, &d.Group(0)), "20:05:07");

    // The sets' Time: a prefix for the kind, hours past 24 kept.
    hv::GridViewData &sets = Page().vwMaster->DetailData();
    const hv::GridColumn &time = *sets.ColumnByName("vwDetailtime");
    struct Case { hv::SummaryKind kind; const char *text; };
    for (Case c : {Case{hv::SummaryKind::Sum, "25:00:00"}, Case{hv::SummaryKind::Min, "MIN=25:00:00"},
                   Case{hv::SummaryKind::Max, "MAX=25:00:00"}, Case{hv::SummaryKind::Average, "AVG=25:00:00"},
                   Case{hv::SummaryKind::Count, "3"}}) {
        // The text starts as "3", the grid's own count, which the Count case must leave as it is;
        // 25/24 of a day is 25 hours.
        QString text = "3";
        sets.OnGetSummaryText(time, c.kind, 25 / 24.0, nullptr, text);
        EXPECT_EQ(text, c.text);
    }
    // A zero pace shown as a date loses the date.
    QString pace = "MIN=30/12/1899";
    // The kind's prefix stays and the date part gives way to the time.
    d.OnGetSummaryText(Column("vwMasterPace"), hv::SummaryKind::Min, 0.0, nullptr, pace);
    EXPECT_EQ(pace, "MIN=00:00:00");
}

TEST_F(LogPage_, ZoneColumnsAsTimesAndBackToPercentages) {
    Create();
    const qint64 key = AddExercise(At(2015, 4, 10), "Run", 2, 10);
    Tables().cdsMaster->Locate("Key", key);
    Tables().cdsMaster->Edit();
    // Over a two-hour exercise, 25 percent in zone 1 is 30 minutes and 50 percent in zone is one
    // hour, the times expected below.
    Tables().cdsMasterHZone1->SetAsFloat(25);
    Tables().dsPomvexHeartInZone->SetAsFloat(50);
    Tables().cdsMaster->Post();
    Show();
    EXPECT_EQ(Cell(key, "vwMasterHZone1"), "25.0%");
    Page().radTrainingZone->actions().at(1)->trigger();   // "Time in Zones"
    EXPECT_TRUE(Options.LogHeartTrainingZoneTime);
    EXPECT_EQ(Column("vwMasterHZone1").fieldName, "HZ1Time");
    EXPECT_EQ(Cell(key, "vwMasterHZone1"), "00:30:00");
    EXPECT_EQ(Cell(key, "vwMasterHZone2"), "00:00:00");   // the null text
    EXPECT_EQ(Column("vwMasterPZone7").footerKind, hv::SummaryKind::Sum);
    hv::GridViewData &d = Page().vwMaster->Data();
    EXPECT_EQ(d.SummaryText(d.ColumnIndex("vwMasterHZone1"), true, nullptr), "00:30:00");
    // The footer is the program's own while times are shown: no menu.
    EXPECT_TRUE(Page().FooterMenu(&Column("vwMasterHZone1"), false, QPoint()));
    EXPECT_FALSE(Page().FooterMenu(&Column("vwMasterHeartInZone"), false, QPoint()));
    EXPECT_TRUE(Page().FooterMenu(&Column("vwMasterDuration"), false, QPoint()));

    Page().radTrainingZone->actions().at(0)->trigger();   // "Percentage in Zones"
    EXPECT_FALSE(Options.LogHeartTrainingZoneTime);
    EXPECT_EQ(Column("vwMasterHZone1").fieldName, "HZone1");
    EXPECT_EQ(Column("vwMasterHZone1").displayFormat, "0.0%");
    EXPECT_EQ(Column("vwMasterHZone1").footerKind, hv::SummaryKind::Sum);
    EXPECT_EQ(Cell(key, "vwMasterHZone1"), "25.0%");
    EXPECT_FALSE(Page().FooterMenu(&Column("vwMasterHZone1"), false, QPoint()));

    Page().radExerciseZone->actions().at(1)->trigger();   // "Time in Zone"
    EXPECT_EQ(Cell(key, "vwMasterHeartInZone"), "01:00:00");
    EXPECT_TRUE(Page().FooterMenu(&Column("vwMasterHeartInZone"), false, QPoint()));
}

TEST_F(LogPage_, ZoneTimesAtFirstShowFollowTheOptions) {
    // The option is in the registry before the first Show, so the columns start as times and the
    // radio items match.
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "LogHeartTrainingZoneTime", true);
    Show();
    EXPECT_EQ(Column("vwMasterHZone3").fieldName, "HZ3Time");
    EXPECT_EQ(Column("vwMasterHeartInZone").fieldName, "HeartInZone");
    EXPECT_TRUE(Page().radTrainingZone->actions().at(1)->isChecked());
    EXPECT_TRUE(Page().radExerciseZone->actions().at(0)->isChecked());
}

TEST_F(LogPage_, BandPresetsShowTheirBandsAndKeepTheCheckItems) {
    Show();
    // Grid lines are turned on first so each preset can be seen to keep them and the footer.
    Page().actGridLines->trigger();   // lines on
    hv::GridViewData &d = Page().vwMaster->Data();
    for (int preset : {1, 9, 12}) {
        Page().grpPresets->button(preset)->click();
        QList<int> shown;
        for (const hv::GridBand &b : d.bands())
            if (b.visible)
                shown << b.id;
        EXPECT_EQ(shown, BandPresetBands(preset)) << preset;
        EXPECT_EQ(d.gridLines, hv::GridLines::Both);
        EXPECT_TRUE(d.footerVisible);
    }
}

TEST_F(LogPage_, HideFutureFromEitherBoxInEveryDateOrder) {
    for (const char *pattern : {"dd/MM/yyyy", "d.M.yyyy", "yyyy-MM-dd", "M/d/yyyy"}) {
        hv::FormatSettings fs = hv::FormatSettings::english();
        fs.shortDatePattern = pattern;
        // The separator is picked from the pattern: a dot if it has one, else a dash, else a
        // slash.
        fs.dateSeparator = QString(pattern).contains('.') ? '.' : QString(pattern).contains('-') ? '-' : '/';
        hv::setFormatSettings(fs);
        Create();
        // Each round creates a new window, and the rows saved by the one before are removed first.
        Tables().cdsMaster->EmptyDataSet();   // the last round's window saved its rows
        AddExercise(At(2015, 4, 15, 23, 30), "Run", 1, 5);   // today
        AddExercise(At(2015, 4, 16, 6, 0), "Run", 1, 5);     // tomorrow
        AddExercise(At(2016, 1, 2, 6, 0), "Run", 1, 5);      // next year
        Show();
        // The chart page's box, as the chart page adds it.
        QCheckBox chart;
        // This box is wired as the chart page wires its own: HideFutureBoxes sets it with signals
        // blocked, so setting it does not call back, and its clicks call SetHideFuture.
        TfrmMain::Hooks().HideFutureBoxes << [&chart](bool AOn) {
            const QSignalBlocker block(&chart);
            chart.setChecked(AOn);
        };
        QObject::connect(&chart, &QCheckBox::clicked, [](bool AOn) { RunHook(TfrmMain::Hooks().SetHideFuture, AOn); });
        int charts = 0;
        // Counts the summary chart refreshes asked for when the filter changes.
        TfrmMain::Hooks().RefreshSummaryChart = [&charts] { ++charts; };

        chart.click();
        EXPECT_TRUE(Page().chkLogHideFuture->isChecked()) << pattern;
        EXPECT_TRUE(TfrmMain::Hooks().LogHideFuture());
        // Only the exercise dated today is left; the failure message adds the filter text for the
        // date pattern of this round.
        EXPECT_EQ(Tables().cdsMaster->RecordCount(), 1) << pattern << " " << Tables().cdsMaster->Filter().toStdString();
        EXPECT_EQ(Page().vwMaster->Data().RowCount(), 1) << pattern;
        EXPECT_EQ(charts, 1);
        // No busy cursor may be left over once the filter is applied.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        Page().chkLogHideFuture->click();
        EXPECT_FALSE(chart.isChecked());
        EXPECT_EQ(Page().vwMaster->Data().RowCount(), 3);
        form.reset();
        // The box is a local that goes at the end of the round, so its entry is taken out before
        // the next round adds another.
        TfrmMain::Hooks().HideFutureBoxes.removeLast();
    }
}

TEST_F(LogPage_, CommentSearchShowsTheLogAndIgnoresThePrompt) {
    Create(apHelp);
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "Hill repeats\nsix times");
    AddExercise(At(2015, 4, 11), "Run", 1, 10, "Ann", "Easy run");
    Show();
    ASSERT_EQ(form->ActivePage(), apHelp);
    // The prompt text and an empty search both leave the log unfiltered and the help page in
    // front.
    Page().SearchComments("Search Exercises");
    Page().SearchComments("");
    EXPECT_TRUE(Page().vwMaster->Data().Filter().isEmpty());
    EXPECT_EQ(form->ActivePage(), apHelp);

    Page().SearchComments("hill");
    EXPECT_EQ(form->ActivePage(), apLog);
    EXPECT_EQ(Page().vwMaster->Data().RowCount(), 1);
    EXPECT_EQ(Page().vwMaster->Data().CellText(0, Page().vwMaster->Data().ColumnIndex("vwMasterComment")),
              "Hill repeats\nsix times");
    // The filter box's customise button is hidden while the comments are searched.
    EXPECT_TRUE(Page().vwMaster->FilterCustomizeButton()->isHidden());
    // Resetting the filter list clears the search and the recent filters, and the customise button
    // comes back.
    Page().dxmLogResetFilterList->trigger();
    EXPECT_EQ(Page().vwMaster->Data().RowCount(), 2);
    EXPECT_TRUE(Page().vwMaster->Data().mruFilters().empty());
    EXPECT_FALSE(Page().vwMaster->FilterCustomizeButton()->isHidden());
}

TEST_F(LogPage_, SearchBoxPromptAndEnter) {
    Create();
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "Hill repeats");
    AddExercise(At(2015, 4, 11), "Run", 1, 10, "Ann", "Easy run");
    Show();
    QLineEdit *box = form->edtLogSearch;
    EXPECT_EQ(box->text(), "Search Exercises");
    // Taking the focus clears the prompt so the user types into an empty box.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    EXPECT_EQ(box->text(), "");
    box->setText("easy");
    emit box->returnPressed();
    EXPECT_EQ(Page().vwMaster->Data().RowCount(), 1);
    QFocusEvent out(QEvent::FocusOut);
    const QColor prompt(Qt::gray);
    // Left after a search, the box names what the log is filtered by, in the text's colour.
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(box->text(), "easy");
    EXPECT_NE(box->palette().color(QPalette::Text), prompt);
    // Typed but not searched: the prompt comes back whatever was typed.
    QApplication::sendEvent(box, &in);
    EXPECT_EQ(box->text(), "");
    box->setText("hill");
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(box->text(), "easy");
    // Once no search filters the log, the box shows the prompt again, however the filter went.
    Page().dxmLogResetFilterList->trigger();
    EXPECT_EQ(box->text(), "Search Exercises");
    EXPECT_EQ(box->palette().color(QPalette::Text), prompt);
    Page().SearchComments("hill");
    EXPECT_EQ(box->text(), "hill");
    form->actListUpdate();
    form->actFilterActive->trigger();
    EXPECT_EQ(box->text(), "Search Exercises") << "toggled off";
    form->actFilterActive->trigger();
    EXPECT_EQ(box->text(), "hill") << "toggled on";
    // actFilter clears the filter here, so both rows come back and the prompt returns.
    form->actFilter->trigger();
    EXPECT_EQ(Page().vwMaster->Data().RowCount(), 2);
    EXPECT_EQ(box->text(), "Search Exercises");
    // Enter on the prompt searches nothing.
    emit box->returnPressed();
    EXPECT_TRUE(Page().vwMaster->Data().Filter().isEmpty());
}

TEST_F(LogPage_, TheWindowGoesWhileTheSearchBoxHasTheFocus) {
    Create();
    Show();
    QLineEdit *box = form->edtLogSearch;
    // The window is made active and the box given the focus so that destroying the window takes
    // the focus from it.
    QApplication::setActiveWindow(form.get());
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "");
    box->setText("easy");
    // The box loses the focus while the window is taken apart; the page must not reach into
    // the window then.
    const QPointer<QLineEdit> watched(box);
    form.reset();
    frmMain = nullptr;
    // QPointer turns null when the box is deleted, so reaching this line means the window went
    // without the page touching it.
    EXPECT_TRUE(watched.isNull());
}

TEST_F(LogPage_, DeletingRecentFiltersAsksAndClosesAtTheLastButOne) {
    Create();
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "Hill repeats");
    Show();
    hv::GridViewData &d = Page().vwMaster->Data();
    // Three searches leave three entries in the recent-filters list.
    for (const char *text : {"a", "b", "c"})
        Page().SearchComments(text);
    ASSERT_EQ(d.mruFilters().size(), 3u);
    Options.ConfirmDelete = true;
    // Two yes answers are queued, one for each delete confirmation.
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answer(mrYes);
    bool openAfterFirst = false, closedAfterSecond = false;
    // The timer fires inside the popup's event loop opened by click(); the first delete leaves two
    // entries and the menu open, the second leaves one and the menu closed.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        auto del = [menu] {
            menu->setActiveAction(menu->actions().value(0));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        };
        del();
        openAfterFirst = menu->isVisible();
        del();
        closedAfterSecond = !menu->isVisible();
        menu->close();
    });
    static_cast<QToolButton *>(Page().vwMaster->FilterMRUButton())->click();
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(closedAfterSecond);
    EXPECT_EQ(d.mruFilters().size(), 1u);
    EXPECT_EQ(hvtest::dialogs().texts(), (QStringList{"Delete now?", "Delete now?"}));

    // Declined: the entry stays.
    hvtest::dialogs().answer(mrNo);
    // With the answer no, the delete is refused and OnDeleteMRUFilter returns false.
    EXPECT_FALSE(Page().vwMaster->OnDeleteMRUFilter(0));
}

TEST_F(LogPage_, RelativeDateFilterOfTheDateColumn) {
    Create();
    AddExercise(At(2015, 4, 14), "Run", 1, 10);
    AddExercise(At(2015, 4, 15), "Run", 1, 10);
    AddExercise(At(2015, 4, 16), "Run", 1, 10);
    AddExercise(At(2015, 3, 1), "Run", 1, 10);
    Show();
    hv::GridViewData &d = Page().vwMaster->Data();
    hv::GridColumn &date = Column("vwMasterDate");
    // The date column offers relative entries; other columns, such as sport, offer none.
    const QStringList entries = d.OnGetFilterValues(date);
    EXPECT_EQ(entries, (QStringList{"Yesterday", "Today", "Tomorrow", "Last Week", "Last Month", "Last Year",
                                    "This Week", "This Month", "This Year", "Next Week", "Next Month", "Next Year"}));
    EXPECT_TRUE(d.OnGetFilterValues(Column("vwMasterSport")).isEmpty());
    struct Case { const char *entry; int rows; };
    // With today the 15th of April, yesterday and tomorrow match one row each, this week the 14th
    // to the 16th, last month the 1st of March, and this year all four.
    for (Case c : {Case{"Yesterday", 1}, Case{"Tomorrow", 1}, Case{"This Week", 3}, Case{"Last Month", 1},
                   Case{"This Year", 4}, Case{"Next Year", 0}}) {
        ASSERT_TRUE(d.OnFilterValueChosen(date, c.entry));
        d.Rebuild();
        EXPECT_EQ(d.RowCount(), c.rows) << c.entry;
        // A new choice replaces the date column's condition rather than adding another.
        ASSERT_EQ(d.Filter().conditions.size(), 1u);  // replaces the column's condition
    }
}

TEST_F(LogPage_, CheckItemsFollowTheViewAndColourRows) {
    AddAthlete("Ann");
    Create();
    AddExercise(At(2015, 4, 10), "Run", 1, 10);
    Show();
    hv::GridViewData &d = Page().vwMaster->Data();
    // As designed at first start.
    EXPECT_TRUE(Page().actAutoWidth->isChecked());
    EXPECT_TRUE(Page().actTotalSummaries->isChecked());
    EXPECT_TRUE(Page().actGroupSummaries->isChecked());
    EXPECT_FALSE(Page().actGridLines->isChecked());
    EXPECT_TRUE(Page().actShowComments->isChecked());
    EXPECT_TRUE(Page().actShowSets->isChecked());
    EXPECT_TRUE(Page().vwMaster->DetailVisible());

    Page().actShowSets->trigger();
    EXPECT_FALSE(Page().Grid->WithDetails);
    EXPECT_FALSE(Page().vwMaster->DetailVisible());
    Page().actTotalSummaries->trigger();
    EXPECT_FALSE(d.footerVisible);
    // previewVisible is changed on the data directly, and SyncGridCommands brings the check items
    // into line with it.
    d.previewVisible = false;
    Page().SyncGridCommands();
    EXPECT_FALSE(Page().actShowComments->isChecked());
    EXPECT_FALSE(Page().actTotalSummaries->isChecked());

    // Colour by sport: the sport's colour ($00BBGGRR) behind the row.
    Page().grpColourBy->actions().at(1)->trigger();
    EXPECT_EQ(Page().Grid->GridColour(), gcSport);
    QColor background, text;
    d.OnGetContentStyle(0, Column("vwMasterDate"), background, text);
    EXPECT_EQ(background, QColor(255, 0, 0));
    Page().grpColourBy->actions().at(0)->trigger();
    QColor none;
    d.OnGetContentStyle(0, Column("vwMasterDate"), none, text);
    // With no colouring the background stays an invalid colour, so none is painted.
    EXPECT_FALSE(none.isValid());
}

TEST_F(LogPage_, LayoutsAndCheckItemsComeBackNextTime) {
    Show();
    Page().actGridLines->trigger();
    Page().grpColourBy->actions().at(2)->trigger();
    Page().vwMaster->DetailData().ColumnByName("vwDetailtime")->footerKind = hv::SummaryKind::Max;
    // FormClose writes the layouts and check items to the registry, and the next Show reads them
    // back.
    form->FormClose();
    form.reset();
    EXPECT_TRUE(RegKeyExists("\\Software\\Halvoran\\RV3\\GridvwDetail\\Last Used"));
    Show();
    EXPECT_TRUE(Page().actGridLines->isChecked());
    EXPECT_TRUE(Page().grpColourBy->actions().at(2)->isChecked());
    EXPECT_EQ(Page().vwMaster->DetailData().ColumnByName("vwDetailtime")->footerKind, hv::SummaryKind::Max);
}

TEST_F(LogPage_, WindowStepsSelectionDoubleClickAndCaptions) {
    Create();
    const qint64 a = AddExercise(At(2015, 4, 10), "Run", 1, 10);
    const qint64 b = AddExercise(At(2015, 4, 11), "Run", 1, 10);
    Show();
    EXPECT_EQ(form->Page(apLog), Page().Grid);
    EXPECT_EQ(form->Grid(), Page().Grid);   // the base window's export grid
    TfrmMain::Hooks().SelectAllLog();
    EXPECT_EQ(TfrmMain::SelectedCountHook()(form.get(), apLog), 2);
    EXPECT_EQ(TfrmMain::SelectedCountHook()(form.get(), apUser), 1);
    QList<qlonglong> keys = TfrmMain::Hooks().SelectedLogKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<qlonglong>{a, b}));
    form->actListUpdate();
    EXPECT_FALSE(form->actOpen->isEnabled());

    emit Page().vwMaster->doubleClicked(0);
    // A double-click on a row opens the recording editor once.
    EXPECT_EQ(TRecordingEditor::calls(), QStringList{"open"});

    Options.CustomNumberLabel = "Cadence Drills";
    Options.HRZone1Name = "Max";
    TfrmMain::Hooks().UpdateCustomFields();
    // The custom field caption comes from UpdateCustomFields and the zone caption from
    // ApplyHeartZoneSettings.
    form->ApplyHeartZoneSettings();
    EXPECT_EQ(Column("vwMasterCustomNumber").caption, "Cadence Drills");
    EXPECT_EQ(Column("vwMasterHZone1").caption, "Max");
    EXPECT_EQ(form->tabContextLog->caption(), "Log Options");
}

TEST_F(LogPage_, TheSetsTimeFooterMenu) {
    Show();
    hv::GridColumn *time = Page().vwMaster->DetailData().ColumnByName("vwDetailtime");
    hv::GridColumn *reps = Page().vwMaster->DetailData().ColumnByName("vwDetailreps");
    EXPECT_FALSE(Page().FooterMenu(reps, true, QPoint()));
    time->footerKind = hv::SummaryKind::Max;
    bool shown = false;
    // The menu is closed from the event loop right after it shows, so FooterMenu returns.
    QObject::connect(Page().popSummary, &QMenu::aboutToShow, [&] {
        shown = true;
        QTimer::singleShot(0, Page().popSummary, &QMenu::close);
    });
    EXPECT_TRUE(Page().FooterMenu(time, true, QPoint(10, 10)));
    QApplication::processEvents();
    EXPECT_TRUE(shown);
    QStringList checked;
    for (QAction *a : Page().popSummary->actions())
        if (a->isChecked())
            checked << a->text();
    // Only the item for the column's current kind, Max, is checked.
    EXPECT_EQ(checked, QStringList{"M&ax"});
    Page().popSummary->actions().at(4)->trigger();   // "A&verage"
    EXPECT_EQ(time->footerKind, hv::SummaryKind::Average);
}

TEST_F(LogPage_, SetsAddedWhileShownOpenUnderTheirExercise) {
    Create();
    const qint64 key = AddExercise(At(2015, 4, 10), "Run", 1, 10);
    AddExercise(At(2015, 4, 11), "Run", 1, 10);
    Show();
    for (const char *move : {"Squat", "Lunge", "Plank"})
        Tables().cdsDetail->AppendRecord({key, move, 1.5 / 1440, 3, 12, 40.0});
    hv::GridTableView *view = Page().vwMaster;
    Page().actExpandSets->trigger();
    auto *tree = static_cast<QAbstractItemView *>(view->TreeWidget());
    const int position = view->Data().PositionOfDataRow(DataRow(key));
    const QModelIndex master = tree->model()->index(position, 0);
    ASSERT_EQ(tree->model()->rowCount(master), 1);
    // Caption, the three sets and the footer.
    EXPECT_EQ(tree->itemDelegate()->sizeHint(QStyleOptionViewItem(), tree->model()->index(0, 0, master)).height(),
              5 * view->RowHeight() + 6);
    // The other exercise is at position 1 or 0, whichever the first is not, and it has no sets
    // row.
    EXPECT_EQ(tree->model()->rowCount(tree->model()->index(position == 0 ? 1 : 0, 0)), 0);
}

TEST_F(LogPage_, CustomiseColumnsShowsTheQuickCustomisationButton) {
    Show();
    hv::GridTableView *view = Page().vwMaster;
    EXPECT_FALSE(view->QuickCustomizationButton()->isVisible());
    Page().chkLogCustomise->click();
    EXPECT_TRUE(view->QuickCustomization());
    EXPECT_TRUE(view->QuickCustomizationButton()->isVisible());
    // The quick-customisation button is as wide as the row indicator it sits in.
    EXPECT_EQ(view->QuickCustomizationButton()->width(), view->IndicatorWidth());
    EXPECT_EQ(view->Data().quickCustomizationMaxColumns, 50);
    EXPECT_EQ(view->Data().quickCustomizationMaxBands, 20);
    Page().chkLogCustomise->click();
    EXPECT_FALSE(view->QuickCustomizationButton()->isVisible());
}
