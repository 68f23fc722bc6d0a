// The log's filters as the program installs the log (InstallModules and the real main window),
// over a small diary of four exercises on three days, under the system formats of en_GB, en_US
// and de_DE: a custom filter on the Date column compares days, a value typed for a column is
// read as the column shows its values or refused in the dialog, which says why and keeps the
// filter before; the filter box's Customize button opens the filter, and is hidden while the
// filter searches the comments, also after a start that brought such a filter back. A column
// of words reads and orders its words, "blank" is a cell that shows nothing, a unit typed with
// a number is the unit compared in, "is between" takes its bounds either way round, and a
// filter shown again and taken unchanged is the same filter.
#include "InstalledLog.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_SidePages.h"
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
#include <tuple>
#include <utility>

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

// What the dialog says about a value it refused; empty while it says nothing. The words show
// whole, on as many lines as they take.
QString Refusal(QDialog &ADialog) {
    auto *label = ADialog.findChild<QLabel *>(QStringLiteral("lblRefusal"));
    if (!label || !label->isVisibleTo(&ADialog))
        return QString();
    QApplication::processEvents();
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    return label->text();
}

// A value typed for a column's custom filter, and what comes of it.
struct TTypedCase {
    const char *column, *op;
    QString typed;
    int rows;        // -1: refused
    QString said;    // the filter box, or the dialog's refusal
};

struct TDiaryLocale {
    const char *name;
    // The days of the diary typed as a user of the locale types them, as the date fields show
    // them; the first day of 1970 as they show it.
    const char *third, *fourth, *fourthByName, *fifth, *epoch;
};
const TDiaryLocale kDiaryLocales[] = {
    {"en_GB", "03/12/2026", "04/12/2026", "4 Dec 2026", "05/12/2026", "01/01/1970"},
    {"en_US", "12/3/2026", "12/4/2026", "Dec 4, 2026", "12/5/2026", "1/1/1970"},
    {"de_DE", "03.12.2026", "04.12.2026", "4. Dez 2026", "05.12.2026", "01.01.1970"},
};

// OK on a dialog: true when it took what it held and closed; else it is cancelled, with what it
// said in ARefusal.
bool TakeOrCancel(QDialog &ADialog, QString *ARefusal) {
    ClickOk(ADialog);
    if (!ADialog.isVisible())
        return true;
    if (ARefusal)
        *ARefusal = Refusal(ADialog);
    ClickCancel(ADialog);
    return false;
}

// Whether a field shows its whole text: with the cursor at the end, the text still begins at
// the field's left edge.
bool ShowsWhole(QLineEdit *AEdit) {
    AEdit->setCursorPosition(int(AEdit->text().size()));
    const QPoint left(AEdit->contentsRect().left() + AEdit->textMargins().left() + 3, AEdit->height() / 2);
    return AEdit->cursorPositionAt(left) == 0;
}

// Types AText into a field with real keys, over what it held.
void TypeInto(QLineEdit *AEdit, const QString &AText) {
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    QTest::keyClicks(AEdit, AText);
}

struct LogFilters : installedlog::InstalledLog {
    LogFilters() : InstalledLog(EncodeDateTime(2026, 12, 10, 10, 0, 0, 0)) {}

    // The small diary shown under the system formats of a locale; AMore adds to it first.
    void ShowIn(const char *ALocale, const std::function<void()> &AMore = {}) {
        const QLocale locale{QString::fromLatin1(ALocale)};
        QLocale::setDefault(locale);
        hv::setFormatSettings(hv::FormatSettingsOf(locale));
        Create();
        AddSmallDiary();
        if (AMore)
            AMore();
        Show();
    }
    hv::GridTableView &View() { return *Page().vwMaster; }
    int Column(const char *AName) { return View().Data().ColumnIndex(QString::fromLatin1(AName)); }
    QString FilterBoxText() { return View().FilterPanel()->findChild<QLabel *>()->text(); }
    QString FooterCount() { return View().Data().SummaryText(Column("vwMasterDate"), true, nullptr); }

    // Two exercises on 3 December 2026, in the morning and the evening, one early on the 4th and
    // one at noon on the 5th, each with its recording; a start after the first has them already.
    // Their intensities show "5 - Medium" (code 3), "3 - Low" (5), nothing (0) and "10 - Maximal"
    // (6); their morale Good, Poor, nothing and Excellent.
    void AddSmallDiary() {
        const struct {
            TDateTime when;
            double hours, km;
            const char *comment;
            int intensity;
            QVariant morale;
        } rows[] = {
            {EncodeDateTime(2026, 12, 3, 7, 30, 0, 0), 0.75, 8.0, "easy, flat", 3, 2},
            {EncodeDateTime(2026, 12, 3, 18, 0, 0, 0), 1.5, 40.0, "long and hilly", 5, 5},
            {EncodeDateTime(2026, 12, 4, 6, 45, 0, 0), 2.0, 60.5, "", 0, QVariant()},
            {EncodeDateTime(2026, 12, 5, 12, 0, 0, 0), 1.5 - 1 / 3600.0, 12.0, "hilly intervals", 6, 1},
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
            Tables().cdsMasterIntensity->SetAsInteger(r.intensity);
            if (!r.morale.isNull())
                Tables().cdsMasterMorale->SetAsInteger(r.morale.toInt());
            m->Post();
        }
    }

