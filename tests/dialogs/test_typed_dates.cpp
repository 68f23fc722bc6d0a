// What is typed into the date fields of the dialogs, under the date formats the program takes
// from the system in several locales, as a user types it: read whole once the typing ends,
// however the field got the keyboard (Tab, a click on any of its parts, Ctrl+A, its window
// getting the keyboard back) and however the typing ended (Tab, Enter, a click elsewhere, the
// dialog's save). What the field shows is what it holds and what the dialog hands back; a text
// that is no date is refused and the date kept (an empty date of birth stays empty).
#include "test_athlete_fixture.h"

#include "dialogs/Form_Goal.h"
#include "dialogs/Form_SendTo.h"
#include "dialogs/HVUserGrid.h"
#include "foundation/DateRangePicker.h"
#include "foundation/HVDateTime.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/TypingWays.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QTest>
#include <QToolButton>

using hvtest::AthleteTest;
using hvtest::DateKeys;
using hvtest::In;

namespace typed_dates {

using hvtest::Out;

TDateTime TypingToday() { return EncodeDate(2026, 6, 15); }

// One typing: the keys (none: what the field shows) and the date they give (none: refused);
// in a date of birth, where a year of two digits is of the past and no date is after today,
// the date they give there.
struct TTyping {
    QString keys;
    std::optional<QDate> expected;
    std::optional<QDate> birth = expected;
};

QList<TTyping> TypingsFor(const QString &AOrder) {
    const bool monthFirst = AOrder.startsWith(QLatin1Char('M'));
    return {
        {hvtest::KeysForDate(AOrder, {1999, 12, 31}, DateKeys::Whole), QDate(1999, 12, 31)},
        {hvtest::KeysForDate(AOrder, {2024, 3, 5}, DateKeys::TwoDigitYear), QDate(2024, 3, 5)},
        // Of this year, after today: none of a birth.
        {hvtest::KeysForDate(AOrder, {2026, 12, 31}, DateKeys::DayAndMonth), QDate(2026, 12, 31), std::nullopt},
        {hvtest::KeysForDate(AOrder, {1985, 12, 24}, DateKeys::MonthName), QDate(1985, 12, 24)},
        {hvtest::KeysForDate(AOrder, {2075, 12, 31}, DateKeys::OtherSeparator).replace(QStringLiteral("2075"), QStringLiteral("75")), QDate(2075, 12, 31),
         QDate(1975, 12, 31)},
        {hvtest::KeysForDate(AOrder, {2045, 12, 3}, DateKeys::TwoDigitYear), QDate(2045, 12, 3), QDate(1945, 12, 3)},
        {hvtest::KeysForDate(AOrder, {1976, 1, 1}, DateKeys::Digits), QDate(1976, 1, 1)},
        {hvtest::KeysForDate(AOrder, {2026, 2, 28}, DateKeys::Whole).replace(QStringLiteral("28"), QStringLiteral("30")), QDate(2026, 2, 28)},
        {monthFirst ? QStringLiteral("31/12/1999") : QStringLiteral("12/31/1999"), std::nullopt},
        {QStringLiteral("13/13/2020"), std::nullopt},
        // Digits that are two dates (11/20/2026 and 1/1/2026; of a birth 11/20/1926) are refused;
        // day first, the 20th month is none.
        {QStringLiteral("112026"), monthFirst ? std::nullopt : std::optional<QDate>(QDate(2026, 1, 1))},
        {hvtest::KeysForDate(AOrder, {2030, 12, 24}, DateKeys::Whole), QDate(2030, 12, 24), std::nullopt},
    };
}

// A click on a button of the ribbon (which takes no focus) or of the dialog.
void Click(QWidget *AButton) {
    EXPECT_NE(AButton, nullptr);
    if (AButton)
        QTest::mouseClick(AButton, Qt::LeftButton);
    QApplication::processEvents();
}

QToolButton *RibbonButton(QWidget *AForm, QAction *ACommand) {
    for (QToolButton *b : AForm->findChildren<QToolButton *>())
        if (b->defaultAction() == ACommand && b->isVisible())
            return b;
    ADD_FAILURE() << "no button for " << ACommand->objectName().toStdString();
    return nullptr;
}

// What one typing left in the field while its dialog was still open.
struct TSeen {
    QString keys;
    bool open = false;
    QDate held;
    QString shown, expectShown, typedShown;
    bool marked = false;
};

// The way in, the keys, the way out; then, with the dialog still open, what the field holds,
// and the dialog saved as it stands.
void Type(hv::DateTimeEdit *AField, const TTyping &ATyping, const hvtest::TWayIn &AIn, Out AOut, QWidget *ASave, TSeen &ASeen) {
    QPointer<QWidget> window = AField->window();
    ASeen.keys = ATyping.keys.isEmpty() ? AField->text() : ATyping.keys;
    hvtest::GetInto(AField, AIn.in, AIn.part);
    QTest::keyClicks(AField, ASeen.keys);
    QApplication::processEvents();
    ASeen.typedShown = hvtest::LineOf(AField)->text();
    hvtest::GetOutOf(AField, AOut, ASave);
    ASeen.open = window && window->isVisible();
    if (!ASeen.open)
        return;
    ASeen.held = AField->date();
    ASeen.shown = AField->text();
    ASeen.expectShown = AField->ShowsNoValue() ? AField->specialValueText() : AField->locale().toString(AField->dateTime(), AField->displayFormat());
    ASeen.marked = AField->ShowsRefusal();
    Click(ASave);
}

} // namespace typed_dates

