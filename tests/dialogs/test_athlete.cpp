// The athlete editor: its rules, the new and open operations, measurements and their
// chart, zone pages, pictures and the conversion popups.
#include "test_athlete_fixture.h"

#include "foundation/HVGraph.h"
#include "foundation/HVPageControl.h"
#include "platform/grid/GridView.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/TypedField.h"

#include <QComboBox>
#include <cmath>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

using hvtest::AthleteTest;

TEST(AthleteRules, ConversionsBmiAndPictures) {
    // Weights are rounded to whole numbers; 41 kg gives 90.
    EXPECT_EQ(WeightOfChoice(70, false), 154);  // 70 x 2.2046 = 154.322
    EXPECT_EQ(WeightOfChoice(70, true), 70);
    EXPECT_EQ(WeightOfChoice(41, false), 90);   // 90.3886
    EXPECT_DOUBLE_EQ(HeightOfChoice(71, true), 1.8);  // 1.8034
    EXPECT_EQ(HeightOfChoice(71, false), 71);
    EXPECT_EQ(BodyMassIndex(70, 1.75, true), 23);    // 22.857
    EXPECT_EQ(BodyMassIndex(154, 69, false), 23);    // 69.84 kg / 1.7526 m squared
    // A zero weight gives a BMI of 0.
    EXPECT_EQ(BodyMassIndex(0, 1.75, true), 0);

    const struct {
        QSize in, out;
    } pictures[] = {{{3000, 2000}, {1024, 682}}, {{1000, 3000}, {341, 1024}}, {{2000, 5000}, {409, 1024}},
                    {{800, 600}, {800, 600}},    {{1024, 1024}, {1024, 1024}}};
    // The longer side is capped at 1024 and the other is scaled and cut to a whole number:
    // 3000x2000 becomes 1024 x 2000/3000 = 682.67, so 682, and 2000x5000 gives 409.6, so 409;
    // pictures already within 1024 keep their size.
    for (const auto &p : pictures)
        EXPECT_EQ(FitPictureSize(p.in), p.out) << p.in.width() << "x" << p.in.height();

    // A zone's lower end is one above the value below it: 180 below 200 gives "181 - 200". With
    // the flag set, an empty value below makes the range start at 0.
    EXPECT_EQ(ZoneRangeText("200", "180", false), "181 - 200");
    EXPECT_EQ(ZoneRangeText("120", "", true), "0 - 120");
    EXPECT_EQ(ZoneRangeText("200", "", false), "200");  // no whole number below: its own value
    // The top power zone is one above the value below it followed by "+", so 312 gives "313+".
    EXPECT_EQ(TopZoneText("2500", "312"), "313+");
}

TEST(AthleteRules, ConversionPopupRows) {
    const QList<TWeightConversion> weights = WeightConversions();
    // One row per kilogram from 40 to 120 (81 rows) and one per inch from 60 to 80 (21 rows), each
    // with its other units.
    ASSERT_EQ(weights.size(), 81);
    EXPECT_EQ(weights.first().stones, "6st 4Ibs");
    EXPECT_EQ(weights.first().pounds, 88);
    EXPECT_EQ(weights.first().kilograms, 40);
    EXPECT_EQ(weights.last().stones, "18st 13Ibs");
    EXPECT_EQ(weights.last().pounds, 265);
    EXPECT_EQ(weights.last().kilograms, 120);
    const QList<THeightConversion> heights = HeightConversions();
    ASSERT_EQ(heights.size(), 21);
    EXPECT_EQ(heights.first().feet, "5' 0\"");
    EXPECT_DOUBLE_EQ(heights.first().metres, 1.52);
    EXPECT_EQ(heights.last().feet, "6' 8\"");
    EXPECT_EQ(heights.last().inches, 80);
    EXPECT_DOUBLE_EQ(heights.last().metres, 2.03);
}