    // What a column shows in the rows the filter keeps, in order.
    QStringList Shown(hv::GridTableView &AView, const char *AColumn) {
        hv::GridViewData &d = AView.Data();
        QStringList cells;
        for (int p = 0; p < d.RowCount(); ++p)
            cells << d.CellText(p, d.ColumnIndex(QString::fromLatin1(AColumn)));
        cells.sort();
        return cells;
    }
    QStringList Shown(const char *AColumn) { return Shown(View(), AColumn); }

    // The custom filter of a column with an operator and a typed value; true when the dialog
    // took it, false when it refused it (then it is cancelled, with what it said in ARefusal).
    bool CustomFilter(const char *AColumn, const char *AOperator, const QString &AValue, QString *ARefusal = nullptr) {
        return CustomFilter(View(), AColumn, AOperator, AValue, ARefusal);
    }
    bool CustomFilter(hv::GridTableView &AView, const char *AColumn, const char *AOperator, const QString &AValue,
                      QString *ARefusal = nullptr) {
        bool taken = false;
        WhenDialog(QStringLiteral("Custom Filter"), [&](QDialog &ADialog) {
            EXPECT_TRUE(Choose(ADialog.findChild<QComboBox *>(QStringLiteral("cbxOperator")), AOperator)) << AOperator;
            auto *value = ADialog.findChild<QLineEdit *>(QStringLiteral("edtValue"));
            if (value->isEnabled())
                TypeInto(value, AValue);
            taken = TakeOrCancel(ADialog, ARefusal);
        });
        AView.ShowCustomFilter(AView.Data().ColumnIndex(QString::fromLatin1(AColumn)));
        return taken;
    }

    // The custom filter of a column opened again: what its value field shows, and the filter
    // after OK on it unchanged.
    QString ReopenCustomFilter(const char *AColumn) {
        QString shown = QStringLiteral("<not shown>");
        WhenDialog(QStringLiteral("Custom Filter"), [&](QDialog &ADialog) {
            shown = ADialog.findChild<QLineEdit *>(QStringLiteral("edtValue"))->text();
            ClickOk(ADialog);
            EXPECT_FALSE(ADialog.isVisible()) << Refusal(ADialog).toStdString();
        });
        View().ShowCustomFilter(Column(AColumn));
        return shown;
    }

    // The filter box's Customize button: the filter's conditions as its rows show them (column,
    // operator, values), and the filter after OK on it unchanged.
    QList<QStringList> ReopenFilterBuilder() {
        QList<QStringList> rows;
        WhenDialog(QStringLiteral("Filter"), [&](QDialog &ADialog) {
            for (QWidget *row : ADialog.findChildren<QWidget *>(QStringLiteral("rowCondition")))
                if (!row->isHidden())
                    rows << QStringList{row->findChild<QComboBox *>(QStringLiteral("cbxColumn"))->currentText(),
                                        row->findChild<QComboBox *>(QStringLiteral("cbxOperator"))->currentText(),
                                        row->findChild<QLineEdit *>(QStringLiteral("edtValue"))->text(),
                                        row->findChild<QLineEdit *>(QStringLiteral("edtValue2"))->text()};
            ClickOk(ADialog);
            EXPECT_FALSE(ADialog.isVisible()) << Refusal(ADialog).toStdString();
        });
        qobject_cast<QAbstractButton *>(View().FilterCustomizeButton())->click();
        return rows;
    }