using namespace typed_dates;

class TypedDates : public AthleteTest {
protected:
    void SetUp() override {
        AthleteTest::SetUp();
        hv::setClock([] { return TypingToday() + 0.5; });
        Users()->AppendRecord({"Ann"});
        Users()->First();
    }
    void TearDown() override {
        hv::setFormatSettings(hv::FormatSettings::english());
        AthleteTest::TearDown();
    }

    // One field of a dialog: types into it as the dialog is shown through its entry procedure
    // and answers the date the procedure hands back.
    struct TField {
        const char *name;
        QDate before;   // invalid: the field shows no date
        std::function<QDate(const TTyping &, const hvtest::TWayIn &, Out, TSeen &)> type;
        bool birth = false;   // a date of birth
    };

    // The date each field holds when its dialog opens.
    TDateTime held = TypingToday();

    std::vector<TField> Fields() {
        std::vector<TField> fields;
        const QDate today = DateTimeToQDateTime(held).date();
        auto zoneDialog = [held = held](auto *AForm, const TTyping &ATyping, const hvtest::TWayIn &AIn, Out AOut, TSeen &ASeen) {
            AForm->SetEffectiveDate(held);
            Type(AForm->dtEffectiveDate, ATyping, AIn, AOut, AForm->btnOK, ASeen);
        };
        fields.push_back({"heart zone date", today, [this, zoneDialog](const TTyping &T, const hvtest::TWayIn &I, Out O, TSeen &S) {
                              Next<TfrmHeartZones>([&](TfrmHeartZones &f) { zoneDialog(&f, T, I, O, S); });
                              TDateTime date = 0;
                              QString sport;
                              int z[5];
                              EXPECT_TRUE(AddHeartZones(date, sport, z[0], z[1], z[2], z[3], z[4]));
                              return DateTimeToQDateTime(date).date();
                          }});
        fields.push_back({"power zone date", today, [this, zoneDialog](const TTyping &T, const hvtest::TWayIn &I, Out O, TSeen &S) {
                              Next<TfrmPowerZones>([&](TfrmPowerZones &f) { zoneDialog(&f, T, I, O, S); });
                              TDateTime date = 0;
                              QString sport;
                              int z[7];
                              EXPECT_TRUE(AddPowerZones(date, sport, z[0], z[1], z[2], z[3], z[4], z[5], z[6]));
                              return DateTimeToQDateTime(date).date();
                          }});
        fields.push_back({"goal completion date", today, [this](const TTyping &T, const hvtest::TWayIn &I, Out O, TSeen &S) {
                              const QString goal = QStringLiteral("goal %1").arg(dm->cdsGoals->RecordCount());
                              Next<TfrmGoal>([&](TfrmGoal &f) {
                                  f.edtGoal->setText(goal);
                                  f.cbxPerson->setCurrentText(QStringLiteral("Ann"));
                                  f.SetCompletionDate(held);
                                  Type(f.dtCompleted, T, I, O, RibbonButton(&f, f.dxmSaveAndClose), S);
                              });
                              EXPECT_TRUE(NewGoal());
                              EXPECT_TRUE(dm->cdsGoals->Locate(QStringLiteral("Goal"), goal));
                              return DateTimeToQDateTime(dm->cdsGoals->FieldByName(QStringLiteral("Date"))->AsDateTime()).date();
                          }});
        for (const bool empty : {false, true})
            fields.push_back({empty ? "empty date of birth" : "date of birth", empty ? QDate() : today,
                              [this, empty](const TTyping &T, const hvtest::TWayIn &I, Out O, TSeen &S) {
                                  Users()->First();
                                  Users()->Edit();
                                  if (empty)
                                      Users()->FieldByName(QStringLiteral("BirthDate"))->Clear();
                                  else
                                      Users()->FieldByName(QStringLiteral("BirthDate"))->SetAsDateTime(held);
                                  Users()->Post();
                                  Next<TUserMaintenance>([&](TUserMaintenance &f) { Type(f.dtDOB, T, I, O, RibbonButton(&f, f.dxmSaveAndClose), S); });
                                  OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
                                  Users()->First();
                                  hv::Field *birth = Users()->FieldByName(QStringLiteral("BirthDate"));
                                  return birth->IsNull() ? QDate() : DateTimeToQDateTime(birth->AsDateTime()).date();
                              },
                              true});
        for (const bool from : {true, false})
            fields.push_back({from ? "send from date" : "send to date", today, [held = held, from](const TTyping &T, const hvtest::TWayIn &I, Out O, TSeen &S) {
                                  TfrmSendTo form;
                                  // The other date far off, so that neither follows the other.
                                  form.SetPeriod(from ? held : EncodeDate(1800, 1, 1), from ? EncodeDate(2200, 1, 1) : held);
                                  form.show();
                                  // Its OK asks for an address first and keeps the dialog open.
                                  hvtest::dialogs().answer(mrOk);
                                  hvtest::dialogs().answer(mrOk);
                                  Type(from ? form.dtFrom : form.dtTo, T, I, O, form.btnOK, S);
                                  return DateTimeToQDateTime(from ? form.FromDate() : form.ToDate()).date();
                              }});
        for (const bool start : {true, false})
            fields.push_back({start ? "range start" : "range end", today, [this, start](const TTyping &T, const hvtest::TWayIn &I, Out O, TSeen &S) {
                                  Next<TfrmDateRangePicker>([&](TfrmDateRangePicker &f) { Type(start ? f.dtStart : f.dtEnd, T, I, O, f.btnOK, S); });
                                  TDateTime from = start ? held : EncodeDate(1800, 1, 1), to = start ? EncodeDate(2200, 1, 1) : held;
                                  bool today = false;
                                  EXPECT_TRUE(GetDateRange(from, to, today));
                                  return DateTimeToQDateTime(start ? from : to).date();
                              }});
        return fields;
    }
};

