// A whole date typed over the selected text of the program's date fields is the date saved:
// the exercise editor's date (shown with the weekday), the recurrence's End-by date and the
// zone dialog's effective date (shown without it), whatever day each showed before, over all
// of the text or after tabbing in.
#include "EditorFixture.h"
#include "dialogs/Form_HeartZones.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVModalRunner.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeSections.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Select all in the field with Ctrl+A, as the user does, then type the keys.
void TypeOverAll(QDateTimeEdit *AEdit, const char *AKeys) {
    QApplication::setActiveWindow(AEdit->window());
    AEdit->setFocus();
    QApplication::processEvents();
    QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
    const auto *line = AEdit->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->selectedText(), line->text()) << AEdit->objectName().toStdString();
    QTest::keyClicks(AEdit, AKeys);
    QApplication::processEvents();
}

QString Day(TDateTime ADate) { return FormatDateTime("ddd dd/mm/yyyy", ADate); }

} // namespace

TEST_F(EditorTest, AWholeDateTypedOverTheEditorsDatesIsSaved) {
    // What the program's application object installs at start.
    hv::SelectDateTimeSectionsOnClick(qApp);
    main->SetActivePage(apLog);
    QStringList shown;
    WhileShown([&](TfrmMaintenance &f) {
        Choose(f, "Ann", "Running");
        // A 31st over a month of 30 days, then another day of the month shown.
        f.dtDate->SetDateTime(EncodeDate(2026, 6, 15));
        TypeOverAll(f.dtDate, "31/12/1999");
        shown << f.dtDate->text();
        f.dtDate->SetDateTime(EncodeDate(2026, 12, 15));
        TypeOverAll(f.dtDate, "10/12/2026");
        shown << f.dtDate->text();
        // The recurrence ends on a typed date.
        f.dxmShowGeneralClick(5);
        f.radEndBy->click();
        ASSERT_TRUE(f.dtEndBy->isEnabled());
        f.dtEndBy->SetDateTime(EncodeDate(2026, 11, 30));
        TypeOverAll(f.dtEndBy, "12/12/2026");
        shown << f.dtEndBy->text();
        f.dxmSaveAndCloseClick();
    });
    main->InvokeNewItem(0);
    EXPECT_EQ(shown.join(", ").toStdString(), "Fri 31/12/1999, Thu 10/12/2026, Sat 12/12/2026");
    QStringList saved;
    hv::DataSet rows;
    rows.CloneCursor(*Master(), true);
    for (rows.First(); !rows.Eof(); rows.Next())
        saved << Day(rows.FieldByName("DateTime")->AsDateTime());
    saved.sort();
    EXPECT_EQ(saved.join(", ").toStdString(), "Fri 11/12/2026, Sat 12/12/2026, Thu 10/12/2026");
}

TEST_F(EditorTest, AWholeDateTypedOverTheZoneDialogsDateIsReturned) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    struct Case { TDateTime before; const char *typed; TDateTime expected; };
    const Case cases[] = {
        {EncodeDate(2026, 6, 15), "31/12/1999", EncodeDate(1999, 12, 31)},   // a 31st over a month of 30 days
        {EncodeDate(2026, 6, 15), "29/02/2024", EncodeDate(2024, 2, 29)},
        {EncodeDate(2026, 12, 15), "10/12/2026", EncodeDate(2026, 12, 10)},
    };
    for (const Case &c : cases)
        for (const bool tab : {false, true}) {
            QString shown;
            SetModalRunner([&](QDialog *ADialog) {
                auto *form = qobject_cast<TfrmHeartZones *>(ADialog);
                if (!form)
                    return int(mrCancel);
                form->show();
                if (tab) {
                    // Tabbing from the sport into the date selects its first part.
                    QApplication::setActiveWindow(form);
                    form->cbxSport->setFocus();
                    QApplication::processEvents();
                    QTest::keyClick(form->cbxSport, Qt::Key_Tab);
                    QApplication::processEvents();
                    EXPECT_TRUE(form->dtEffectiveDate->hasFocus());
                    QTest::keyClicks(form->dtEffectiveDate, c.typed);
                } else {
                    TypeOverAll(form->dtEffectiveDate, c.typed);
                }
                shown = form->dtEffectiveDate->text();
                form->ClickButton(form->btnOK);
                return form->ModalResult();
            });
            TDateTime date = c.before;
            QString sport = "(Unspecified)";
            int z1 = 200, z2 = 180, z3 = 160, z4 = 140, z5 = 120;
            EXPECT_TRUE(EditHeartZones(date, sport, z1, z2, z3, z4, z5));
            SetModalRunner({});
            EXPECT_EQ(Day(date).toStdString(), Day(c.expected).toStdString()) << c.typed << (tab ? " after a Tab" : " over all") << " shown as "
                                                   << shown.toStdString();
        }
}