    // A condition of one row of the filter box's Customize dialog, typed with real keys into the
    // value fields of a new row; true when the dialog took it.
    bool BuildFilter(const char *AColumn, const char *AOperator, const QString &AValue, const QString &AValue2,
                     const std::function<void(QDialog &)> &ALook = {}) {
        bool taken = false;
        WhenDialog(QStringLiteral("Filter"), [&](QDialog &ADialog) {
            ADialog.findChild<QAbstractButton *>(QStringLiteral("btnAddCondition"))->click();
            QWidget *row = nullptr;
            for (QWidget *r : ADialog.findChildren<QWidget *>(QStringLiteral("rowCondition")))
                if (!r->isHidden())
                    row = r;
            ASSERT_NE(row, nullptr);
            auto *columns = row->findChild<QComboBox *>(QStringLiteral("cbxColumn"));
            QStringList titles;
            for (int i = 0; i < columns->count(); ++i)
                titles << columns->itemText(i);
            ASSERT_TRUE(Choose(columns, AColumn)) << AColumn << " not in " << titles.join(", ").toStdString();
            EXPECT_TRUE(Choose(row->findChild<QComboBox *>(QStringLiteral("cbxOperator")), AOperator)) << AOperator;
            TypeInto(row->findChild<QLineEdit *>(QStringLiteral("edtValue")), AValue);
            TypeInto(row->findChild<QLineEdit *>(QStringLiteral("edtValue2")), AValue2);
            QApplication::processEvents();
            if (ALook)
                ALook(ADialog);
            taken = TakeOrCancel(ADialog, nullptr);
        });
        View().ShowFilterBuilder();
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
        const QString third = QString::fromLatin1(l.third), fourth = QString::fromLatin1(l.fourth);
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
            {"is greater than or equal to", "2026-12-05", 1, "[Date] >= '" + QString::fromLatin1(l.fifth) + "'"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.op) + " " + c.typed.toStdString());
            ASSERT_TRUE(CustomFilter("vwMasterDate", c.op, c.typed));
            EXPECT_EQ(View().Data().RowCount(), c.rows);
            EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.rows));
            EXPECT_EQ(FilterBoxText(), c.box);
        }
        // The day picked from the column's values: the same rows, in the words of the cells.
        const QString shown = DateToStr(EncodeDate(2026, 12, 3));
        View().Data().SetColumnFilter(Column("vwMasterDate"), {shown});
        View().Refresh();
        EXPECT_EQ(View().Data().RowCount(), 2);
        EXPECT_EQ(FilterBoxText(), "[Date] = '" + shown + "'");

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
        const QString units = "km, m, metres, mi, miles, yd, yards";
        const TTypedCase cases[] = {
            {"vwMasterDuration", "is greater than", "1:30", 1, "[Duration] > '01:30:00'"},
            {"vwMasterDuration", "is greater than or equal to", "01:30:00", 2, "[Duration] >= '01:30:00'"},
            {"vwMasterDuration", "is greater than", "90", -1, "Not a duration (hours:minutes:seconds): 90"},
            {"vwMasterDuration", "is greater than", "1h30", -1, "Not a duration (hours:minutes:seconds): 1h30"},
            {"vwMasterTime", "is greater than or equal to", "12:00", 2, "[Time] >= '" + TimeToStr(EncodeTime(12, 0, 0, 0)) + "'"},
            {"vwMasterDistance", "is greater than", "40 km", 1, "[Distance] > 40 km"},
            {"vwMasterDistance", "is greater than", german ? "10,5" : "10.5", 3, german ? "[Distance] > 10,5" : "[Distance] > 10.5"},
            {"vwMasterDistance", "is less than", german ? "40,5 km" : "40.5 km", 3, german ? "[Distance] < 40,5 km" : "[Distance] < 40.5 km"},
            {"vwMasterDistance", "is greater than", german ? "10.5" : "10,5", -1,
             "Not a number (alone or with " + units + "): " + (german ? "10.5" : "10,5")},
            {"vwMasterDistance", "is greater than", "40 furlongs", -1, "Not a number (alone or with " + units + "): 40 furlongs"},
            {"vwMasterDate", "is greater than or equal to", "30 Dex 2026", -1, "Not a date (" + order + "): 30 Dex 2026"},
            {"vwMasterDate", "is greater than or equal to", german ? "12/30/2026" : "2026/30/12", -1,
             "Not a date (" + order + "): " + (german ? "12/30/2026" : "2026/30/12")},
            // Digits alone that give no date say why.
            {"vwMasterDate", "is greater than or equal to", order.startsWith("month") ? "02302024" : "30022024", -1,
             QString("February 2024 has 29 days: ") + (order.startsWith("month") ? "02302024" : "30022024")},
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
        EXPECT_EQ(Refusal(ADialog), "Distance: Not a number (alone or with km, m, metres, mi, miles, yd, yards): ten");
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
    EXPECT_EQ(FilterBoxText(), "[Distance] > 12 km and [Date] between '02/12/2026' and '04/12/2026'");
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

// A column that shows words for its codes reads a typed word as its cells show it, whole and in
// any case, and compares in the order its list shows the words (intensity "1 - ..." to "10 - ...",
// morale Excellent to Poor, January to December, the week's days from Monday), never by a code
// the user cannot see; a text that is no word is refused with the words. The filter box says the
// word, and the column's value list lists the words in that order, a blank first. The goals'
// status, a word for each code and "Uncompleted" for any other, reads the same way.
TEST_F(LogFilters, AColumnOfWordsReadsTheWordsItShowsInTheirOrder) {
    const QString intensities = "1 - Extremely Low, 2 - Very Low, 3 - Low, 4 - Medium Low, 5 - Medium, "
                                "6 - Medium High, 7 - High, 8 - Very High, 9 - Extremely High, 10 - Maximal";
    for (const TDiaryLocale &l : kDiaryLocales) {
        SCOPED_TRACE(l.name);
        ShowIn(l.name, [this] {
            for (const auto &[goal, status] : {std::pair{"Marathon", QVariant(1)}, std::pair{"Ironman", QVariant(0)},
                                               std::pair{"Sub 40", QVariant(7)}, std::pair{"Swim", QVariant()},
                                               std::pair{"Tour", QVariant(4)}})
                if (!dm->cdsGoals->Locate("Goal", goal))
                    dm->cdsGoals->AppendRecord({"Ann", goal, status, EncodeDate(2026, 6, 1), QString()});
        });
        const hv::FormatSettings &fs = hv::formatSettings();
        const QString jan = fs.shortMonthNames.value(0), dec = fs.shortMonthNames.value(11);
        const QString thu = fs.shortDayNames.value(4), fri = fs.shortDayNames.value(5), sat = fs.shortDayNames.value(6);
        const struct {
            const char *column, *op;
            QString typed;
            QStringList shown;  // the filtered rows' cells
            QString said;       // the filter box, or the dialog's refusal
            bool refused;
        } cases[] = {
            {"vwMasterIntensity", "equals", " 5 - MEDIUM ", {"5 - Medium"}, "[Intensity] = '5 - Medium'", false},
            {"vwMasterIntensity", "is greater than", "3 - Low", {"10 - Maximal", "5 - Medium"}, "[Intensity] > '3 - Low'", false},
            {"vwMasterIntensity", "is less than or equal to", "5 - medium", {"3 - Low", "5 - Medium"},
             "[Intensity] <= '5 - Medium'", false},
            {"vwMasterIntensity", "does not equal", "3 - Low", {"", "10 - Maximal", "5 - Medium"}, "[Intensity] <> '3 - Low'", false},
            {"vwMasterIntensity", "equals", "Medium", {}, "Not one of " + intensities + ": Medium", true},
            {"vwMasterIntensity", "is greater than", "5", {}, "Not one of " + intensities + ": 5", true},
            {"vwMasterMorale", "equals", "good", {"Good"}, "[Morale] = 'Good'", false},
            {"vwMasterMorale", "is less than", "OK", {"Excellent", "Good"}, "[Morale] < 'OK'", false},
            {"vwMasterMorale", "equals", "Great", {}, "Not one of Excellent, Good, OK, Fair, Poor: Great", true},
            {"vwMasterMonth", "is greater than or equal to", jan, {dec, dec, dec, dec}, "[Month] >= '" + jan + "'", false},
            {"vwMasterMonth", "is less than", dec, {}, "[Month] < '" + dec + "'", false},
            {"vwMasterDayOfWeek", "is greater than", thu, QStringList{fri, sat},
             "[Day of Week] > '" + thu + "'", false},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.op + " '" + c.typed.toStdString() + "'");
            View().Data().ClearFilter();
            View().Refresh();
            QString refusal;
            ASSERT_EQ(CustomFilter(c.column, c.op, c.typed, &refusal), !c.refused) << refusal.toStdString();
            if (c.refused) {
                EXPECT_EQ(refusal, c.said);
                EXPECT_EQ(View().Data().RowCount(), 4);
                continue;
            }
            QStringList shown = c.shown;
            shown.sort();
            EXPECT_EQ(Shown(c.column), shown);
            EXPECT_EQ(FilterBoxText(), c.said);
        }
        // The value lists in the listed order, a blank first.
        hv::GridViewData &d = View().Data();
        EXPECT_EQ(d.DistinctDisplayValues(Column("vwMasterIntensity")),
                  (QStringList{"", "3 - Low", "5 - Medium", "10 - Maximal"}));
        EXPECT_EQ(d.DistinctDisplayValues(Column("vwMasterMorale")), (QStringList{"", "Excellent", "Good", "Poor"}));
        EXPECT_EQ(d.DistinctDisplayValues(Column("vwMasterDayOfWeek")), (QStringList{thu, fri, sat}));

        // The goals' status: any code but the four is uncompleted, listed after Completed.
        hv::GridTableView &goals = *GoalsPage()->vwGoal;
        for (const auto &[op, typed, shown] :
             {std::tuple{"equals", "uncompleted", QStringList{"Uncompleted", "Uncompleted", "Uncompleted"}},
              std::tuple{"is less than", "Behind Target", QStringList{"Completed", "Uncompleted", "Uncompleted", "Uncompleted"}},
              std::tuple{"is greater than", "On Target", QStringList{"Ahead of Target"}}}) {
            SCOPED_TRACE(std::string("Status ") + op + " " + typed);
            ASSERT_TRUE(CustomFilter(goals, "vwGoalStatus", op, typed));
            EXPECT_EQ(Shown(goals, "vwGoalStatus"), shown);
        }
        Finish();
    }
}

