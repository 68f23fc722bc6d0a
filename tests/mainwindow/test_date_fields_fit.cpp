// Every date field of the program's forms shows its whole text, the weekday and the year of
// four digits included, whatever the day, under the date formats and languages of several
// system locales and on screens of 1280 x 800 and 1024 x 768: the forms as the program's own
// installation opens them (the exercise editor on every page, the athlete editor, the zone
// dialogs, the goal, the sending of exercises, the date range) and the main window's go-to date.
#include "FormPages.h"
#include "LogFixture.h"

#include "dialogs/Form_Goal.h"
#include "dialogs/Form_HeartZones.h"
#include "dialogs/Form_PowerZones.h"
#include "dialogs/Form_SendTo.h"
#include "dialogs/HVUserMaintenance.h"
#include "editor/Form_Maintenance.h"
#include "foundation/DateRangePicker.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/TypingWays.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>

namespace date_fields_fit {

// The days whose texts are the widest a field shows: every weekday in every month, each with
// a day of two digits; before the clock's today, which a date of birth does not pass.
QList<QDate> WidestDays() {
    QList<QDate> days;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            days << QDate(2012, month, day);
    return days;
}

// The date fields of AWindow that cut a text of theirs, with the first text each cuts. A text
// box draws a text too wide for it moved to show its cursor: a field shows a text whole where
// its box draws the same with the cursor at the text's start and at its end.
QStringList CutDateFields(QWidget *AWindow, const QString &AWhere) {
    QStringList cut;
    for (hv::DateTimeEdit *field : AWindow->findChildren<hv::DateTimeEdit *>()) {
        if (!(field->displayedSections() & QDateTimeEdit::DateSections_Mask))
            continue;
        const QString name = AWhere + QLatin1Char(' ') + field->objectName();
        hvtest::ShowPageOf(field, AWindow);
        if (!field->isVisibleTo(AWindow)) {
            cut << name + QStringLiteral(": not shown");
            continue;
        }
        // Nothing has the keyboard: a blinking cursor would tell two drawings apart.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QLineEdit *line = hvtest::LineOf(field);
        const QDateTime held = field->dateTime();
        const QSignalBlocker quiet(field);
        for (const QDate &day : WidestDays()) {
            field->setDate(day);
            line->setCursorPosition(0);
            const QImage start = line->grab().toImage();
            line->setCursorPosition(int(line->text().size()));
            if (line->grab().toImage() != start) {
                cut << QStringLiteral("%1: \"%2\" in %3 pixels").arg(name, line->text()).arg(line->width());
                break;
            }
        }
        field->setDateTime(held);
    }
    return cut;
}

// Runs AStep on the window of class T once it is shown (a modal window, in its own loop), then
// closes it; a failure when none shows.
template <class T> void OnceShown(std::function<void(T &)> AStep, QDeadlineTimer ADeadline = QDeadlineTimer(hvtest::kWaitMs), int ADelay = 0) {
    QTimer::singleShot(ADelay, [AStep, ADeadline] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                QPointer<T> guard(form);
                AStep(*form);
                if (guard && guard->isVisible())
                    guard->close();
                return;
            }
        if (ADeadline.hasExpired())
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " was shown";
        else
            OnceShown<T>(AStep, ADeadline, 10);
    });
}

struct DateFieldsFit : logtest::InstalledLogWindow {
    const QLocale savedLocale;
    void SetUp() override {
        InstalledLogWindow::SetUp();
        AddAthlete(QStringLiteral("Ann"));
        dm->cdsUser->First();
    }
    void TearDown() override {
        InstalledLogWindow::TearDown();
        QLocale::setDefault(savedLocale);
        TfrmHVBase::SetScreenSizeOverride(QSize());
    }
};

} // namespace date_fields_fit

using namespace date_fields_fit;

TEST_F(DateFieldsFit, EveryFormsDateFieldsShowTheirWholeText) {
    QStringList cut;
    for (const QSize screen : {QSize(1280, 800), QSize(1024, 768)})
        for (const hvtest::TTypingLocale &l : hvtest::kTypingLocales) {
            // As under that system locale: the forms take their formats and names from it.
            QLocale::setDefault(l.locale);
            hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
            TfrmHVBase::SetScreenSizeOverride(screen);
            const QString where = QStringLiteral("%1 %2x%3").arg(QLatin1String(l.name)).arg(screen.width()).arg(screen.height());
            form.reset();
            Create(apPlanner);
            Show();
            cut << CutDateFields(form.get(), where + QStringLiteral(" main window"));
            auto check = [&](const char *AForm) {
                return [&cut, name = where + QLatin1Char(' ') + QLatin1String(AForm)](QWidget &AWindow) { cut << CutDateFields(&AWindow, name); };
            };
            OnceShown<TfrmMaintenance>(check("exercise editor"));
            form->InvokeNewItem(0);
            OnceShown<TUserMaintenance>(check("athlete editor"));
            OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
            TDateTime date = Date(), to = Date();
            QString sport;
            int z[7];
            OnceShown<TfrmHeartZones>(check("heart zones"));
            AddHeartZones(date, sport, z[0], z[1], z[2], z[3], z[4]);
            OnceShown<TfrmPowerZones>(check("power zones"));
            AddPowerZones(date, sport, z[0], z[1], z[2], z[3], z[4], z[5], z[6]);
            OnceShown<TfrmGoal>(check("goal"));
            NewGoal();
            OnceShown<TfrmSendTo>(check("sending exercises"));
            SendExercisesByEmail(QString(), true, date, to);
            bool today = false;
            OnceShown<TfrmDateRangePicker>(check("date range"));
            GetDateRange(date, to, today);
        }
    EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "");
}
