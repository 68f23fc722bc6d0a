// The log's filters as the program installs the log (InstallModules and the real main window),
// over a small diary of four exercises on three days, under the system formats of en_GB, en_US
// and de_DE: a custom filter on the Date column compares days, a value typed for a column is
// read as the column shows its values or refused in the dialog, which says why and keeps the
// filter before; the filter box's Customize button opens the filter, and is hidden while the
// filter searches the comments, also after a start that brought such a filter back.
#include "InstalledLog.h"
#include "mainwindow/Form_Main_Heart.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/grid/GridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace logfilters {

// Runs AStep on the dialog titled ATitle once it shows, from inside its modal loop. Another
// dialog that shows in its place is a failure, and is closed so the test goes on.
void PollDialog(const QString &ATitle, const std::function<void(QDialog &)> &AStep, QDeadlineTimer ADeadline) {
    QTimer::singleShot(10, [ATitle, AStep, ADeadline] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog || !dialog->isVisible() || !dialog->isModal() || dialog == frmMain)
                continue;
            if (dialog->windowTitle() == ATitle) {
                AStep(*dialog);
                // A step that failed half way leaves it open.
                if (dialog->isVisible())
                    dialog->reject();
            } else {
                ADD_FAILURE() << "\"" << dialog->windowTitle().toStdString() << "\" showed in place of \""
                              << ATitle.toStdString() << "\"";
                dialog->reject();
            }
            return;
        }
        if (ADeadline.hasExpired())
            ADD_FAILURE() << "\"" << ATitle.toStdString() << "\" was not shown in time";
        else
            PollDialog(ATitle, AStep, ADeadline);
    });
}
void WhenDialog(const QString &ATitle, const std::function<void(QDialog &)> &AStep) {
    PollDialog(ATitle, AStep, QDeadlineTimer(hvtest::kWaitMs));
}

void ClickOk(QDialog &ADialog) { ADialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); }
void ClickCancel(QDialog &ADialog) { ADialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click(); }

// Chooses the item of a list box by its text; false where it has none.
bool Choose(QComboBox *ABox, const QString &AText) {
    const int at = ABox ? ABox->findText(AText) : -1;
    if (at >= 0)
        ABox->setCurrentIndex(at);
    return at >= 0;
}

// What the dialog says about a value it refused; empty while it says nothing.
QString Refusal(QDialog &ADialog) {
    auto *label = ADialog.findChild<QLabel *>(QStringLiteral("lblRefusal"));
    return label && label->isVisibleTo(&ADialog) ? label->text() : QString();
}

struct TDiaryLocale {
    const char *name;
    // The days of the diary typed as a user of the locale types them.
    const char *third, *fourth, *fourthByName;
};
const TDiaryLocale kDiaryLocales[] = {
    {"en_GB", "03/12/2026", "04/12/2026", "4 Dec 2026"},
    {"en_US", "12/3/2026", "12/4/2026", "Dec 4, 2026"},
    {"de_DE", "03.12.2026", "04.12.2026", "4. Dez 2026"},
};

struct LogFilters : installedlog::InstalledLog {
    LogFilters() : InstalledLog(EncodeDateTime(2026, 12, 10, 10, 0, 0, 0)) {}

    // The small diary shown under the system formats of a locale.
    void ShowIn(const char *ALocale) {
        const QLocale locale{QString::fromLatin1(ALocale)};
        QLocale::setDefault(locale);
        hv::setFormatSettings(hv::FormatSettingsOf(locale));
        Create();
        AddSmallDiary();
        Show();
    }
    hv::GridTableView &View() { return *Page().vwMaster; }
    int Column(const char *AName) { return View().Data().ColumnIndex(QString::fromLatin1(AName)); }
    QString FilterBoxText() { return View().FilterPanel()->findChild<QLabel *>()->text(); }
    QString FooterCount() { return View().Data().SummaryText(Column("vwMasterDate"), true, nullptr); }