// "is blank" finds the cells that show nothing, "is not blank" the others: a null, an empty text,
// or a code that shows no word; they find the rows the value list's "(Blanks)" finds.
TEST_F(LogFilters, BlankIsACellThatShowsNothing) {
    ShowIn("en_GB");
    const struct {
        const char *column;
        int blank;
    } cases[] = {{"vwMasterIntensity", 1}, {"vwMasterMorale", 1}, {"vwMasterComment", 1}, {"vwMasterPoints", 4},
                 {"vwMasterDistance", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        View().Data().ClearFilter();
        View().Refresh();
        ASSERT_TRUE(CustomFilter(c.column, "is blank", QString()));
        EXPECT_EQ(View().Data().RowCount(), c.blank);
        EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.blank));
        EXPECT_EQ(Shown(c.column), QStringList(c.blank, QString()));
        ASSERT_TRUE(CustomFilter(c.column, "is not blank", QString()));
        EXPECT_EQ(View().Data().RowCount(), 4 - c.blank);
        EXPECT_FALSE(Shown(c.column).contains(QString()));
        // The value list's "(Blanks)".
        View().Data().SetColumnFilter(Column(c.column), {QString()});
        View().Refresh();
        EXPECT_EQ(View().Data().RowCount(), c.blank);
    }
}

