// A whole date typed into the date fields of the dialogs, under the date formats the program
// takes from the system in several locales, with the typing support the application object
// installs: the date typed, with a four- or two-digit year (two digits fall in the program's
// century window), one or two digits for the day and month, and the locale's separator or
// another common one; taken when the typing ends with Enter or by leaving the field, and
// shown as it is returned.
#include "test_athlete_fixture.h"

#include "dialogs/Form_Goal.h"
#include "dialogs/Form_SendTo.h"
#include "foundation/DateRangePicker.h"
#include "foundation/HVDateTime.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeSections.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using hvtest::AthleteTest;

namespace typed_dates {

struct TLocaleCase {
    const char *name;
    QLocale locale;
};

const TLocaleCase kLocales[] = {
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
    {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom)},
    {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
    {"C", QLocale::c()},
};

enum TEnd { EndWithEnter, EndByLeaving };

struct TTyping {
    QString keys;
    QDate expected;
    TEnd end;
};

TDateTime TypingToday() { return EncodeDate(2026, 6, 15); }

// The keys for ADate in a field's format without its weekday: the year with four or two
// digits, the day and month with one or two, the format's separator or another one.
QString KeysFor(const QString &AFormat, const QDate &ADate, bool ALongYear, bool APadded, bool AOtherSeparator) {
    QString format = AFormat;
    format = format.remove(QRegularExpression(QStringLiteral("d{3,}[^dMy]*"))).trimmed();
    if (ALongYear && !format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    if (!ALongYear)
        format.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    if (!APadded)
        format.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
    QString keys = QLocale::c().toString(ADate, format);
    if (AOtherSeparator)
        for (QChar &c : keys)
            if (QStringLiteral("/.-").contains(c))
                c = format.contains(QLatin1Char('/')) ? QLatin1Char('.') : QLatin1Char('/');
    return keys;
}

// What is typed into a field of AFormat: a 31st over a month of 30 days (the field shows
// 15 June 2026) in the last century, a day and month of one digit, and the first and last
// year of the window a two-digit year falls in (1976 to 2075 in 2026).
QList<TTyping> TypingsFor(const QString &AFormat) {
    QList<TTyping> typings;
    auto add = [&](const QDate &ADate, bool ALongYear, bool APadded, bool AOther) {
        for (const TEnd end : {EndWithEnter, EndByLeaving})
            typings << TTyping{KeysFor(AFormat, ADate, ALongYear, APadded, AOther), ADate, end};
    };
    for (const bool longYear : {true, false})
        for (const bool other : {false, true}) {
            add(QDate(1999, 12, 31), longYear, true, other);
            for (const bool padded : {true, false})
                add(QDate(2024, 3, 5), longYear, padded, other);
        }
    add(QDate(2075, 12, 31), false, true, false);
    add(QDate(1976, 1, 1), false, false, true);
    return typings;
}

// Ctrl+A in the field, the keys, then Enter or a click on AElsewhere (another field, a button
// or a ribbon command, which takes no focus).
void TypeDate(QDateTimeEdit *AField, const TTyping &ATyping, QWidget *AElsewhere) {
    QApplication::setActiveWindow(AField->window());
    AField->setFocus();
    QApplication::processEvents();
    QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(AField, ATyping.keys);
    if (ATyping.end == EndWithEnter)
        QTest::keyClick(AField, Qt::Key_Return);
    else
        QTest::mouseClick(AElsewhere, Qt::LeftButton);
    QApplication::processEvents();
}

// The button of a ribbon command (which takes no focus when clicked).
QToolButton *RibbonButton(QWidget *AForm, QAction *ACommand) {
    for (QToolButton *b : AForm->findChildren<QToolButton *>())
        if (b->defaultAction() == ACommand && b->isVisible())
            return b;
    ADD_FAILURE() << "no button for " << ACommand->objectName().toStdString();
    return nullptr;
}

} // namespace typed_dates

using namespace typed_dates;

class TypedDates : public AthleteTest {
protected:
    void SetUp() override {
        AthleteTest::SetUp();
        hv::SelectDateTimeSectionsOnClick(qApp);   // what the program's application object installs
        hv::setClock([] { return TypingToday() + 0.5; });
        Users()->AppendRecord({"Ann"});
        Users()->First();
    }
    void TearDown() override {
        hv::setFormatSettings(hv::FormatSettings::english());
        AthleteTest::TearDown();
    }

