#pragma once
// The one date, time and duration field of the program. What it shows is what it holds:
// typing starts a text of its own, which is read whole, as one date or time, when the typing
// ends (Enter, Tab, leaving the field, a click elsewhere, a shortcut, a save), whatever way
// the field got the keyboard and wherever its cursor stood. Text that is no date or time is
// refused where it was typed (a beep, a red frame and a tip for a moment) and the last value
// kept. The wheel, the arrow keys, the spin buttons and the calendar end the typing first,
// then change the value at once. The keyboard going to another window does not end the
// typing: it goes on when the field has the keyboard back.

#include "platform/ui/TypedDateTime.h"
#include "platform/ui/TypedField.h"

#include <QDateTimeEdit>

namespace hv {

struct FormatSettings;

class DateTimeEdit : public QDateTimeEdit, public TypedField {
    Q_OBJECT
public:
    enum TKind { DateAndTime, DateOnly, TimeOnly };

    explicit DateTimeEdit(QWidget *AParent = nullptr);
    explicit DateTimeEdit(TKind AKind, QWidget *AParent = nullptr);
    ~DateTimeEdit() override;

    // Whether keys typed into the field wait to be read.
    bool Typing() const override { return m_typing; }
    // Reads what was typed and ends the typing; false when it was refused (the field keeps
    // its value and says so). True when nothing was being typed.
    bool EndTyping() override;
    // Ends the typing of every typed field in AWindow, dates, times and numbers alike; false
    // when one refused its text.
    static bool EndTypingIn(const QWidget *AWindow);

    // Whether the field shows its text for no value (a date not known).
    bool ShowsNoValue() const;
    // Whether the last text typed was refused and the field still says so.
    bool ShowsRefusal() const override;

    // A date of birth: a year typed with two digits is that of a date in the hundred years up
    // to today, never one to come.
    void SetPastTwoDigitYears(bool APast) { m_pastTwoDigitYears = APast; }
    bool PastTwoDigitYears() const { return m_pastTwoDigitYears; }
    // A date that cannot be after today (a date of birth): the field's latest date is today, so
    // that neither the arrows, the wheel nor the calendar go past it, and a later date typed is
    // refused with AWhy in its tip. A later date the program gives the field after raising its
    // latest date (one stored so) is shown as it is, until the field holds an earlier one.
    void SetNoDateAfterToday(const QString &AWhy);
    // A pace: two numbers typed are minutes and seconds.
    void SetTimeReading(TimeReading AReading) { m_timeReading = AReading; }
    TimeReading TimeReadingOf() const { return m_timeReading; }

    // The drop-down button of a field with a calendar, in the field's coordinates: the
    // style's arrow to the field's edge, its whole height.
    QRect DropDownButtonRect() const;

    // Wide enough for the widest text the field can show in its font, format and language:
    // every weekday's and month's name, the widest digits.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Enter was pressed and what was typed, if anything, was read.
    void Entered();

protected:
    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *AEvent) override;
#endif
    bool focusNextPrevChild(bool ANext) override;
    void stepBy(int ASteps) override;
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString &AInput, int &APosition) const override;
    void fixup(QString &AInput) const override;

private:
    void Init();
    void StartTyping(bool AKeepText);
    void StopTyping();
    bool EditsText(const QKeyEvent *AKey) const;
    void PickOnlyInCalendar();
    void PressKey(QKeyEvent *AEvent);
    void PasteAsTyped(const QString &AText);
    void ShowRefusal(const QString &ATyped, const QString &AWhy = QString());
    QDate LatestDate() const;
    void KeepLatestToday();
    int WholeTextWidth() const;
    void ClearRefusal();
    QString PartsInWords() const;
    // Why a date read is refused where the field cannot hold it.
    QString OutOfRangeWhy(const QDate &ADate) const;

    bool m_typing = false;
    bool m_taking = false;       // the field sets the value typed
    int m_swallowKey = 0;        // a key that ended a refused typing, not to act after all
    bool m_pastTwoDigitYears = false;
    bool m_noDateAfterToday = false;
    QString m_afterTodayWhy;
    TimeReading m_timeReading = TimeReading::HoursFirst;
    RefusalMark *m_mark = nullptr;
    TypingClicks *m_clicks = nullptr;
};

// The display format of a date field that shows the short date of AFormats: its order and
// separators, the year with four digits (or, without AFourDigitYear, as the pattern writes
// it) and, with AWeekday, the day's short name before it.
QString DateEditFormat(const FormatSettings &AFormats, bool AWeekday, bool AFourDigitYear = true);

} // namespace hv