// A view saved before the Intensity column read its words kept "Intensity equals 0", the cells
// that showed nothing, as the number 0 in its layout in the settings store. Loaded from the
// Custom Views, or brought back at the start, it keeps the rows it named: a code that shows no
// word is the cells that show nothing (a null, a 0, an 11), which the filter box, the custom
// filter and the filter box's dialog show as "is blank" ("does not equal 0": "is not blank"),
// and which OK on them unchanged keeps. A code that shows a word keeps meaning that word, and an
// order compared with a code is left as it was.
TEST_F(LogFilters, AViewSavedWithACodeThatShowsNoWordKeepsItsRows) {
    // Besides the diary's four (codes 3, 5, 0 and 6), an intensity never set and one of 11.
    const auto more = [this] {
        hv::DataSet *m = Tables().cdsMaster;
        if (m->RecordCount() > 4)
            return;
        qint64 key = 1480000000;
        for (const QVariant &intensity : {QVariant(), QVariant(11)}) {
            m->Append();
            Tables().cdsMasterKey->SetAsLargeInt(++key);
            Tables().dsPomvexDateTime->SetAsDateTime(EncodeDateTime(2026, 12, 6, 7, 0, 0, 0));
            m->FieldByName("Sport")->SetAsString("Run");
            m->FieldByName("Person")->SetAsString("Ann");
            if (!intensity.isNull())
                Tables().cdsMasterIntensity->SetAsInteger(intensity.toInt());
            m->Post();
        }
    };
    ShowIn("en_GB", more);
    const QString views = QStringLiteral("\\Software\\Halvoran\\RV3\\GridvwMaster\\");
    // The view as the earlier build saved it: its layout with the condition as it wrote one, the
    // code a number.
    const auto saveAsBefore = [&](const QString &AName, const char *AOp, int ACode) {
        View().Data().ClearFilter();
        Page().Grid->AddFavourite(AName, false);
        QString layout = RegReadString(views + AName, QStringLiteral("Layout"), QString());
        ASSERT_TRUE(layout.contains(QStringLiteral("\"conditions\":[]"))) << layout.toStdString();
        layout.replace(QStringLiteral("\"conditions\":[]"),
                       QStringLiteral("\"conditions\":[{\"column\":\"vwMasterIntensity\",\"op\":\"%1\",\"value\":%2}]").arg(QLatin1String(AOp)).arg(ACode));
        RegWriteString(views + AName, QStringLiteral("Layout"), layout);
    };
    const struct {
        const char *op;
        int code, rows;
        QString box;
        QStringList reopened;   // the custom filter's operator and value
    } cases[] = {
        {"Equal", 0, 3, "[Intensity] is blank", {"is blank", ""}},
        {"NotEqual", 0, 3, "[Intensity] is not blank", {"is not blank", ""}},
        {"Equal", 3, 1, "[Intensity] = '5 - Medium'", {"equals", "5 - Medium"}},
        {"Greater", 0, 3, "[Intensity] > '0'", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.code));
        saveAsBefore(QStringLiteral("Earlier"), c.op, c.code);
        View().Data().ClearFilter();
        View().Refresh();
        Page().Grid->LoadFavourite(QStringLiteral("Earlier"));
        QApplication::processEvents();
        const hv::GridFilter loaded = View().Data().Filter();
        EXPECT_EQ(View().Data().RowCount(), c.rows);
        EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.rows));
        EXPECT_EQ(FilterBoxText(), c.box);
        if (c.reopened.isEmpty()) {
            // An order is compared as it was: with the code kept.
            ASSERT_EQ(loaded.conditions.size(), 1u);
            EXPECT_EQ(loaded.conditions[0].op, hv::FilterOp::Greater);
            EXPECT_EQ(loaded.conditions[0].value.toInt(), 0);
            continue;
        }
        QStringList reopened;
        WhenDialog(QStringLiteral("Custom Filter"), [&](QDialog &ADialog) {
            reopened = QStringList{ADialog.findChild<QComboBox *>(QStringLiteral("cbxOperator"))->currentText(),
                                   ADialog.findChild<QLineEdit *>(QStringLiteral("edtValue"))->text()};
            ClickOk(ADialog);
            EXPECT_FALSE(ADialog.isVisible()) << Refusal(ADialog).toStdString();
        });
        View().ShowCustomFilter(Column("vwMasterIntensity"));
        EXPECT_EQ(reopened, c.reopened);
        EXPECT_TRUE(View().Data().Filter() == loaded);
        EXPECT_EQ(View().Data().RowCount(), c.rows);
        EXPECT_EQ(ReopenFilterBuilder(), (QList<QStringList>{{"Intensity", c.reopened[0], c.reopened[1], ""}}));
        EXPECT_TRUE(View().Data().Filter() == loaded);
        EXPECT_EQ(View().Data().RowCount(), c.rows);
    }
    const QStringList blank{"", "", ""};
    View().Data().ClearFilter();
    ASSERT_TRUE(CustomFilter("vwMasterIntensity", "equals", "5 - Medium"));
    Finish();

    // The view in force when the earlier build closed comes back at the start.
    const QString layout = RegReadString(views + QStringLiteral("Last Used31"), QStringLiteral("Layout"), QString());
    const QString before = QStringLiteral("{\"column\":\"vwMasterIntensity\",\"op\":\"Equal\",\"value\":3}");
    ASSERT_TRUE(layout.contains(before)) << layout.toStdString();
    RegWriteString(views + QStringLiteral("Last Used31"), QStringLiteral("Layout"),
                   QString(layout).replace(before, QStringLiteral("{\"column\":\"vwMasterIntensity\",\"op\":\"Equal\",\"value\":0}")));
    ShowIn("en_GB", more);
    EXPECT_EQ(View().Data().RowCount(), 3);
    EXPECT_EQ(FilterBoxText(), "[Intensity] is blank");
    EXPECT_EQ(Shown("vwMasterIntensity"), blank);
    Finish();
}