TEST_F(AthleteTest, NewAthleteLeavesNoRowUnlessOkPostedIt) {
    const struct {
        const char *what;
        QString name;
        bool ok;
        QString warning;
    } cases[] = {
        {"cancelled", "Ann", false, ""},
        {"empty name", "  ", true, "You must at least enter an athlete name."},
    };
    // Whether the form is cancelled or the name is only blanks, NewAthlete returns an empty name,
    // leaves no row and puts the table back in Browse; only the blank name shows a warning.
    for (const auto &c : cases) {
        hvtest::dialogs().shown.clear();
        Next<TUserMaintenance>([&c](TUserMaintenance &AForm) {
            AForm.edtName->setText(c.name);
            AForm.ClickButton(c.ok ? AForm.btnOK : AForm.btnCancel);
        });
        EXPECT_EQ(NewAthlete(nullptr), QString()) << c.what;
        EXPECT_EQ(Users()->RecordCount(), 0) << c.what;
        EXPECT_EQ(Users()->State(), hv::DataSetState::Browse) << c.what;
        EXPECT_EQ(hvtest::dialogs().lastText(), c.warning) << c.what;
    }
    // With a name given, OK posts the row with the other fields typed, and NewAthlete returns the
    // name.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.edtName->setText("Ann");
        AForm.edtPhone->setText("0123");
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(NewAthlete(nullptr), "Ann");
    EXPECT_EQ(Names(Users(), "Name"), QStringList{"Ann"});
    EXPECT_EQ(Names(Users(), "Phone"), QStringList{"0123"});
}

TEST_F(AthleteTest, MeasurementsPagePostsTheNewAthleteWhichSurvivesCancel) {
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        // The page switch is refused while the name is empty, and the form stays on the general
        // page.
        EXPECT_FALSE(AForm.SetPage(TUserMaintenance::pgMeasurements));  // no name yet
        EXPECT_EQ(AForm.Page(), TUserMaintenance::pgGeneral);
        AForm.edtName->setText("Ann");
        AForm.rbImperial->setChecked(true);
        // Changing to the measurements page posts the athlete, so the row survives the Cancel
        // below, with WeightUnit 1 from the imperial choice.
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgMeasurements));
        EXPECT_TRUE(AForm.actPages[1]->isChecked());
        AForm.btnAddStatisticClick();
        AForm.ClickButton(AForm.btnCancel);
    });
    EXPECT_EQ(NewAthlete(nullptr), "");
    EXPECT_EQ(Names(Users(), "Name"), QStringList{"Ann"});
    EXPECT_EQ(Names(Users(), "WeightUnit"), QStringList{"1"});
    // The row Add offered was never filled in: it is taken back.
    EXPECT_EQ(Names(dm->cdsStatistics, "Name"), QStringList{});
    EXPECT_EQ(hvtest::dialogs().texts().filter("You must enter an athlete name before proceeding.").size(), 1);
}

TEST_F(AthleteTest, OkWithAnotherAthletesNameIsRefused) {
    Users()->AppendRecord({"Ann"});
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.edtName->setText("Ann");
        AForm.ClickButton(AForm.btnOK);
        // OK with a name another athlete already has leaves the form open, so the script can
        // correct the name and press OK again.
        EXPECT_EQ(AForm.ModalResult(), mrNone);  // still open
        EXPECT_EQ(hvtest::dialogs().lastText(), "An athlete with this name already exists.");
        AForm.edtName->setText("Ann B");
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(NewAthlete(nullptr), "Ann B");
    EXPECT_EQ(Names(Users(), "Name"), (QStringList{"Ann", "Ann B"}));
}