    // Two exercises on 3 December 2026, in the morning and the evening, one early on the 4th and
    // one at noon on the 5th, each with its recording; a start after the first has them already.
    void AddSmallDiary() {
        const struct {
            TDateTime when;
            double hours, km;
            const char *comment;
        } rows[] = {
            {EncodeDateTime(2026, 12, 3, 7, 30, 0, 0), 0.75, 8.0, "easy, flat"},
            {EncodeDateTime(2026, 12, 3, 18, 0, 0, 0), 1.5, 40.0, "long and hilly"},
            {EncodeDateTime(2026, 12, 4, 6, 45, 0, 0), 2.0, 60.5, ""},
            {EncodeDateTime(2026, 12, 5, 12, 0, 0, 0), 1.5 - 1 / 3600.0, 12.0, "hilly intervals"},
        };
        hv::DataSet *m = Tables().cdsMaster;
        if (m->RecordCount() > 0)
            return;   // kept by the run before
        qint64 key = 1460000000;
        for (const auto &r : rows) {
            m->Append();
            Tables().cdsMasterKey->SetAsLargeInt(++key);
            Tables().dsPomvexDateTime->SetAsDateTime(r.when);
            m->FieldByName("Sport")->SetAsString("Run");
            m->FieldByName("Person")->SetAsString("Ann");
            m->FieldByName("Duration")->SetAsDateTime(r.hours / 24);
            m->FieldByName("Distance")->SetAsFloat(r.km);
            m->FieldByName("Comment")->SetAsString(r.comment);
            m->FieldByName("heartfile")->SetAsString(QStringLiteral("%1.gf3").arg(key));
            m->Post();
        }
    }

    // The custom filter of a column with an operator and a typed value; true when the dialog
    // took it, false when it refused it (then it is cancelled, with what it said in ARefusal).
    bool CustomFilter(const char *AColumn, const char *AOperator, const QString &AValue, QString *ARefusal = nullptr) {
        bool taken = false;
        WhenDialog(QStringLiteral("Custom Filter"), [&](QDialog &ADialog) {
            EXPECT_TRUE(Choose(ADialog.findChild<QComboBox *>(QStringLiteral("cbxOperator")), AOperator)) << AOperator;
            ADialog.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(AValue);
            ClickOk(ADialog);
            taken = !ADialog.isVisible();
            if (taken)
                return;
            if (ARefusal)
                *ARefusal = Refusal(ADialog);
            ClickCancel(ADialog);
        });
        View().ShowCustomFilter(Column(AColumn));
        return taken;
    }
};

} // namespace logfilters

using namespace logfilters;

// A custom filter on the Date column, which shows the date only, compares days with every
// operator, whatever the exercises' times: the rows, the footer's count and the filter box
// agree with what the Date column shows, as picking the day from the column's list of values
// does; the heart page's list of recordings compares its dates by the day too.
TEST_F(LogFilters, TheDateColumnComparesDaysWithEveryOperator) {
    for (const TDiaryLocale &l : kDiaryLocales) {
        SCOPED_TRACE(l.name);
        ShowIn(l.name);
        const QString third = DateToStr(EncodeDate(2026, 12, 3)), fourth = DateToStr(EncodeDate(2026, 12, 4));
        const struct {
            const char *op;
            QString typed;
            int rows;
            QString box;
        } cases[] = {
            {"equals", l.third, 2, "[Date] = '" + third + "'"},
            {"does not equal", l.third, 2, "[Date] <> '" + third + "'"},
            {"is less than", l.fourth, 2, "[Date] < '" + fourth + "'"},
            {"is less than or equal to", l.fourth, 3, "[Date] <= '" + fourth + "'"},
            {"is greater than", l.third, 2, "[Date] > '" + third + "'"},
            {"is greater than or equal to", l.fourthByName, 2, "[Date] >= '" + fourth + "'"},
            {"is greater than or equal to", "2026-12-05", 1, "[Date] >= '" + DateToStr(EncodeDate(2026, 12, 5)) + "'"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.op) + " " + c.typed.toStdString());
            ASSERT_TRUE(CustomFilter("vwMasterDate", c.op, c.typed));
            EXPECT_EQ(View().Data().RowCount(), c.rows);
            EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.rows));
            EXPECT_EQ(FilterBoxText(), c.box);
        }
        // The day picked from the column's values: the same rows, the same words.
        View().Data().SetColumnFilter(Column("vwMasterDate"), {third});
        View().Refresh();
        EXPECT_EQ(View().Data().RowCount(), 2);
        EXPECT_EQ(FilterBoxText(), "[Date] = '" + third + "'");

        // The heart page's recordings by the day.
        hv::GridViewData &heart = HeartPage()->vwHeart->Data();
        for (const auto &[op, rows] : {std::pair{hv::FilterOp::Equal, 2}, std::pair{hv::FilterOp::LessEqual, 3},
                                       std::pair{hv::FilterOp::Greater, 2}}) {
            hv::GridFilter f;
            f.conditions = {{"vwHeartDate", op, EncodeDate(2026, 12, op == hv::FilterOp::LessEqual ? 4 : 3), {}, {}}};
            heart.SetFilter(f, false);
            heart.Rebuild();
            EXPECT_EQ(heart.RowCount(), rows) << hv::FilterOpName(op).toStdString();
        }
        Finish();
    }
}