    // One field of a dialog: types ATyping into it as the dialog is shown through its entry
    // procedure and answers the date the procedure hands back, and the field's text.
    struct TField {
        const char *name;
        std::function<QDate(const TTyping &, QString &)> type;
    };

    std::vector<TField> Fields() {
        std::vector<TField> fields;
        auto zoneDialog = [](auto *AForm, const TTyping &ATyping, QString &AShown) {
            AForm->SetEffectiveDate(TypingToday());
            TypeDate(AForm->dtEffectiveDate, ATyping, AForm->btnOK);
            AShown = AForm->dtEffectiveDate->text();
            if (AForm->isVisible())
                AForm->ClickButton(AForm->btnOK);
        };
        fields.push_back({"heart zone date", [this, zoneDialog](const TTyping &ATyping, QString &AShown) {
                              Next<TfrmHeartZones>([&](TfrmHeartZones &f) { zoneDialog(&f, ATyping, AShown); });
                              TDateTime date = 0;
                              QString sport;
                              int z[5];
                              EXPECT_TRUE(AddHeartZones(date, sport, z[0], z[1], z[2], z[3], z[4]));
                              return DateTimeToQDateTime(date).date();
                          }});
        fields.push_back({"power zone date", [this, zoneDialog](const TTyping &ATyping, QString &AShown) {
                              Next<TfrmPowerZones>([&](TfrmPowerZones &f) { zoneDialog(&f, ATyping, AShown); });
                              TDateTime date = 0;
                              QString sport;
                              int z[7];
                              EXPECT_TRUE(AddPowerZones(date, sport, z[0], z[1], z[2], z[3], z[4], z[5], z[6]));
                              return DateTimeToQDateTime(date).date();
                          }});
        fields.push_back({"goal completion date", [this](const TTyping &ATyping, QString &AShown) {
                              const QString goal = QStringLiteral("goal %1").arg(dm->cdsGoals->RecordCount());
                              Next<TfrmGoal>([&](TfrmGoal &f) {
                                  f.edtGoal->setText(goal);
                                  f.cbxPerson->setCurrentText(QStringLiteral("Ann"));
                                  f.SetCompletionDate(TypingToday());
                                  // The ribbon's Save and Close is clicked: it takes no focus.
                                  TypeDate(f.dtCompleted, ATyping, RibbonButton(&f, f.dxmSaveAndClose));
                                  AShown = f.dtCompleted->text();
                                  if (f.isVisible())
                                      f.dxmSaveAndClose->trigger();
                              });
                              EXPECT_TRUE(NewGoal());
                              EXPECT_TRUE(dm->cdsGoals->Locate(QStringLiteral("Goal"), goal));
                              return DateTimeToQDateTime(dm->cdsGoals->FieldByName(QStringLiteral("Date"))->AsDateTime()).date();
                          }});
        for (const bool empty : {false, true})
            fields.push_back({empty ? "empty date of birth" : "date of birth", [this, empty](const TTyping &ATyping, QString &AShown) {
                                  Users()->First();
                                  Users()->Edit();
                                  if (empty)
                                      Users()->FieldByName(QStringLiteral("BirthDate"))->Clear();
                                  else
                                      Users()->FieldByName(QStringLiteral("BirthDate"))->SetAsDateTime(TypingToday());
                                  Users()->Post();
                                  Next<TUserMaintenance>([&](TUserMaintenance &f) {
                                      TypeDate(f.dtDOB, ATyping, RibbonButton(&f, f.dxmSaveAndClose));
                                      AShown = f.dtDOB->text();
                                      if (f.isVisible())
                                          f.dxmSaveAndClose->trigger();
                                  });
                                  OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
                                  Users()->First();
                                  return DateTimeToQDateTime(Users()->FieldByName(QStringLiteral("BirthDate"))->AsDateTime()).date();
                              }});
        for (const bool from : {true, false})
            fields.push_back({from ? "send from date" : "send to date", [from](const TTyping &ATyping, QString &AShown) {
                                  TfrmSendTo form;
                                  // The other date far off, so that neither follows the other.
                                  form.SetPeriod(from ? TypingToday() : EncodeDate(1800, 1, 1), from ? EncodeDate(2200, 1, 1) : TypingToday());
                                  form.show();
                                  QDateEdit *field = from ? form.dtFrom : form.dtTo;
                                  TypeDate(field, ATyping, from ? form.dtTo : form.dtFrom);
                                  AShown = field->text();
                                  return DateTimeToQDateTime(from ? form.FromDate() : form.ToDate()).date();
                              }});
        for (const bool start : {true, false})
            fields.push_back({start ? "range start" : "range end", [this, start](const TTyping &ATyping, QString &AShown) {
                                  Next<TfrmDateRangePicker>([&](TfrmDateRangePicker &f) {
                                      THVDateTime *field = start ? f.dtStart : f.dtEnd;
                                      TypeDate(field, ATyping, f.btnOK);
                                      AShown = field->text();
                                      if (f.isVisible())
                                          f.btnOK->click();
                                  });
                                  TDateTime from = start ? TypingToday() : EncodeDate(1800, 1, 1), to = start ? EncodeDate(2200, 1, 1) : TypingToday();
                                  bool today = false;
                                  EXPECT_TRUE(GetDateRange(from, to, today));
                                  return DateTimeToQDateTime(start ? from : to).date();
                              }});
        return fields;
    }
};

TEST_F(TypedDates, AWholeDateTypedIntoADialogsDateIsThatDate) {
    for (const TLocaleCase &locale : kLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(locale.locale));
        QString format = hv::formatSettings().shortDatePattern;
        format.replace(QLatin1Char('m'), QLatin1Char('M'));
        for (const TField &field : Fields())
            for (const TTyping &typing : TypingsFor(format)) {
                QString shown;
                const QDate date = field.type(typing, shown);
                const char *end = typing.end == EndWithEnter ? " and Enter" : " and leaving";
                EXPECT_EQ(date.toString(Qt::ISODate).toStdString(), typing.expected.toString(Qt::ISODate).toStdString()) << locale.name << " " << field.name << ": " << typing.keys.toStdString() << end
                                                 << " shows " << shown.toStdString();
                EXPECT_EQ(shown.toStdString(), QLocale().toString(typing.expected, format).toStdString())
                    << locale.name << " " << field.name << ": " << typing.keys.toStdString() << end;
            }
    }
}