TEST_F(AthleteTest, MeasurementButtonsStoreInTheAthletesUnits) {
    Users()->AppendRecord({"Imp"});
    Users()->Edit();
    Users()->FieldByName("WeightUnit")->SetAsInteger(1);
    Users()->Post();
    Users()->AppendRecord({"Met"});
    for (const QString &athlete : {QStringLiteral("Imp"), QStringLiteral("Met")}) {
        ASSERT_TRUE(Users()->Locate("Name", athlete));
        // The form's script is queued before the two popups, because the scripts answer windows in
        // the order they open: the form first, then the weight and height popups it opens.
        Next<TUserMaintenance>([](TUserMaintenance &AForm) {
            AForm.btnAddStatisticClick();
            AForm.actWeightExecute();
            AForm.actHeightExecute();
            AForm.actBMIExecute();
            AForm.ClickButton(AForm.btnOK);
        });
        // 70 and 71 are chosen for every athlete, so Imp stores 154 lb and 71 in while Met stores
        // 70 kg and 71 inches converted to 1.8 m.
        Choose<TfrmWeightInfo>(70);
        Choose<TfrmHeightInfo>(71);
        OpenAthlete(nullptr, TUserMaintenance::pgMeasurements, Date());
    }
    hv::DataSet rows;
    rows.CloneCursor(*dm->cdsStatistics, true);
    ASSERT_TRUE(rows.Locate("Name", "Imp"));
    EXPECT_EQ(rows.FieldByName("Weight")->AsFloat(), 154);
    EXPECT_EQ(rows.FieldByName("Height")->AsFloat(), 71);
    EXPECT_EQ(rows.FieldByName("BMI")->AsInteger(), 21);  // 69.84 kg, 1.8034 m
    ASSERT_TRUE(rows.Locate("Name", "Met"));
    EXPECT_EQ(rows.FieldByName("Weight")->AsFloat(), 70);
    EXPECT_DOUBLE_EQ(rows.FieldByName("Height")->AsFloat(), 1.8);
    EXPECT_EQ(rows.FieldByName("BMI")->AsInteger(), 22);  // 70 / 1.8 squared = 21.6
    EXPECT_EQ(rows.FieldByName("Date")->AsDateTime(), Date());
}

TEST_F(AthleteTest, BmiWithoutHeightWarnsAndAPopupClosedWithoutChoiceChangesNothing) {
    Users()->AppendRecord({"Ann"});
    dm->cdsStatistics->AppendRecord({Date(), "Ann", 70});
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.actWeightExecute();
        AForm.actBMIExecute();
        AForm.ClickButton(AForm.btnCancel);
    });
    // The weight popup closes without a choice: the weight stays at 70, and the BMI stays empty
    // because there is no height.
    Choose<TfrmWeightInfo>(0);
    OpenAthlete(nullptr, TUserMaintenance::pgMeasurements, Date());
    EXPECT_EQ(hvtest::dialogs().lastText(), "You need to enter height and weight.");
    EXPECT_EQ(Names(dm->cdsStatistics, "Weight"), QStringList{"70"});
    EXPECT_EQ(Names(dm->cdsStatistics, "BMI"), QStringList{""});
}