// A value typed into a column's custom filter is read as the column shows its values: dates in
// the system's order or with the month's name, times of day, durations as the time fields read
// them, distances alone or with the unit the cells show. What is none of these is refused in
// the dialog, which says why in the program's words; the filter before stays, with its rows.
TEST_F(LogFilters, TypedValuesAreReadByTheColumnOrRefusedInTheDialog) {
    for (const TDiaryLocale &l : kDiaryLocales) {
        SCOPED_TRACE(l.name);
        ShowIn(l.name);
        const bool german = QByteArray(l.name) == "de_DE";
        const QString order = QByteArray(l.name) == "en_US" ? "month/day/year" : "day/month/year";
        const struct {
            const char *column, *op;
            QString typed;
            int rows;        // -1: refused
            QString said;    // the filter box, or the dialog's refusal
        } cases[] = {
            {"vwMasterDuration", "is greater than", "1:30", 1, "[Duration] > '01:30:00'"},
            {"vwMasterDuration", "is greater than or equal to", "01:30:00", 2, "[Duration] >= '01:30:00'"},
            {"vwMasterDuration", "is greater than", "90", -1, "Not a duration (hours:minutes:seconds): 90"},
            {"vwMasterDuration", "is greater than", "1h30", -1, "Not a duration (hours:minutes:seconds): 1h30"},
            {"vwMasterTime", "is greater than or equal to", "12:00", 2, "[Time] >= '" + TimeToStr(EncodeTime(12, 0, 0, 0)) + "'"},
            {"vwMasterDistance", "is greater than", "40 km", 1, "[Distance] > 40"},
            {"vwMasterDistance", "is greater than", german ? "10,5" : "10.5", 3, german ? "[Distance] > 10,5" : "[Distance] > 10.5"},
            {"vwMasterDistance", "is less than", german ? "40,5 km" : "40.5 km", 3, german ? "[Distance] < 40,5" : "[Distance] < 40.5"},
            {"vwMasterDistance", "is greater than", german ? "10.5" : "10,5", -1,
             german ? "Not a number (alone or with km): 10.5" : "Not a number (alone or with km): 10,5"},
            {"vwMasterDistance", "is greater than", "40 miles", -1, "Not a number (alone or with km): 40 miles"},
            {"vwMasterDate", "is greater than or equal to", "30 Dex 2026", -1, "Not a date (" + order + "): 30 Dex 2026"},
            {"vwMasterDate", "is greater than or equal to", german ? "12/30/2026" : "2026/30/12", -1,
             "Not a date (" + order + "): " + (german ? "12/30/2026" : "2026/30/12")},
            // A text column keeps comparing texts.
            {"vwMasterSport", "equals", "run", 4, "[Sport] = 'run'"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.op + " " + c.typed.toStdString());
            // A filter in force before, on another column.
            View().Data().ClearFilter();
            ASSERT_TRUE(CustomFilter("vwMasterDate", "is less than or equal to", l.fourth));
            const QString before = FilterBoxText();
            QString refusal;
            const bool taken = CustomFilter(c.column, c.op, c.typed, &refusal);
            ASSERT_EQ(taken, c.rows >= 0) << refusal.toStdString();
            if (taken) {
                // Both conditions hold; the Date condition keeps three rows.
                hv::GridFilter only = View().Data().Filter();
                EXPECT_EQ(FilterBoxText(), before + " and " + c.said);
                only.conditions.erase(only.conditions.begin());
                View().Data().SetFilter(only, false);
                View().Refresh();
                EXPECT_EQ(View().Data().RowCount(), c.rows);
                EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.rows));
            } else {
                EXPECT_EQ(refusal, c.said);
                EXPECT_EQ(FilterBoxText(), before);
                EXPECT_EQ(View().Data().RowCount(), 3);
            }
        }
        Finish();
    }
}

