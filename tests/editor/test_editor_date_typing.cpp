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

// The locales whose date formats the program may take from the system.
const std::pair<const char *, QLocale> kEditorLocales[] = {
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
    {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom)},
    {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
    {"C", QLocale::c()},
};

// Ctrl+A in the field, the keys, then Enter or Tab out of the field; the text shown then.
QString TypeAndEnd(QDateTimeEdit *AEdit, const QString &AKeys, bool AEnter) {
    QApplication::setActiveWindow(AEdit->window());
    AEdit->setFocus();
    QApplication::processEvents();
    QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(AEdit, AKeys);
    QTest::keyClick(AEdit, AEnter ? Qt::Key_Return : Qt::Key_Tab);
    QApplication::processEvents();
    return AEdit->text();
}

} // namespace

// The editor's dates show the weekday's name and the year with four digits whatever the
// locale; a whole date typed into them is that date under each locale's formats and day
// names (de_DE's end in a dot), with a four- or two-digit year (two in the program's window),
// one or two digits for the day and month, "/" or "." between them. Typed with a two-digit
// year and saved with the ribbon's Save and Close (which takes no focus), it is the date saved.
TEST_F(EditorTest, AWholeDateTypedIntoTheEditorsDatesIsThatDateUnderEachLocale) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDateTime(2026, 6, 15, 12, 0, 0, 0); });
    main->SetActivePage(apLog);
    struct Case { const char *keys; QDate expected; };
    const Case cases[] = {
        {"31/12/1999", QDate(1999, 12, 31)}, {"31/12/99", QDate(1999, 12, 31)},  {"31.12.1999", QDate(1999, 12, 31)},
        {"31.12.99", QDate(1999, 12, 31)},   {"05/03/2024", QDate(2024, 3, 5)},  {"5/3/2024", QDate(2024, 3, 5)},
        {"5/3/24", QDate(2024, 3, 5)},       {"5.3.2024", QDate(2024, 3, 5)},    {"05.03.24", QDate(2024, 3, 5)},
        {"31/12/75", QDate(2075, 12, 31)},   {"1.1.76", QDate(1976, 1, 1)},
    };
    for (const auto &entry : kEditorLocales) {
        const QString name = QString::fromLatin1(entry.first);
        const QLocale locale = entry.second;
        hv::setFormatSettings(hv::FormatSettingsOf(locale));
        QStringList wrong;
        WhileShown([&](TfrmMaintenance &f) {
            Choose(f, "Ann", "Running");
            f.dxmShowGeneralClick(5);
            f.radEndBy->click();
            for (THVDateTime *field : {f.dtDate, f.dtEndBy}) {
                // As under that system locale: its day names.
                field->setLocale(locale);
                for (const Case &c : cases)
                    for (const bool enter : {true, false}) {
                        field->SetDateTime(EncodeDate(2026, 6, 15));
                        const QString shown = TypeAndEnd(field, QString::fromLatin1(c.keys), enter);
                        const QString expected = locale.toString(c.expected, field->displayFormat());
                        if (field->date() != c.expected || shown != expected)
                            wrong << QStringLiteral("%1 %2 %3%4: %5 shown %6")
                                         .arg(name, field->objectName(), QString::fromLatin1(c.keys),
                                              enter ? QStringLiteral(" Enter") : QStringLiteral(" Tab"), field->date().toString(Qt::ISODate), shown);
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
            QTest::keyClicks(f.dtDate, "31/12/99");
            QToolButton *save = nullptr;
            for (QToolButton *b : f.findChildren<QToolButton *>())
                if (b->defaultAction() == f.dxmSaveAndClose && b->isVisible())
                    save = b;
            ASSERT_NE(save, nullptr);
            QTest::mouseClick(save, Qt::LeftButton);
        });
        main->InvokeNewItem(0);
        EXPECT_EQ(wrong.join("\n").toStdString(), "");
        QStringList saved;
        for (Master()->First(); !Master()->Eof(); Master()->Next())
            saved << FormatDateTime("yyyy-mm-dd", Master()->FieldByName("DateTime")->AsDateTime());
        EXPECT_EQ(saved.join(", ").toStdString(), "1999-12-31") << name.toStdString();
        while (Master()->RecordCount() > 0) {
            Master()->First();
            Master()->Delete();
        }
    }
    hv::setFormatSettings(hv::FormatSettings::english());
}