TEST_F(AthleteTest, ZeroMeasurementsAreNeitherShownNorPlotted) {
    Users()->AppendRecord({"Ann"});
    const int year = YearOf(Date());
    // Ann's three rows have zeros in different columns, and Bob's row must not appear on Ann's
    // form.
    dm->cdsStatistics->AppendRecord({EncodeDate(year, 1, 10), "Ann", 70, 0, 0, 0, 180, 0});
    dm->cdsStatistics->AppendRecord({EncodeDate(year, 2, 10), "Ann", 0, 0, 1.8, 0, 0, 48});
    dm->cdsStatistics->AppendRecord({EncodeDate(year, 3, 10), "Ann", 69, 0, 1.8, 0, 178, 47});
    dm->cdsStatistics->AppendRecord({EncodeDate(year, 3, 10), "Bob", 90});
    Next<TUserMaintenance>([year](TUserMaintenance &AForm) {
        AForm.FormShow();
        hv::GridViewData &view = AForm.grdStatistics->Data();
        view.Rebuild();
        const int weight = view.ColumnIndex("vwStatisticsWeight");
        const int rest = view.ColumnIndex("vwStatisticsRestHR");
        ASSERT_EQ(view.RowCount(), 3);  // Ann's, newest first
        EXPECT_EQ(view.CellText(0, weight), "69");
        // The February row has no weight, so its cell is blank rather than 0, and the January
        // row's zero rest rate is blank too.
        EXPECT_EQ(view.CellText(1, weight), "");
        EXPECT_EQ(view.CellText(2, rest), "");
        EXPECT_EQ(view.CellText(0, rest), "47");
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgChart));
        // Only nonzero values are plotted, so the February weight of 0 and the January rest rate
        // of 0 add no points, and the left axis starts at 0. The year before holds no rows, so its
        // chart is empty.
        EXPECT_EQ(AForm.chtStatistics->SeriesAt(0).Count(), 2);  // Weight: January and March
        EXPECT_EQ(AForm.chtStatistics->SeriesAt(2).Count(), 2);  // Rest HR
        EXPECT_EQ(AForm.chtStatistics->SeriesAt(0).X(0), EncodeDate(year, 1, 10));
        EXPECT_EQ(AForm.chtStatistics->LeftAxis().Minimum, 0);
        AForm.ShowYear(year - 1);
        EXPECT_EQ(AForm.chtStatistics->SeriesAt(0).Count(), 0);
        AForm.ClickButton(AForm.btnCancel);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
}

TEST_F(AthleteTest, MeasurementCellsAreTypedIntoAndATextThatIsNoDateKeepsTheDate) {
    Users()->AppendRecord({"Ann"});
    dm->cdsStatistics->AppendRecord({EncodeDate(2024, 5, 1), "Ann", 70});
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        hv::GridTableView *grid = AForm.grdStatistics;
        const int weight = grid->Data().ColumnIndex("vwStatisticsWeight");
        const int date = grid->Data().ColumnIndex("vwStatisticsDate");
        // The typed weight is kept and is still read back after the form is cancelled below.
        EXPECT_TRUE(grid->SetCellText(0, weight, "71.5"));
        ASSERT_TRUE(grid->EditCell(0, date));
        // A text that is not a date is dropped when Return is pressed, so the row keeps 1 May
        // 2024.
        QTest::keyClicks(grid->ActiveEditor(), "not a date");
        QTest::keyClick(grid->ActiveEditor(), Qt::Key_Return);
        // 700 is outside the field's range; the refusal shows a message naming the value.
        EXPECT_FALSE(grid->SetCellText(0, weight, "700"));  // the field's range
        AForm.ClickButton(AForm.btnCancel);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgMeasurements, Date());
    dm->cdsStatistics->First();
    EXPECT_EQ(dm->cdsStatistics->FieldByName("Weight")->AsFloat(), 71.5);
    EXPECT_EQ(dm->cdsStatistics->FieldByName("Date")->AsDateTime(), EncodeDate(2024, 5, 1));
    EXPECT_TRUE(hvtest::dialogs().lastText().contains("700")) << hvtest::dialogs().lastText().toStdString();
}