// A filter shown again and taken unchanged is the same filter: the filter box and the reopened
// dialogs write a date with the year's four digits (1970 stays 1970 where the system's short date
// has two), a word for its code, a number with the unit it was typed in and a relative date by
// the words the list offers; OK on them unchanged keeps the condition and its rows.
TEST_F(LogFilters, AFilterShownAgainAndTakenUnchangedIsTheSameFilter) {
    for (const TDiaryLocale &l : kDiaryLocales) {
        SCOPED_TRACE(l.name);
        ShowIn(l.name);
        const QString epoch = QString::fromLatin1(l.epoch);
        const struct {
            const char *column, *op;
            QString typed;
            int rows;
            QString box, shown;   // the filter box, and the reopened dialog's value
        } cases[] = {
            {"vwMasterDate", "is greater than or equal to", "1970-01-01", 4, "[Date] >= '" + epoch + "'", epoch},
            {"vwMasterDate", "is less than", "1970-01-01", 0, "[Date] < '" + epoch + "'", epoch},
            {"vwMasterDate", "equals", l.fourthByName, 1, "[Date] = '" + QString(l.fourth) + "'", l.fourth},
            {"vwMasterIntensity", "equals", "5 - Medium", 1, "[Intensity] = '5 - Medium'", "5 - Medium"},
            {"vwMasterDistance", "is less than", "25 mi", 3, "[Distance] < 25 mi", "25 mi"},
            {"vwMasterDuration", "is greater than", "1:30", 1, "[Duration] > '01:30:00'", "01:30:00"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.op + " " + c.typed.toStdString());
            View().Data().ClearFilter();
            View().Refresh();
            ASSERT_TRUE(CustomFilter(c.column, c.op, c.typed));
            const hv::GridFilter built = View().Data().Filter();
            EXPECT_EQ(View().Data().RowCount(), c.rows);
            EXPECT_EQ(FilterBoxText(), c.box);
            EXPECT_EQ(ReopenCustomFilter(c.column), c.shown);
            EXPECT_TRUE(View().Data().Filter() == built);
            EXPECT_EQ(View().Data().RowCount(), c.rows);
            EXPECT_EQ(FilterBoxText(), c.box);
            const QList<QStringList> rows = ReopenFilterBuilder();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0][2], c.shown);
            EXPECT_TRUE(View().Data().Filter() == built);
            EXPECT_EQ(View().Data().RowCount(), c.rows);
        }

        // A range from 1970, and a relative date picked from the Date column's list.
        View().Data().ClearFilter();
        View().Refresh();
        ASSERT_TRUE(BuildFilter("Date", "is between", "1970-01-01", l.fourth));
        const hv::GridFilter range = View().Data().Filter();
        EXPECT_EQ(View().Data().RowCount(), 3);
        EXPECT_EQ(FilterBoxText(), "[Date] between '" + epoch + "' and '" + QString(l.fourth) + "'");
        EXPECT_EQ(ReopenFilterBuilder(), (QList<QStringList>{{"Date", "is between", epoch, l.fourth}}));
        EXPECT_TRUE(View().Data().Filter() == range);
        EXPECT_EQ(View().Data().RowCount(), 3);

        View().Data().ClearFilter();
        ASSERT_TRUE(View().Data().OnFilterValueChosen(*View().Data().ColumnByName("vwMasterDate"), "This Month"));
        View().Refresh();
        emit View().filterChanged();
        const hv::GridFilter month = View().Data().Filter();
        EXPECT_EQ(View().Data().RowCount(), 4);
        EXPECT_EQ(FilterBoxText(), "[Date] is This Month");
        EXPECT_EQ(ReopenFilterBuilder(), (QList<QStringList>{{"Date", "is This Month", "", ""}}));
        EXPECT_TRUE(View().Data().Filter() == month);
        EXPECT_EQ(View().Data().RowCount(), 4);

        // A word and a unit kept in a saved view come back as they were.
        View().Data().ClearFilter();
        ASSERT_TRUE(CustomFilter("vwMasterIntensity", "is greater than", "3 - Low"));
        ASSERT_TRUE(CustomFilter("vwMasterDistance", "is greater than", "5 mi"));
        const hv::GridFilter saved = View().Data().Filter();
        EXPECT_EQ(FilterBoxText(), "[Intensity] > '3 - Low' and [Distance] > 5 mi");
        EXPECT_EQ(View().Data().RowCount(), 1);
        Page().Grid->AddFavourite("Hard and long", false);
        View().Data().ClearFilter();
        View().Refresh();
        Page().Grid->LoadFavourite("Hard and long");
        QApplication::processEvents();
        EXPECT_TRUE(View().Data().Filter() == saved);
        EXPECT_EQ(FilterBoxText(), "[Intensity] > '3 - Low' and [Distance] > 5 mi");
        EXPECT_EQ(View().Data().RowCount(), 1);
        Finish();
    }
}