namespace {

// The widget that takes the keyboard from AEdit with Tab (ANext) or Shift+Tab.
QWidget *Neighbour(QDateTimeEdit *AEdit, bool ANext) {
    QWidget *w = AEdit;
    do
        w = ANext ? w->nextInFocusChain() : w->previousInFocusChain();
    while (w != AEdit && (AEdit->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->focusProxy()));
    return w;
}

// Keys into the field as the user types them: after tabbing into it (Tab from the field before,
// or where the field is the page's first, Shift+Tab from the first part of the field after it)
// and ended with Tab, or over all of its text (Ctrl+A) and ended with Enter.
void TypeIntoField(QDateTimeEdit *AEdit, const QString &AKeys, bool ATabbed) {
    QApplication::setActiveWindow(AEdit->window());
    if (ATabbed) {
        QWidget *before = Neighbour(AEdit, false);
        before->setFocus();
        QApplication::processEvents();
        QTest::keyClick(before, Qt::Key_Tab);
        QApplication::processEvents();
        if (!AEdit->hasFocus()) {
            auto *after = qobject_cast<QDateTimeEdit *>(Neighbour(AEdit, true));
            ASSERT_NE(after, nullptr) << AEdit->objectName().toStdString();
            after->setFocus();
            QApplication::processEvents();
            after->setSelectedSection(after->sectionAt(0));
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::processEvents();
        }
        ASSERT_TRUE(AEdit->hasFocus()) << AEdit->objectName().toStdString() << " after tabbing";
    } else {
        AEdit->setFocus();
        QApplication::processEvents();
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
    }
    QTest::keyClicks(AEdit, AKeys);
    QTest::keyClick(AEdit, ATabbed ? Qt::Key_Tab : Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace

// The editor's date and the recurrence's End-by show the system's order of day, month and year,
// with the weekday and a four-digit year. Keys typed into them are read in that order: a day
// and month without a year are that day of the year shown, a whole date is the date typed (a
// two-digit year in the program's window). Keys that can make no date in that order (a
// month-first date where the day comes first, a thirteenth month) never give a date: the field
// keeps its date and shows that the keys were not taken. Typed and saved with the ribbon's Save
// and Close (which takes no focus), a date is the date saved.
TEST_F(EditorTest, KeysTypedIntoTheEditorsDatesAreReadInTheSystemsOrderUnderEachLocale) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDateTime(2026, 6, 15, 12, 0, 0, 0); });
    main->SetActivePage(apLog);
    const QDate before(2026, 6, 15);
    // The date where the day comes first and where the month does; none: the keys are not taken.
    struct Case { const char *keys; QDate dayFirst, monthFirst; };
    const Case cases[] = {
        {"31/12", QDate(2026, 12, 31), {}},
        {"31/1", QDate(2026, 1, 31), {}},
        {"5/3", QDate(2026, 3, 5), QDate(2026, 5, 3)},
        {"12/31", {}, QDate(2026, 12, 31)},
        {"12/31/1999", {}, QDate(1999, 12, 31)},
        {"07/31/2022", {}, QDate(2022, 7, 31)},
        {"13/13/2020", {}, {}},
        {"5/14/2021", {}, QDate(2021, 5, 14)},
        {"31/12/1999", QDate(1999, 12, 31), {}},
        {"31.12.99", QDate(1999, 12, 31), {}},
        {"5.3.2024", QDate(2024, 3, 5), QDate(2024, 5, 3)},
        {"05/03/24", QDate(2024, 3, 5), QDate(2024, 5, 3)},
        {"1/2/76", QDate(1976, 2, 1), QDate(1976, 1, 2)},
        {"31/12/75", QDate(2075, 12, 31), {}},
        {"31/02/2025", QDate(2025, 2, 28), {}},   // an impossible day: the month's last
    };
    struct Locale { const char *name; QLocale locale; const char *format; bool monthFirst; };
    const Locale locales[] = {
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "ddd M/d/yyyy", true},
        {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom), "ddd dd/MM/yyyy", false},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "ddd dd.MM.yyyy", false},
        {"C", QLocale::c(), "ddd dd/MM/yyyy", false},
    };
    for (const Locale &l : locales) {
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        QStringList wrong;
        WhileShown([&](TfrmMaintenance &f) {
            Choose(f, "Ann", "Running");
            f.radEndBy->click();
            for (THVDateTime *field : {f.dtDate, f.dtEndBy}) {
                EXPECT_EQ(field->displayFormat().toStdString(), l.format) << l.name;
                // As under that system locale: its day names.
                field->setLocale(l.locale);
                for (const Case &c : cases)
                    for (const bool tabbed : {true, false}) {
                        f.dxmShowGeneralClick(field == f.dtDate ? 0 : 5);
                        field->SetDateTime(EncodeDate(2026, 6, 15));
                        TypeIntoField(field, QString::fromLatin1(c.keys), tabbed);
                        const QDate typed = l.monthFirst ? c.monthFirst : c.dayFirst;
                        const QDate expected = typed.isValid() ? typed : before;
                        const bool marked = field->styleSheet().contains(QLatin1String("border"));
                        const QString shown = field->text();
                        if (field->date() != expected || shown != l.locale.toString(expected, QString::fromLatin1(l.format)) || marked == typed.isValid())
                            wrong << QStringLiteral("%1 %2%3: %4 shown %5%6")
                                         .arg(field->objectName(), QString::fromLatin1(c.keys), tabbed ? QStringLiteral(" after Tab") : QStringLiteral(" over all"),
                                              field->date().toString(Qt::ISODate), shown, marked ? QStringLiteral(" marked") : QString());
                    }
            }
            f.dxmShowGeneralClick(0);
            f.radEndAfter->click();
            // Typed, then saved with the ribbon's Save and Close.
            f.dtDate->SetDateTime(EncodeDateTime(2026, 6, 15, 9, 30, 0, 0));
            QApplication::setActiveWindow(&f);
            f.dtDate->setFocus();
            QApplication::processEvents();
            QTest::keyClick(f.dtDate, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f.dtDate, l.monthFirst ? "12/31/99" : "31/12/99");
            QToolButton *save = nullptr;
            for (QToolButton *b : f.findChildren<QToolButton *>())
                if (b->defaultAction() == f.dxmSaveAndClose && b->isVisible())
                    save = b;
            ASSERT_NE(save, nullptr);
            QTest::mouseClick(save, Qt::LeftButton);
        });
        main->InvokeNewItem(0);
        EXPECT_EQ(wrong.join("\n").toStdString(), "") << l.name;
        QStringList saved;
        for (Master()->First(); !Master()->Eof(); Master()->Next())
            saved << FormatDateTime("yyyy-mm-dd", Master()->FieldByName("DateTime")->AsDateTime());
        EXPECT_EQ(saved.join(", ").toStdString(), "1999-12-31") << l.name;
        while (Master()->RecordCount() > 0) {
            Master()->First();
            Master()->Delete();
        }
    }
    hv::setFormatSettings(hv::FormatSettings::english());
}