// The number cells of the measurements take what is typed as the other grids do: whole
// numbers in a whole-number field's cell, decimals in a decimal one's, read in the system's
// format; a text they cannot take is refused in the cell, which stays open and marked, with
// no box over it, and the measurement keeps its value.
TEST_F(AthleteTest, MeasurementNumberCellsRefuseInTheCellWhatTheyCannotTake) {
    // The default locale is changed for each case and put back at the end, so later tests read
    // numbers as before.
    const QLocale savedLocale;
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom), de(QLocale::German, QLocale::Germany);
    const struct {
        QLocale locale;
        const char *field, *keys;
        double stored;   // NaN: refused
        const char *tip;
    } cases[] = {
        {gb, "MaxHR", "abc", qQNaN(), "Not a number: abc"},
        {gb, "MaxHR", "62,5", qQNaN(), "Not a number: 62,5"},
        {gb, "MaxHR", "501", qQNaN(), "Not between 0 and 500: 501"},
        {gb, "MaxHR", "62", 62, nullptr},
        {gb, "Weight", "abc", qQNaN(), "Not a number: abc"},
        {gb, "Weight", "-70", qQNaN(), "Cannot be negative: -70"},
        {gb, "Weight", "62.5", 62.5, nullptr},
        {de, "Weight", "62,5", 62.5, nullptr},
        {de, "MaxHR", "62,5", 63, nullptr},   // rounded to the whole number the cell shows
    };
    Users()->AppendRecord({"Ann"});
    // The row's nonzero values give each refused case an old value to keep.
    dm->cdsStatistics->AppendRecord({EncodeDate(2024, 5, 1), "Ann", 70, 0, 180, 0, 188, 48});
    QStringList wrong;
    // Failures are collected rather than stopping the test, so one comparison at the end reports
    // every case that went wrong.
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        const QString how = QStringLiteral("%1 \"%2\" under %3").arg(QString::fromLatin1(c.field), QString::fromLatin1(c.keys), c.locale.name());
        const double before = dm->cdsStatistics->FieldByName(QString::fromLatin1(c.field))->AsFloat();
        // The number of boxes shown before the case; a refusal must not add one.
        const int boxes = int(hvtest::dialogs().shown.size());
        Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
            // The form is sized, made active and given time to process events before editing, so
            // the cell editor and its tooltip can appear.
            AForm.resize(900, 600);
            QApplication::setActiveWindow(&AForm);
            QApplication::processEvents();
            hv::GridTableView *grid = AForm.grdStatistics;
            if (!grid->EditCell(0, grid->Data().ColumnIndex(QStringLiteral("vwStatistics") + QString::fromLatin1(c.field)))) {
                wrong << how + QStringLiteral(": no editor");
                return;
            }
            QWidget *editor = grid->ActiveEditor();
            QTest::keyClicks(editor, QString::fromLatin1(c.keys));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            const auto *typed = dynamic_cast<const hv::TypedField *>(grid->ActiveEditor());
            // A refusal counts only if the cell is still being edited by the same editor, and that
            // editor is a TypedField showing the refusal.
            const bool marked = grid->Editing() && grid->ActiveEditor() == editor && typed && typed->ShowsRefusal();
            const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
            if (std::isnan(c.stored) && (!marked || tip != QString::fromLatin1(c.tip)))
                wrong << how + QStringLiteral(": %1, tip \"%2\"").arg(marked ? QStringLiteral("marked") : QStringLiteral("not kept marked in the cell"), tip);
            if (!std::isnan(c.stored) && grid->Editing() && grid->ActiveEditor() == editor)
                wrong << how + QStringLiteral(": the cell stays in editing");
            AForm.ClickButton(AForm.btnOK);
        });
        OpenAthlete(nullptr, TUserMaintenance::pgMeasurements, Date());
        dm->cdsStatistics->First();
        const double stored = dm->cdsStatistics->FieldByName(QString::fromLatin1(c.field))->AsFloat();
        // A refused case must leave the old value in place; an accepted one must store the parsed
        // value, such as 63 for "62,5" under German in the whole-number MaxHR field.
        if (stored != (std::isnan(c.stored) ? before : c.stored))
            wrong << how + QStringLiteral(": stored %1").arg(stored);
        if (int(hvtest::dialogs().shown.size()) != boxes)
            wrong << how + QStringLiteral(": a box \"%1\"").arg(hvtest::dialogs().lastText());
    }
    QLocale::setDefault(savedLocale);
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(AthleteTest, ZonePagesListTheSetsAndEditsReplaceThem) {
    Users()->AppendRecord({"Ann"});
    dm->cdsZones->AppendRecord({"Ann", "(Unspecified)", EncodeDate(2024, 1, 1), 200, 180, 160, 140, 120});
    dm->cdsPZones->AppendRecord({"Ann", "(Unspecified)", EncodeDate(2024, 1, 1), 2500, 312, 300, 262, 225, 187, 137});
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        hv::GridViewData &heart = AForm.grdZones->Data();
        heart.Rebuild();
        QStringList texts;
        for (const char *c : {"vwZonesOne", "vwZonesTwo", "vwZonesThree", "vwZonesFour", "vwZonesFive"})
            texts << heart.CellText(0, heart.ColumnIndex(c));
        // Heart zones 200, 180, 160, 140 and 120 give five ranges, each starting one above the
        // value below it, with the lowest starting at 0.
        EXPECT_EQ(texts, (QStringList{"181 - 200", "161 - 180", "141 - 160", "121 - 140", "0 - 120"}));
        EXPECT_EQ(heart.ColumnByName("vwZonesOne")->caption, "Red Line");
        hv::GridViewData &power = AForm.grdPZones->Data();
        power.Rebuild();
        texts.clear();
        for (const char *c : {"vwPZonesOne", "vwPZonesTwo", "vwPZonesThree", "vwPZonesFour", "vwPZonesFive",
                              "vwPZonesSix", "vwPZonesSeven"})
            texts << power.CellText(0, power.ColumnIndex(c));
        // In the power set, 2500 is not shown as a bound; the top zone starts one above 312.
        EXPECT_EQ(texts, (QStringList{"313+", "301 - 312", "263 - 300", "226 - 262", "188 - 225", "138 - 187", "0 - 137"}));
        EXPECT_TRUE(AForm.actEditPZone->isEnabled());
        AForm.actEditPZoneExecute();
        AForm.ClickButton(AForm.btnOK);
    });
    // Queued after the form's script, this answers the power-zone window that the edit opens.
    ZoneSet<TfrmPowerZones>({330, 310, 270, 230, 190, 140}, "(Unspecified)", EncodeDate(2024, 6, 1));
    OpenAthlete(nullptr, TUserMaintenance::pgPowerZones, Date());
    // The edit replaces the set rather than adding one: One keeps 2500 while Two and the date take
    // the edited values.
    ASSERT_EQ(dm->cdsPZones->RecordCount(), 1);
    dm->cdsPZones->First();
    EXPECT_EQ(dm->cdsPZones->FieldByName("One")->AsInteger(), 2500);
    EXPECT_EQ(dm->cdsPZones->FieldByName("Two")->AsInteger(), 330);
    EXPECT_EQ(dm->cdsPZones->FieldByName("Name")->AsString(), "Ann");
    EXPECT_EQ(dm->cdsPZones->FieldByName("Date")->AsDateTime(), EncodeDate(2024, 6, 1));
}

