// A whole date typed over the selected text of the program's date fields is the date saved:
// the exercise editor's date (shown with the weekday), the recurrence's End-by date and the
// zone dialog's effective date (shown without it), whatever day each showed before, over all
// of the text or after tabbing in.
#include "EditorFixture.h"
#include "dialogs/Form_HeartZones.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVModalRunner.h"
#include "platform/ui/DateTimeSections.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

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
