// The exercise editor's date, time, duration and recurrence End-by as the user types into
// them, under the date formats the program takes from the system in several locales: what is
// typed is read whole once the typing ends, however the field got the keyboard (Tab, a click
// on any of its parts, Ctrl+A, its window getting the keyboard back) and however the typing
// ended (Tab, Enter, a click into another field, the ribbon's Save and Close). What the field
// shows is what it holds, and what is saved; a text that is no date is refused and the value
// kept.
#include "EditorFixture.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/TypingWays.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QRegularExpression>
#include <QToolTip>
#include <QWheelEvent>

namespace editor_typing {

using hvtest::DateKeys;
using hvtest::In;
using hvtest::KeysForDate;

using hvtest::Out;

QToolButton *SaveButton(TfrmMaintenance &AForm) {
    for (QToolButton *b : AForm.findChildren<QToolButton *>())
        if (b->defaultAction() == AForm.dxmSaveAndClose && b->isVisible())
            return b;
    return nullptr;
}

// One typing into a field: the keys and what the field holds after them (none: refused).
struct TTyping {
    QString keys;
    std::optional<QDateTime> expected;
};

} // namespace editor_typing

using namespace editor_typing;

namespace {

// The editor's fields typed into, with what each typing gives and how a saved row shows it.
struct TField {
    const char *name;
    hv::DateTimeEdit *(*get)(TfrmMaintenance &);
    int page;
    QDateTime before;
};

} // namespace

// The log page shown, today 15 June 2026; a new exercise in the editor, driven by AStep.
struct EditorTyping : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        hv::setClock([] { return EncodeDateTime(2026, 6, 15, 12, 0, 0, 0); });
        main->SetActivePage(apLog);
    }
    void TearDown() override {
        hv::setClock({});
        hv::setFormatSettings(hv::FormatSettings::english());
        EditorTest::TearDown();
    }
    void Edit(const std::function<void(TfrmMaintenance &)> &AStep) {
        WhileShown(AStep);
        main->InvokeNewItem(0);
    }
};