TEST_F(AthleteTest, ZoneSetsAreAddedUnderTheStoredNameAndRemovedAfterAsking) {
    Users()->AppendRecord({"Ann"});
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        // Edit is disabled while the athlete has no zone set. Adding a set enables Remove, and a
        // No to the delete question keeps the set.
        EXPECT_FALSE(AForm.actEditZone->isEnabled());
        AForm.actAddZoneExecute();
        EXPECT_TRUE(AForm.actRemoveZone->isEnabled());
        hvtest::dialogs().answer(mrNo);
        AForm.actRemoveZoneExecute();
        EXPECT_EQ(hvtest::dialogs().lastText(), "Delete selected zones now?");
        AForm.ClickButton(AForm.btnCancel);
    });
    ZoneSet<TfrmHeartZones>({190, 170, 150, 130, 110}, "(Unspecified)", EncodeDate(2024, 2, 2));
    OpenAthlete(nullptr, TUserMaintenance::pgHeartZones, Date());
    // The added set is stored under Ann's name and stays after the form is cancelled.
    EXPECT_EQ(Names(dm->cdsZones, "Name"), QStringList{"Ann"});
    EXPECT_EQ(Names(dm->cdsZones, "Five"), QStringList{"110"});
}

TEST_F(AthleteTest, PicturesAreFittedAndAnUndecodableFileKeepsTheOldOne) {
    Users()->AppendRecord({"Ann"});
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const QString jpeg = hvtest::homeDir() + "/big.JPG";
    ASSERT_TRUE(hv::SaveJpeg(big, jpeg));
    const QString broken = hvtest::homeDir() + "/broken.jpg";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
        // The large picture is fitted as FitPictureSize fits it and stored as 1024x682. The file
        // that cannot be decoded returns false, names itself in the message and leaves the stored
        // picture unchanged.
        EXPECT_TRUE(AForm.LoadPictureFile(jpeg));
        EXPECT_FALSE(AForm.LoadPictureFile(broken));
        EXPECT_TRUE(hvtest::dialogs().lastText().contains("broken.jpg"));
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(Users()->FieldByName("Picture")->AsBytes()));
    EXPECT_EQ(stored.size(), QSize(1024, 682));
}