// The filter box's Customize button opens the filter: each condition with its column, operator
// and value, to change or remove, conditions to add, OK and Cancel; a value it cannot read is
// refused there as in the custom filter.
TEST_F(LogFilters, TheFilterBoxsCustomizeButtonOpensTheFilter) {
    Create();
    AddSmallDiary();
    Show();
    hv::FilterCondition distance;
    distance.op = hv::FilterOp::Greater;
    distance.value = 10.0;
    View().Data().SetColumnCondition(Column("vwMasterDistance"), distance);
    View().Data().SetColumnFilter(Column("vwMasterSport"), {"Run"});
    View().Refresh();
    emit View().filterChanged();
    auto *button = qobject_cast<QAbstractButton *>(View().FilterCustomizeButton());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_EQ(View().Data().RowCount(), 3);

    auto rowsOf = [](QDialog &ADialog) {
        QList<QWidget *> rows;
        for (QWidget *row : ADialog.findChildren<QWidget *>(QStringLiteral("rowCondition")))
            if (!row->isHidden())
                rows << row;
        return rows;
    };
    auto said = [](QWidget *ARow) {
        return QStringList{ARow->findChild<QComboBox *>(QStringLiteral("cbxColumn"))->currentText(),
                           ARow->findChild<QComboBox *>(QStringLiteral("cbxOperator"))->currentText(),
                           ARow->findChild<QLineEdit *>(QStringLiteral("edtValue"))->text()};
    };
    // Cancel changes nothing; a value that reads as nothing is refused and the dialog stays.
    bool shown = false;
    WhenDialog(QStringLiteral("Filter"), [&](QDialog &ADialog) {
        shown = true;
        const QList<QWidget *> rows = rowsOf(ADialog);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(said(rows[0]), QStringList({"Distance", "is greater than", "10"}));
        EXPECT_EQ(said(rows[1]), QStringList({"Sport", "is one of", "Run"}));
        rows[0]->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText("ten");
        ClickOk(ADialog);
        EXPECT_TRUE(ADialog.isVisible());
        EXPECT_EQ(Refusal(ADialog), "Distance: Not a number (alone or with km): ten");
        ClickCancel(ADialog);
    });
    button->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(FilterBoxText(), "[Distance] > 10 and [Sport] = 'Run'");
    EXPECT_EQ(View().Data().RowCount(), 3);

    // A condition changed, one removed and one added.
    shown = false;
    WhenDialog(QStringLiteral("Filter"), [&](QDialog &ADialog) {
        shown = true;
        QList<QWidget *> rows = rowsOf(ADialog);
        ASSERT_EQ(rows.size(), 2);
        rows[0]->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText("12 km");
        rows[1]->findChild<QAbstractButton *>(QStringLiteral("btnRemoveCondition"))->click();
        ADialog.findChild<QAbstractButton *>(QStringLiteral("btnAddCondition"))->click();
        rows = rowsOf(ADialog);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_TRUE(Choose(rows[1]->findChild<QComboBox *>(QStringLiteral("cbxColumn")), "Date"));
        EXPECT_TRUE(Choose(rows[1]->findChild<QComboBox *>(QStringLiteral("cbxOperator")), "is between"));
        rows[1]->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText("2 Dec 2026");
        rows[1]->findChild<QLineEdit *>(QStringLiteral("edtValue2"))->setText("04/12/2026");
        ClickOk(ADialog);
        EXPECT_FALSE(ADialog.isVisible()) << Refusal(ADialog).toStdString();
    });
    button->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(FilterBoxText(), "[Distance] > 12 and [Date] between '02/12/2026' and '04/12/2026'");
    EXPECT_EQ(View().Data().RowCount(), 2);
    EXPECT_EQ(FooterCount(), "2 Items");

}

// While the filter searches the comments the filter box's Customize button is hidden, also
// after a start or a saved view that brought that search back; without the search it is back.
TEST_F(LogFilters, TheCustomizeButtonStaysHiddenWhileASearchFromTheRunBeforeFilters) {
    Create();
    AddSmallDiary();
    Show();
    QWidget *button = View().FilterCustomizeButton();
    Page().SearchComments("hilly");
    QApplication::processEvents();
    EXPECT_EQ(View().Data().RowCount(), 2);
    EXPECT_TRUE(View().FilterPanel()->isVisible());
    EXPECT_TRUE(button->isHidden());
    // Kept as a saved view too.
    Page().Grid->AddFavourite("Hilly ones", false);
    Finish();
    Create();
    Show();
    ASSERT_EQ(View().Data().RowCount(), 2);
    EXPECT_TRUE(View().FilterPanel()->isVisible());
    EXPECT_TRUE(View().FilterCustomizeButton()->isHidden());
    // Without the search the button is back.
    View().Data().ClearFilter();
    View().Refresh();
    emit View().filterChanged();
    ASSERT_TRUE(CustomFilter("vwMasterDate", "equals", "03/12/2026"));
    EXPECT_FALSE(View().FilterCustomizeButton()->isHidden());
    // The saved view brings the search back, and the button goes again.
    Page().Grid->LoadFavourite("Hilly ones");
    QApplication::processEvents();
    EXPECT_EQ(View().Data().RowCount(), 2);
    EXPECT_TRUE(View().FilterCustomizeButton()->isHidden());
}
