// The athlete editor's date of birth: an athlete without one shows an empty date, and an
// empty date stays empty when the athlete is saved; a date can be emptied again; no date
// after today is taken.
#include "test_athlete_fixture.h"

#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/TypingWays.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

using hvtest::AthleteTest;

namespace {

QString Shown(hv::DateTimeEdit *APicker) { return APicker->findChild<QLineEdit *>()->text().trimmed(); }

} // namespace

TEST_F(AthleteTest, AnAthleteWithoutADateOfBirthShowsAndKeepsAnEmptyDate) {
    Users()->AppendRecord({"Ann"});
    Users()->First();
    ASSERT_TRUE(Users()->FieldByName("BirthDate")->IsNull());
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_TRUE(AForm.BirthDateEmpty());
        EXPECT_EQ(Shown(AForm.dtDOB), "");
        AForm.edtPhone->setText("0123");
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    EXPECT_TRUE(Users()->FieldByName("BirthDate")->IsNull());
    EXPECT_EQ(Users()->FieldByName("Phone")->AsString(), "0123");

    // A new athlete starts without one too.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_EQ(Shown(AForm.dtDOB), "");
        AForm.edtName->setText("Bob");
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(NewAthlete(nullptr), "Bob");
    ASSERT_TRUE(Users()->Locate("Name", "Bob"));
    EXPECT_TRUE(Users()->FieldByName("BirthDate")->IsNull());
}

TEST_F(AthleteTest, ADateOfBirthIsShownEmptiedWithDeleteAndStartedFromToday) {
    Users()->AppendRecord({"Ann", "", EncodeDate(1988, 7, 21)});
    Users()->First();
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_FALSE(AForm.BirthDateEmpty());
        EXPECT_EQ(Shown(AForm.dtDOB), "21/07/1988");
        AForm.dtDOB->setFocus();
        AForm.dtDOB->findChild<QLineEdit *>()->selectAll();
        QTest::keyClick(AForm.dtDOB, Qt::Key_Delete);
        QTest::keyClick(AForm.dtDOB, Qt::Key_Tab);
        EXPECT_TRUE(AForm.BirthDateEmpty());
        EXPECT_EQ(Shown(AForm.dtDOB), "");
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    EXPECT_TRUE(Users()->FieldByName("BirthDate")->IsNull());

    // Stepping an empty date starts at today, not at the picker's lowest date.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.dtDOB->setFocus();
        QTest::keyClick(AForm.dtDOB, Qt::Key_Up);
        EXPECT_EQ(Shown(AForm.dtDOB), DateToStr(Date()));
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    EXPECT_EQ(Users()->FieldByName("BirthDate")->AsDateTime(), Date());
}