// A distance or a speed typed with a unit compares each row in that unit, whatever unit the
// row's sport shows, with the program's own factors; typed without one, it compares the numbers
// as the cells show them. A unit that is no distance (or no speed) is refused, with the units
// the column takes.
TEST_F(LogFilters, AUnitTypedWithANumberComparesEachRowInThatUnit) {
    dm->cdsSport->AppendRecord({"Swim"});
    ASSERT_TRUE(dm->cdsSport->Locate("Sport", "Swim"));
    dm->cdsSport->Edit();
    dm->cdsSport->FieldByName("Unit")->SetAsString("metres");
    dm->cdsSport->FieldByName("Speed")->SetAsString("m/s");
    dm->cdsSport->Post();
    for (const TDiaryLocale &l : kDiaryLocales) {
        SCOPED_TRACE(l.name);
        // Two swims in metres and a run of 10 km at 12 km/h besides the diary's four runs.
        ShowIn(l.name, [this] {
            hv::DataSet *m = Tables().cdsMaster;
            if (m->RecordCount() > 4)
                return;
            const struct {
                const char *sport;
                int day;
                double distance, speed;
            } rows[] = {{"Swim", 6, 1500, 1.2}, {"Swim", 7, 800, 0.9}, {"Run", 8, 10, 12}};
            qint64 key = 1470000000;
            for (const auto &r : rows) {
                m->Append();
                Tables().cdsMasterKey->SetAsLargeInt(++key);
                Tables().dsPomvexDateTime->SetAsDateTime(EncodeDateTime(2026, 12, r.day, 7, 0, 0, 0));
                m->FieldByName("Sport")->SetAsString(r.sport);
                m->FieldByName("Person")->SetAsString("Ann");
                m->FieldByName("Distance")->SetAsFloat(r.distance);
                m->FieldByName("Average")->SetAsFloat(r.speed);
                m->Post();
            }
        });
        const bool german = QByteArray(l.name) == "de_DE";
        const TTypedCase cases[] = {
            {"vwMasterDistance", "is greater than", "40", 3, "[Distance] > 40"},
            {"vwMasterDistance", "is greater than", "40 km", 1, "[Distance] > 40 km"},
            {"vwMasterDistance", "is greater than", "40 m", 7, "[Distance] > 40 m"},
            {"vwMasterDistance", "is greater than", "1000 Metres", 6, "[Distance] > 1000 metres"},
            {"vwMasterDistance", "is less than", "1 mi", 2, "[Distance] < 1 mi"},
            {"vwMasterDistance", "is greater than", "40 mi", 0, "[Distance] > 40 mi"},
            {"vwMasterDistance", "is less than or equal to", german ? "1,5 km" : "1.5 km", 2,
             german ? "[Distance] <= 1,5 km" : "[Distance] <= 1.5 km"},
            {"vwMasterAverage", "is greater than", "4 kph", 2, "[Average] > 4 kph"},
            {"vwMasterAverage", "is less than", "1 m/s", 1, "[Average] < 1 m/s"},
            {"vwMasterDistance", "is greater than", "5 min/km", -1,
             "Not a number (alone or with km, metres, m, mi, miles, yd, yards): 5 min/km"},
            {"vwMasterAverage", "is greater than", "10 km", -1,
             "Not a number (alone or with m/s, km/h, kph, mph, m/min, y/s): 10 km"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.op + " " + c.typed.toStdString());
            View().Data().ClearFilter();
            View().Refresh();
            QString refusal;
            ASSERT_EQ(CustomFilter(c.column, c.op, c.typed, &refusal), c.rows >= 0) << refusal.toStdString();
            if (c.rows < 0) {
                EXPECT_EQ(refusal, c.said);
                EXPECT_EQ(View().Data().RowCount(), 7);
                continue;
            }
            EXPECT_EQ(View().Data().RowCount(), c.rows);
            EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.rows));
            EXPECT_EQ(FilterBoxText(), c.said);
        }
        // One range in two units: 500 m to 2 km, the bounds either way round.
        View().Data().ClearFilter();
        View().Refresh();
        ASSERT_TRUE(BuildFilter("Distance", "is between", "2 km", "500 m"));
        EXPECT_EQ(Shown("vwMasterDistance"), (QStringList{"1500 metres", "800 metres"}));
        Finish();
    }
}