// Every way in with every way out, the typings in turn, in each dialog under each locale.
TEST_F(TypedDates, WhatIsTypedIsReadWholeHeldShownAndHandedBack) {
    QStringList wrong;
    for (const hvtest::TTypingLocale &locale : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(locale.locale));
        const QString order = hv::DateOrderOf(hv::DateEditFormat(hv::formatSettings(), false));
        const QList<TTyping> typings = TypingsFor(order);
        int next = 0;
        for (const TField &field : Fields()) {
            // The ways into this field: its parts as it shows a date.
            QList<hvtest::TWayIn> ways = {{In::Tab, 0}, {In::SelectAll, 0}, {In::WindowBack, 0}};
            const int parts = field.before.isValid() ? 3 : 1;
            for (int p = 0; p < parts; ++p)
                ways.append({In::ClickPart, p});
            for (const Out out : {Out::Tab, Out::Enter, Out::ClickElsewhere, Out::Save})
                for (const hvtest::TWayIn &way : ways) {
                    const TTyping &typing = typings.at(next++ % typings.size());
                    TSeen seen;
                    const QDate returned = field.type(typing, way, out, seen);
                    const std::optional<QDate> &taken = field.birth ? typing.birth : typing.expected;
                    const QDate expected = taken.value_or(field.before);
                    const QString how = QStringLiteral("%1 %2: \"%3\" in by %4, out by %5")
                                            .arg(QString::fromLatin1(locale.name), QString::fromLatin1(field.name), typing.keys,
                                                 hvtest::Describe(way.in, way.part), hvtest::Describe(out));
                    if (seen.typedShown != seen.keys)
                        wrong << how + QStringLiteral(": showed \"%1\" while typed").arg(seen.typedShown);
                    if (returned != expected)
                        wrong << how + QStringLiteral(": handed back %1").arg(returned.toString(Qt::ISODate));
                    if (seen.open && (seen.held != (expected.isValid() ? expected : seen.held) || seen.shown != seen.expectShown || seen.marked != !taken))
                        wrong << how + QStringLiteral(": held %1, shown \"%2\"%3").arg(seen.held.toString(Qt::ISODate), seen.shown, seen.marked ? QStringLiteral(" marked") : QString());
                    if (!seen.open && !taken)
                        wrong << how + QStringLiteral(": the dialog closed on a text that was refused");
                }
        }
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// What each date field shows, typed back over it and saved, is the date it held: the year shows
// with four digits, so no date falls into another century on its way back. The athletes' card
// shows a date of birth as its field does.
TEST_F(TypedDates, WhatAFieldShowsTypedBackIsTheDateItHeld) {
    QStringList wrong;
    for (const hvtest::TTypingLocale &locale : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(locale.locale));
        for (const QDate date : {QDate(1965, 12, 24), QDate(1945, 12, 3), QDate(2065, 12, 24), QDate(2026, 6, 15)}) {
            held = QDateTimeToDateTime(QDateTime(date, QTime(0, 0)));
            for (const TField &field : Fields()) {
                if (!field.before.isValid())
                    continue;
                TSeen seen;
                const QDate returned = field.type({QString(), date}, {In::SelectAll, 0}, Out::Save, seen);
                const QString how = QStringLiteral("%1 %2 holding %3, shown \"%4\"")
                                        .arg(QString::fromLatin1(locale.name), QString::fromLatin1(field.name), date.toString(Qt::ISODate), seen.keys);
                if (returned != date)
                    wrong << how + QStringLiteral(": handed back %1").arg(returned.toString(Qt::ISODate));
                if (!field.birth)
                    continue;
                THVUserGrid grid;
                hv::GridViewData &cards = AddAthleteCards(grid, Users())->Data();
                cards.Rebuild();
                const QString card = cards.CellText(0, cards.ColumnIndex(QStringLiteral("vwUserBirthDate")));
                if (card != seen.keys)
                    wrong << how + QStringLiteral(": the card shows \"%1\"").arg(card);
            }
        }
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}