// No date of birth goes past today (the test clock's 15 June 2026): a later one typed, in the
// order of the system's short date, is refused as a text that is no date is (a red frame and
// a tip that says why; the field keeps its date); the arrows, the wheel and the calendar stop
// at today. A date of birth stored past today still loads and shows as stored, and is kept.
TEST_F(AthleteTest, ADateOfBirthIsNeverAfterToday) {
    hv::setClock([] { return EncodeDateTime(2026, 6, 15, 12, 0, 0, 0); });
    Users()->AppendRecord({"Ann", "", EncodeDate(1988, 7, 21)});
    Users()->AppendRecord({"Bob", "", EncodeDate(2031, 1, 5)});
    const QDate today(2026, 6, 15);
    QStringList wrong;
    for (const hvtest::TTypingLocale &l : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        Users()->Locate("Name", "Ann");
        Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
            hv::DateTimeEdit *field = AForm.dtDOB;
            const QString order = hv::DateOrderOf(field->displayFormat());
            struct Typing { QString keys; QDate held; bool refused; };
            const Typing typings[] = {
                {hvtest::KeysForDate(order, {2030, 12, 24}, hvtest::DateKeys::Whole), {1988, 7, 21}, true},
                {hvtest::KeysForDate(order, {2026, 6, 16}, hvtest::DateKeys::Whole), {1988, 7, 21}, true},
                {hvtest::KeysForDate(order, {2026, 6, 16}, hvtest::DateKeys::Digits), {1988, 7, 21}, true},
                {hvtest::KeysForDate(order, today, hvtest::DateKeys::Whole), today, false},
            };
            for (const Typing &t : typings) {
                hvtest::GetInto(field, hvtest::In::SelectAll, 0);
                QTest::keyClicks(field, t.keys);
                QTest::keyClick(field, Qt::Key_Tab);
                QApplication::processEvents();
                const QString tip = field->ShowsRefusal() ? QToolTip::text() : QString();
                const QString wantTip = t.refused ? QStringLiteral("A date of birth cannot be after today: ") + t.keys : QString();
                if (field->date() != t.held || Shown(field) != field->locale().toString(t.held, field->displayFormat()) || tip != wantTip)
                    wrong << QStringLiteral("%1 \"%2\": holds %3, shows \"%4\", tip \"%5\"")
                                 .arg(QLatin1String(l.name), t.keys, field->date().toString(Qt::ISODate), Shown(field), tip);
            }
            // At today nothing steps further.
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Up);
            QLineEdit *line = field->findChild<QLineEdit *>();
            QWheelEvent wheel(line->rect().center(), line->mapToGlobal(line->rect().center()), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &wheel);
            if (field->date() != today || field->calendarWidget()->maximumDate() != today)
                wrong << QStringLiteral("%1: stepped to %2, the calendar goes to %3")
                             .arg(QLatin1String(l.name), field->date().toString(Qt::ISODate), field->calendarWidget()->maximumDate().toString(Qt::ISODate));
            AForm.ClickButton(AForm.btnOK);
        });
        OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
        Users()->Locate("Name", "Ann");
        if (Users()->FieldByName("BirthDate")->AsDateTime() != EncodeDate(2026, 6, 15))
            wrong << QStringLiteral("%1: saved %2").arg(QLatin1String(l.name), DateToStr(Users()->FieldByName("BirthDate")->AsDateTime()));
        Users()->Edit();
        Users()->FieldByName("BirthDate")->SetAsDateTime(EncodeDate(1988, 7, 21));
        Users()->Post();
    }
    hv::setFormatSettings(hv::FormatSettings::english());

    // Stored past today: shown and kept as it is; a step goes back from it, not forward.
    Users()->Locate("Name", "Bob");
    Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
        EXPECT_EQ(Shown(AForm.dtDOB), "05/01/2031");
        AForm.edtPhone->setText("0123");
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->Locate("Name", "Bob");
    EXPECT_EQ(Users()->FieldByName("BirthDate")->AsDateTime(), EncodeDate(2031, 1, 5));
    EXPECT_EQ(Users()->FieldByName("Phone")->AsString(), "0123");
    Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
        AForm.dtDOB->setFocus();
        QTest::keyClick(AForm.dtDOB, Qt::Key_Up);
        EXPECT_EQ(Shown(AForm.dtDOB), "05/01/2031");
        QTest::keyClick(AForm.dtDOB, Qt::Key_Down);
        EXPECT_LT(AForm.dtDOB->date(), QDate(2031, 1, 5));
        AForm.ClickButton(AForm.btnCancel);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    hv::setClock({});
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// Every date of birth the field takes is shown as it is held, the earliest typed one and one
// before the diary's day 0 (30 December 1899) among them, and kept by a save that changed
// nothing else.
TEST_F(AthleteTest, AnOldDateOfBirthIsShownAsItIsHeld) {
    QStringList wrong;
    Users()->AppendRecord({"Ann"});
    for (const hvtest::TTypingLocale &l : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        for (const QDate date : {QDate(1800, 1, 2), QDate(1899, 12, 29), QDate(1899, 12, 30)}) {
            const QString where = QStringLiteral("%1 %2").arg(QLatin1String(l.name), date.toString(Qt::ISODate));
            Users()->First();
            Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
                hv::DateTimeEdit *field = AForm.dtDOB;
                hvtest::GetInto(field, hvtest::In::SelectAll, 0);
                QTest::keyClicks(field, hvtest::KeysForDate(hv::DateOrderOf(field->displayFormat()), date, hvtest::DateKeys::Whole));
                QTest::keyClick(field, Qt::Key_Tab);
                AForm.ClickButton(AForm.btnOK);
            });
            OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
            Users()->First();
            if (Users()->FieldByName("BirthDate")->AsDateTime() != QDateTimeToDateTime(date.startOfDay()))
                wrong << where + QStringLiteral(": stored %1").arg(Users()->FieldByName("BirthDate")->AsString());
            // Opened again and saved with nothing changed.
            Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
                const QString shown = Shown(AForm.dtDOB);
                if (shown != AForm.dtDOB->locale().toString(date, AForm.dtDOB->displayFormat()) || AForm.BirthDateEmpty())
                    wrong << where + QStringLiteral(": shows \"%1\"").arg(shown);
                AForm.ClickButton(AForm.btnOK);
            });
            OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
            Users()->First();
            if (Users()->FieldByName("BirthDate")->AsDateTime() != QDateTimeToDateTime(date.startOfDay()))
                wrong << where + QStringLiteral(": kept %1").arg(Users()->FieldByName("BirthDate")->AsString());
        }
    }
    hv::setFormatSettings(hv::FormatSettings::english());
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}