TEST_F(EditorTyping, WhatIsTypedIntoTheEditorsDatesAndTimesIsReadWholeHeldShownAndSaved) {
    const QDateTime before(QDate(2026, 6, 15), QTime(20, 25, 23));
    const TField fields[] = {
        {"dtDate", [](TfrmMaintenance &f) -> hv::DateTimeEdit * { return f.dtDate; }, 0, before},
        {"dtTime", [](TfrmMaintenance &f) -> hv::DateTimeEdit * { return f.dtTime; }, 0, before},
        {"dtDuration", [](TfrmMaintenance &f) -> hv::DateTimeEdit * { return f.dtDuration; }, 0, QDateTime(QDate(2000, 1, 1), QTime(1, 2, 3))},
        {"dtEndBy", [](TfrmMaintenance &f) -> hv::DateTimeEdit * { return f.dtEndBy; }, 5, QDateTime(QDate(2026, 6, 17), QTime(0, 0))},
    };
    QStringList wrong;
    for (const hvtest::TTypingLocale &l : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        for (const TField &field : fields) {
            const bool isDate = QByteArray(field.name) != "dtTime" && QByteArray(field.name) != "dtDuration";
            // What is typed, and what the field then holds.
            QList<TTyping> typings;
            Edit([&](TfrmMaintenance &f) {
                hv::DateTimeEdit *edit = field.get(f);
                edit->setLocale(l.locale);   // its day names as under that system locale
                const QString order = hv::DateOrderOf(edit->displayFormat());
                auto on = [&](const QDate &ADate) { return QDateTime(ADate, field.before.time()); };
                if (QByteArray(field.name) == "dtEndBy") {
                    typings = {{KeysForDate(order, {2026, 6, 19}, DateKeys::Whole), on({2026, 6, 19})},
                               {KeysForDate(order, {2026, 6, 18}, DateKeys::DayAndMonth), on({2026, 6, 18})},
                               {KeysForDate(order, {2026, 6, 20}, DateKeys::MonthName), on({2026, 6, 20})},
                               {KeysForDate(order, {2026, 6, 21}, DateKeys::TwoDigitYear), on({2026, 6, 21})},
                               {QStringLiteral("13/13/2026"), std::nullopt}};
                } else if (isDate) {
                    typings = {{KeysForDate(order, {1999, 12, 31}, DateKeys::Whole), on({1999, 12, 31})},
                               {KeysForDate(order, {2026, 12, 31}, DateKeys::DayAndMonth), on({2026, 12, 31})},
                               {KeysForDate(order, {2026, 3, 5}, DateKeys::DayAndMonth), on({2026, 3, 5})},
                               {KeysForDate(order, {2026, 12, 31}, DateKeys::MonthName), on({2026, 12, 31})},
                               {KeysForDate(order, {1985, 12, 24}, DateKeys::TwoDigitYear), on({1985, 12, 24})},
                               {KeysForDate(order, {2024, 3, 5}, DateKeys::Digits), on({2024, 3, 5})},
                               {KeysForDate(order, {2024, 2, 29}, DateKeys::OtherSeparator), on({2024, 2, 29})},
                               // The 31st of a month of 30 days: the month's last.
                               {KeysForDate(order, {2026, 6, 30}, DateKeys::Whole).replace(QStringLiteral("30"), QStringLiteral("31")), on({2026, 6, 30})},
                               // A month-first date where the day comes first, and the other way round.
                               {order.startsWith(QLatin1Char('M')) ? QStringLiteral("31/12/1999") : QStringLiteral("12/31/1999"), std::nullopt},
                               {QStringLiteral("12/31/20266"), std::nullopt}};
                } else {
                    auto at = [&](int h, int m, int s) { return QDateTime(field.before.date(), QTime(h, m, s)); };
                    typings = {{QStringLiteral("07:30:00"), at(7, 30, 0)}, {QStringLiteral("7:30"), at(7, 30, 0)},
                               {QStringLiteral("7"), at(7, 0, 0)},         {QStringLiteral("0:45:09"), at(0, 45, 9)},
                               {QStringLiteral("25:00"), std::nullopt}};
                }
            });
            // Every way in with every way out; the typings in turn.
            int next = 0;
            for (const Out out : {Out::Tab, Out::Enter, Out::ClickElsewhere, Out::Save}) {
                QList<hvtest::TWayIn> ways;
                Edit([&](TfrmMaintenance &f) {
                    f.dxmShowGeneralClick(field.page);
                    ways = hvtest::WaysInto(field.get(f));
                });
                for (const hvtest::TWayIn &way : ways) {
                    const TTyping typing = typings.at(next++ % typings.size());
                    const QString how = QStringLiteral("%1 %2: \"%3\" in by %4, out by %5")
                                            .arg(QString::fromLatin1(l.name), QString::fromLatin1(field.name), typing.keys,
                                                 hvtest::Describe(way.in, way.part), hvtest::Describe(out));
                    QDateTime held, saved;
                    QString shown, expectShown;
                    bool marked = false, closed = false;
                    while (Master()->RecordCount() > 0) {
                        Master()->First();
                        Master()->Delete();
                    }
                    Edit([&](TfrmMaintenance &f) {
                        Choose(f, "Ann", "Running");
                        f.dxmShowGeneralClick(field.page);
                        if (QByteArray(field.name) == "dtEndBy") {
                            f.dtDate->SetDateTime(EncodeDate(2026, 6, 15));
                            f.radEndBy->click();
                        }
                        hv::DateTimeEdit *edit = field.get(f);
                        edit->setLocale(l.locale);
                        edit->setDateTime(field.before);
                        hvtest::GetInto(edit, way.in, way.part);
                        QTest::keyClicks(edit, typing.keys);
                        QApplication::processEvents();
                        if (hvtest::LineOf(edit)->text() != typing.keys)
                            wrong << how + QStringLiteral(": shows \"%1\" while typed").arg(hvtest::LineOf(edit)->text());
                        QPointer<TfrmMaintenance> guard(&f);
                        hvtest::GetOutOf(edit, out, SaveButton(f));
                        closed = !guard || !guard->isVisible();
                        if (!closed) {
                            held = edit->dateTime();
                            shown = edit->text();
                            expectShown = edit->locale().toString(held, edit->displayFormat());
                            marked = edit->ShowsRefusal();
                            // Saved as it stands.
                            if (QToolButton *save = SaveButton(f))
                                QTest::mouseClick(save, Qt::LeftButton);
                        }
                    });
                    const QDateTime expected = typing.expected.value_or(field.before);
                    if (!closed) {
                        const bool right = isDate ? held.date() == expected.date() : held.time() == expected.time();
                        if (!right || shown != expectShown || marked != !typing.expected)
                            wrong << how + QStringLiteral(": holds %1, shows %2%3").arg(held.toString(Qt::ISODate), shown, marked ? QStringLiteral(" marked") : QString());
                    } else if (!typing.expected) {
                        wrong << how + QStringLiteral(": the editor closed on a text that was refused");
                        continue;
                    }
                    // What was saved.
                    QStringList dates;
                    QDateTime last;
                    TDateTime duration = 0;
                    for (Master()->First(); !Master()->Eof(); Master()->Next()) {
                        const QDateTime when = DateTimeToQDateTime(Master()->FieldByName("DateTime")->AsDateTime());
                        last = !last.isValid() || when > last ? when : last;
                        duration = Master()->FieldByName("Duration")->AsDateTime();
                        dates << last.toString(Qt::ISODate);
                    }
                    QString want, got;
                    if (QByteArray(field.name) == "dtDate") {
                        want = expected.date().toString(Qt::ISODate);
                        got = last.date().toString(Qt::ISODate);
                    } else if (QByteArray(field.name) == "dtTime") {
                        want = expected.time().toString(Qt::ISODate);
                        got = last.time().toString(Qt::ISODate);
                    } else if (QByteArray(field.name) == "dtDuration") {
                        want = expected.time().toString(Qt::ISODate);
                        got = DateTimeToQDateTime(duration).time().toString(Qt::ISODate);
                    } else {
                        // A daily recurrence from the 15th up to the date typed: its last day.
                        want = expected.date().toString(Qt::ISODate);
                        got = last.date().toString(Qt::ISODate);
                    }
                    if (got != want || dates.isEmpty())
                        wrong << how + QStringLiteral(": saved %1 (%2)").arg(got, dates.join(QStringLiteral(", ")));
                }
            }
        }
    }
    hv::setFormatSettings(hv::FormatSettings::english());
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// A click on the day, a day and month typed, one wheel step: the
// step goes from the date typed, and the field keeps what it shows when it is left and saved.
TEST_F(EditorTyping, AWheelStepAfterTypingIsKeptAndSaved) {
    QString shown;
    Edit([&](TfrmMaintenance &f) {
        Choose(f, "Ann", "Running");
        f.dtDate->SetDateTime(EncodeDateTime(2026, 6, 15, 9, 30, 0, 0));
        hvtest::GetInto(f.dtDate, In::ClickPart, 1);   // the day, after the weekday
        QTest::keyClicks(f.dtDate, QStringLiteral("5/3/"));
        QLineEdit *line = hvtest::LineOf(f.dtDate);
        const QPoint at(line->width() / 2, line->height() / 2);
        QWheelEvent wheel(at, line->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.dtDate, &wheel);
        QApplication::processEvents();
        shown = f.dtDate->text();
        hvtest::GetInto(f.dtTime, In::ClickPart, 0);
        EXPECT_EQ(f.dtDate->text(), shown) << "after a click into the time";
        QTest::mouseClick(SaveButton(f), Qt::LeftButton);
    });
    ASSERT_EQ(Master()->RecordCount(), 1);
    Master()->First();
    const QDate saved = DateTimeToQDateTime(Master()->FieldByName("DateTime")->AsDateTime()).date();
    EXPECT_EQ(FormatDateTime("ddd dd/mm/yyyy", QDateTimeToDateTime(saved.startOfDay())), shown);
    // One step from the date typed, in whichever part the wheel was over.
    const QList<QDate> stepped = {{2026, 3, 6}, {2026, 4, 5}, {2027, 3, 5}};
    EXPECT_TRUE(stepped.contains(saved)) << saved.toString(Qt::ISODate).toStdString();
}

// The pace is typed as minutes and seconds, and saved so; three numbers stay hours, minutes
// and seconds, and a text that is no pace is refused in those words. The duration beside it
// keeps reading hours first.
TEST_F(EditorTyping, APaceIsTypedAsMinutesAndSeconds) {
    struct Case { const char *field; const char *keys; QTime saved; };
    const Case cases[] = {
        {"dtPaceAvg", "5:30", {0, 5, 30}},     {"dtPaceAvg", "05:30", {0, 5, 30}}, {"dtPaceAvg", "4.45", {0, 4, 45}},
        {"dtPaceAvg", "530", {0, 5, 30}},      {"dtPaceAvg", "1:05:30", {1, 5, 30}}, {"dtPaceAvg", "00:05:30", {0, 5, 30}},
        {"dtPaceAvg", "5:30 pm", {0, 0, 0}},   {"dtPaceAvg", "75:00", {0, 0, 0}},  {"dtDuration", "5:30", {5, 30, 0}},
    };
    QStringList wrong;
    for (const hvtest::TTypingLocale &l : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        for (const Case &c : cases) {
            const bool pace = QByteArray(c.field) == "dtPaceAvg";
            const bool refused = !c.saved.isValid() || c.saved == QTime(0, 0);
            QString tip, shown;
            while (Master()->RecordCount() > 0) {
                Master()->First();
                Master()->Delete();
            }
            Edit([&](TfrmMaintenance &f) {
                Choose(f, "Ann", "Running");
                hv::DateTimeEdit *edit = pace ? f.dtPaceAvg : f.dtDuration;
                hvtest::GetInto(edit, In::SelectAll, 0);
                QTest::keyClicks(edit, QString::fromLatin1(c.keys));
                QTest::keyClick(edit, Qt::Key_Tab);
                QApplication::processEvents();
                shown = edit->text();
                tip = edit->ShowsRefusal() ? QToolTip::text() : QString();
                QTest::mouseClick(SaveButton(f), Qt::LeftButton);
            });
            const QString how = QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(l.name), QString::fromLatin1(c.field), QString::fromLatin1(c.keys));
            if (Master()->RecordCount() != 1) {
                wrong << how + QStringLiteral(": nothing saved");
                continue;
            }
            Master()->First();
            const QTime saved = DateTimeToQDateTime(Master()->FieldByName(pace ? "PaceAverage" : "Duration")->AsDateTime()).time();
            const QString expectTip = refused ? QStringLiteral("Not a time (minutes:seconds): %1").arg(QString::fromLatin1(c.keys)) : QString();
            if (saved != c.saved || shown != c.saved.toString(QStringLiteral("HH:mm:ss")) || tip != expectTip)
                wrong << how + QStringLiteral(": saved %1, shown %2, tip \"%3\"").arg(saved.toString(Qt::ISODate), shown, tip);
        }
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// Digits alone in the exercise's date, in the order of the system's short date: where they
// are two dates the field can hold, a day, month and year of two digits each and a day and
// month of one with a year of four (11/20/2026 and 1/1/2026), or where two cuts of seven or
// five digits are, they are refused and the tip names both dates; where they are no date, the
// tip says how digits alone are read; otherwise they are the one date they can be. Four digits
// are a day and month of the year shown.
TEST_F(EditorTyping, DigitsThatAreTwoDatesAreRefused) {
    struct Case { const char *keys; QDate monthFirst, dayFirst; const char *monthFirstWhy, *dayFirstWhy; };
    const char *twoDatesDayFirst = "Two dates: 11/02/2026 or 01/12/2026; type it with separators";
    const Case cases[] = {
        {"112026", {}, {2026, 1, 1}, "Two dates: 11/20/2026 or 1/1/2026; type it with separators", ""},   // day first, the 20th month is none
        {"111926", {}, {1926, 1, 1}, "Two dates: 11/19/2026 or 1/1/1926; type it with separators", ""},
        {"132026", {2026, 1, 3}, {2026, 3, 1}, "", ""},          // no 13th month, no 20th
        {"123126", {2026, 12, 31}, {}, "", "No day/month/year in these digits"},   // not 1/2/3126
        {"311226", {}, {2026, 12, 31}, "No month/day/year in these digits", ""},
        {"12312026", {2026, 12, 31}, {}, "", "Eight digits are the day with two digits, the month with two and the year with four"},
        {"1122026", {}, {}, "Two dates: 11/2/2026 or 1/12/2026; type it with separators", twoDatesDayFirst},
        {"3122026", {2026, 3, 12}, {2026, 12, 3}, "", ""},
        {"11226", {}, {}, "Two dates: 11/2/2026 or 1/12/2026; type it with separators", twoDatesDayFirst},
        {"3112", {}, {2026, 12, 31}, "Four digits are the month and day, two digits each", ""},
    };
    QStringList wrong;
    for (const hvtest::TTypingLocale &l : hvtest::kTypingLocales) {
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        Edit([&](TfrmMaintenance &f) {
            hv::DateTimeEdit *edit = f.dtDate;
            edit->setLocale(l.locale);
            const QString order = hv::DateOrderOf(edit->displayFormat());
            const bool monthFirst = order.startsWith(QLatin1Char('M'));
            for (const Case &c : cases) {
                const QDateTime before(QDate(2026, 6, 15), QTime(20, 25, 23));
                edit->setDateTime(before);
                hvtest::GetInto(edit, In::SelectAll, 0);
                QTest::keyClicks(edit, QString::fromLatin1(c.keys));
                QTest::keyClick(edit, Qt::Key_Tab);
                QApplication::processEvents();
                const QDate expected = monthFirst ? c.monthFirst : c.dayFirst;
                const QString tip = edit->ShowsRefusal() ? QToolTip::text() : QString();
                // The dates as the field shows them: with dots under de_DE.
                QString why = QString::fromLatin1(monthFirst ? c.monthFirstWhy : c.dayFirstWhy);
                if (QByteArray(l.name) == "de_DE")
                    why.replace(QRegularExpression(QStringLiteral("(?<=\\d)/(?=\\d)")), QStringLiteral("."));
                const QString expectTip = expected.isValid() ? QString() : QStringLiteral("%1: %2").arg(why, QString::fromLatin1(c.keys));
                if (edit->date() != (expected.isValid() ? expected : before.date()) || tip != expectTip)
                    wrong << QStringLiteral("%1 \"%2\": holds %3, tip \"%4\"").arg(QLatin1String(l.name), QString::fromLatin1(c.keys), edit->date().toString(Qt::ISODate), tip);
            }
        });
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}