TEST_F(AthleteTest, AddStartsTheDateAndEnterMovesToTheNextCell) {
    Users()->AppendRecord({"Ann"});
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.resize(800, 600);
        QApplication::processEvents();
        // Return with nothing typed keeps today's date and moves on; 188 and 49 then fill the next
        // two cells, and the focus ends on the fourth column.
        AForm.btnAddStatisticClick();  // today's date, its cell being edited
        // Keys go where the focus is, as the user types.
        auto type = [](const QString &AText) {
            for (const QChar c : AText)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        };
        type("");
        type("188");
        type("49");
        auto *tree = qobject_cast<QTreeView *>(AForm.grdStatistics->TreeWidget());
        EXPECT_EQ(tree->currentIndex().column(), 3);  // VO2 Max next
        AForm.ClickButton(AForm.btnCancel);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgMeasurements, Date());
    EXPECT_EQ(Names(dm->cdsStatistics, "MaxHR"), QStringList{"188"});
    EXPECT_EQ(Names(dm->cdsStatistics, "RestHR"), QStringList{"49"});
    EXPECT_EQ(Names(dm->cdsStatistics, "Date"), QStringList{DateToStr(Date())});
}

TEST_F(AthleteTest, ZonePagesStoreANewAthleteFirstAndAFailedEditKeepsTheOldSet) {
    dm->cdsPZones->AppendRecord({"Bob", "(Unspecified)", EncodeDate(2024, 1, 1), 2500, 312, 300, 262, 225, 187, 137});
    Next<TUserMaintenance>([this](TUserMaintenance &AForm) {
        AForm.edtName->setText("Cy");
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgPowerZones));
        EXPECT_EQ(Names(Users(), "Name"), QStringList{"Cy"});
        // The new athlete is posted when the page changes, and the list shows no set while Bob's
        // set belongs to another name.
        EXPECT_EQ(dm->cdsPZones->RecordCount(), 0);  // Bob's set is not Cy's
        AForm.actAddPZoneExecute();
        // The edited set is written anew first: when that fails, the old one stays.
        dm->cdsPZones->BeforePost = [](hv::DataSet &) { throw hv::EDatabaseError("The disk is full."); };
        AForm.actEditPZoneExecute();
        dm->cdsPZones->BeforePost = nullptr;
        EXPECT_EQ(hvtest::dialogs().lastText(), "The disk is full.");
        AForm.ClickButton(AForm.btnCancel);
    });
    // The first zone window answers the Add and the second the failed edit, whose 310 is never
    // stored.
    ZoneSet<TfrmPowerZones>({300, 280, 250, 220, 190, 150}, "(Unspecified)", EncodeDate(2024, 3, 1));
    ZoneSet<TfrmPowerZones>({330, 310, 270, 230, 190, 140}, "(Unspecified)", EncodeDate(2024, 6, 1));
    // Cy was stored when the page changed, yet NewAthlete returns an empty name because the form
    // was cancelled.
    EXPECT_EQ(NewAthlete(nullptr), "");
    EXPECT_EQ(Names(dm->cdsPZones, "Name"), (QStringList{"Bob", "Cy"}));
    EXPECT_EQ(Names(dm->cdsPZones, "Two"), (QStringList{"312", "300"}));
}