// Keys typed into a dialog's date are read in the order the field shows (the system's): a day
// and month without a year are that day of the year shown, a whole date is the date typed. Keys
// that can make no date in that order never give a date: the dialog hands back the date the
// field had (an empty date of birth stays empty).
TEST_F(TypedDates, KeysAreReadInTheFieldsOrderOrNotTaken) {
    // The date where the day comes first and where the month does; none: the keys are not taken.
    struct Case { const char *keys; QDate dayFirst, monthFirst; };
    const Case cases[] = {
        {"31/12", QDate(2026, 12, 31), {}},
        {"5/3", QDate(2026, 3, 5), QDate(2026, 5, 3)},
        {"12/31/1999", {}, QDate(1999, 12, 31)},
        {"13/13/2020", {}, {}},
        {"5/14/2021", {}, QDate(2021, 5, 14)},
    };
    for (const TLocaleCase &locale : kLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(locale.locale));
        QString format = hv::formatSettings().shortDatePattern;
        format.replace(QLatin1Char('m'), QLatin1Char('M'));
        const bool monthFirst = format.indexOf(QLatin1Char('M')) < format.indexOf(QLatin1Char('d'));
        for (const TField &field : Fields())
            for (const Case &c : cases)
                for (const TEnd end : {EndWithEnter, EndByLeaving}) {
                    const QDate typed = monthFirst ? c.monthFirst : c.dayFirst;
                    const bool empty = QByteArray(field.name) == "empty date of birth";
                    const QDate kept = empty ? DateTimeToQDateTime(0).date() : DateTimeToQDateTime(TypingToday()).date();
                    const QDate expected = typed.isValid() ? typed : kept;
                    QString shown;
                    const QDate date = field.type(TTyping{QString::fromLatin1(c.keys), expected, end}, shown);
                    const char *how = end == EndWithEnter ? " and Enter" : " and leaving";
                    EXPECT_EQ(date.toString(Qt::ISODate).toStdString(), expected.toString(Qt::ISODate).toStdString())
                        << locale.name << " " << field.name << ": " << c.keys << how << " shows " << shown.toStdString();
                    if (!empty || typed.isValid())
                        EXPECT_EQ(shown.toStdString(), QLocale().toString(expected, format).toStdString()) << locale.name << " " << field.name << ": " << c.keys << how;
                }
    }
}