// "is between" takes bounds typed the wrong way round as the range they name, for dates, times,
// durations and numbers; its two value fields show a typed date whole, as the custom filter's
// value field does, in each system's format.
TEST_F(LogFilters, IsBetweenTakesReversedBoundsAndShowsTheirDatesWhole) {
    for (const TDiaryLocale &l : kDiaryLocales) {
        SCOPED_TRACE(l.name);
        ShowIn(l.name);
        const struct {
            const char *column;
            QString first, second;
            int rows;
        } cases[] = {
            {"Date", l.fourth, l.third, 3},
            {"Time (General)", "13:00", "07:00", 2},
            {"Duration", "2:00", "1:00", 3},
            {"Distance", "50", "10", 2},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.first.toStdString() + " " + c.second.toStdString());
            View().Data().ClearFilter();
            View().Refresh();
            ASSERT_TRUE(BuildFilter(c.column, "is between", c.first, c.second, [](QDialog &ADialog) {
                for (const char *field : {"edtValue", "edtValue2"})
                    for (QLineEdit *edit : ADialog.findChildren<QLineEdit *>(QString::fromLatin1(field)))
                        if (edit->isVisible())
                            EXPECT_TRUE(ShowsWhole(edit)) << field << " shows " << edit->width() << " px of '"
                                                          << edit->text().toStdString() << "'";
            }));
            EXPECT_EQ(View().Data().RowCount(), c.rows);
            EXPECT_EQ(FooterCount(), QStringLiteral("%1 Items").arg(c.rows));
        }
        // The custom filter's one value field.
        bool shown = false;
        WhenDialog(QStringLiteral("Custom Filter"), [&](QDialog &ADialog) {
            auto *value = ADialog.findChild<QLineEdit *>(QStringLiteral("edtValue"));
            TypeInto(value, l.fourth);
            shown = ShowsWhole(value);
            ClickCancel(ADialog);
        });
        View().ShowCustomFilter(Column("vwMasterDate"));
        EXPECT_TRUE(shown);
        Finish();
    }
}
