#include "platform/ui/DateTimeEdit.h"
#include "platform/core/HVCompat.h"
#include "platform/ui/TypedDateTime.h"
#include "platform/ui/TypedField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <functional>
#include <optional>

namespace hv {

namespace {

// The text of the time in a text typed into a field of date and time: from the number before
// the first ':' on; the rest is the date. Without a ':' the text is the date alone.
std::pair<QString, QString> DateAndTimeParts(const QString &AText) {
    const qsizetype colon = AText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {AText, QString()};
    qsizetype start = colon;
    while (start > 0 && AText.at(start - 1).isSpace())
        --start;
    while (start > 0 && AText.at(start - 1).isDigit())
        --start;
    return {AText.left(start), AText.mid(start)};
}

} // namespace

DateTimeEdit::DateTimeEdit(QWidget *AParent) : QDateTimeEdit(AParent) { Init(); }

DateTimeEdit::DateTimeEdit(TKind AKind, QWidget *AParent)
    : QDateTimeEdit(AKind == TimeOnly   ? QVariant(QTime(0, 0))
                    : AKind == DateOnly ? QVariant(QDate(2000, 1, 1))
                                        : QVariant(QDateTime(QDate(2000, 1, 1), QTime(0, 0))),
                    AKind == TimeOnly ? QMetaType::QTime : AKind == DateOnly ? QMetaType::QDate : QMetaType::QDateTime,
                    AParent) {
    Init();
}

DateTimeEdit::~DateTimeEdit() = default;

void DateTimeEdit::Init() {
    m_mark = new RefusalMark(this);
    m_clicks = new TypingClicks(this, *this);
    lineEdit()->installEventFilter(this);
    // A value the program sets while keys wait drops them: the field shows what it holds.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_typing && !m_taking)
            StopTyping();
        KeepLatestToday();
    });
}

void DateTimeEdit::SetNoDateAfterToday(const QString &AWhy) {
    m_noDateAfterToday = true;
    m_afterTodayWhy = AWhy;
    KeepLatestToday();
}

QDate DateTimeEdit::LatestDate() const {
    return m_noDateAfterToday ? qMin(maximumDate(), DateTimeToQDateTime(Now()).date()) : maximumDate();
}

void DateTimeEdit::KeepLatestToday() {
    if (!m_noDateAfterToday)
        return;
    // A later date held (one stored so) stays as it is; once the field holds an earlier one,
    // nothing goes past today again.
    const QDate latest = qMax(DateTimeToQDateTime(Now()).date(), date());
    if (maximumDate() != latest)
        setMaximumDate(latest);
}

bool DateTimeEdit::ShowsNoValue() const { return !specialValueText().isEmpty() && dateTime() == minimumDateTime(); }

void DateTimeEdit::StartTyping(bool AKeepText) {
    ClearRefusal();
    m_typing = true;
    // Keys go to the text alone: the date machinery under the field neither reads nor moves it
    // until the typing ends.
    lineEdit()->blockSignals(true);
    if (!AKeepText)
        lineEdit()->clear();
    m_clicks->Watch();
}

void DateTimeEdit::StopTyping() {
    if (!m_typing)
        return;
    m_typing = false;
    lineEdit()->blockSignals(false);
    m_clicks->Unwatch();
}

bool DateTimeEdit::EndTyping() {
    if (!m_typing)
        return true;
    const QString typed = lineEdit()->text();
    StopTyping();
    const QString text = typed.trimmed();
    const bool dates = displayedSections() & DateSections_Mask, times = displayedSections() & TimeSections_Mask;
    // The parts a text leaves out are those shown, or today's where the field shows no value.
    const QDateTime shown = ShowsNoValue() ? QDateTime(DateTimeToQDateTime(Now()).date(), time()) : dateTime();
    std::optional<QDate> date = shown.date();
    std::optional<QTime> clock = shown.time();
    bool empty = text.isEmpty();
    QString why;   // what the tip says of a refusal, where more than that it is no date
    // The date with no value is not one to type.
    const QDate earliest = specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
    if (!empty) {
        const auto [dateText, timeText] = dates && times ? DateAndTimeParts(text) : std::pair{text, text};
        TypedDateRules rules{earliest, LatestDate(), m_pastTwoDigitYears};
        if (dates && !(times && dateText.trimmed().isEmpty())) {
            const QString order = DateOrderOf(displayFormat());
            TypedDateRefusal refusal;
            date = ReadTypedDate(dateText, order, shown.date(), formatSettings(), locale(), rules, &refusal);
            // The reader names the dates it found; one the field cannot hold is said in its words.
            if (date && (*date < earliest || *date > LatestDate()))
                why = OutOfRangeWhy(*date);
            else if (!date && refusal.kind == TypedDateRefusal::OutOfRange)
                why = OutOfRangeWhy(refusal.dates.front());
            else if (!date)
                why = TypedDateRefusalWords(refusal, order, DateFormatWithoutWeekday(displayFormat()), locale());
        }
        if (times && !(dates && timeText.isEmpty()))
            clock = ReadTypedTime(timeText, formatSettings(), locale(), m_timeReading);
    }
    bool taken = date && clock;
    if (taken && !empty) {
        if ((dates && (*date < earliest || *date > LatestDate())) || (!dates && (*clock < minimumTime() || *clock > maximumTime())))
            taken = false;
    }
    // No text is no value, where the field has one for that.
    if (empty)
        taken = !specialValueText().isEmpty();
    m_taking = true;
    if (!taken)
        setDateTime(dateTime());   // the value held, shown again
    else if (empty)
        setDateTime(minimumDateTime());
    else if (dates && times)
        setDateTime(QDateTime(*date, *clock));
    else if (dates)
        setDate(*date);
    else
        setTime(*clock);
    m_taking = false;
    if (!taken)
        ShowRefusal(typed, why);
    return taken;
}

bool DateTimeEdit::EndTypingIn(const QWidget *AWindow) { return hv::EndTypingIn(AWindow); }

QString DateTimeEdit::OutOfRangeWhy(const QDate &ADate) const {
    if (m_noDateAfterToday && ADate > DateTimeToQDateTime(Now()).date())
        return m_afterTodayWhy;
    const QString format = DateFormatWithoutWeekday(displayFormat());
    if (ADate > LatestDate())
        return QStringLiteral("The latest date is %1").arg(locale().toString(LatestDate(), format));
    // The date with no value is not one to type.
    const QDate earliest = specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
    return QStringLiteral("The earliest date is %1").arg(locale().toString(earliest, format));
}

QString DateTimeEdit::PartsInWords() const {
    QStringList words;
    const QString order = DateOrderOf(displayFormat());
    QStringList dateParts;
    for (const QChar c : order)
        dateParts << (c == QLatin1Char('d') ? QStringLiteral("day") : c == QLatin1Char('M') ? QStringLiteral("month") : QStringLiteral("year"));
    if (!dateParts.isEmpty())
        words << dateParts.join(QLatin1Char('/'));
    if (displayedSections() & TimeSections_Mask)
        words << (m_timeReading == TimeReading::MinutesFirst ? QStringLiteral("minutes:seconds")
                  : displayedSections() & SecondSection      ? QStringLiteral("hours:minutes:seconds")
                                                             : QStringLiteral("hours:minutes"));
    return words.join(QLatin1Char(' '));
}

void DateTimeEdit::ShowRefusal(const QString &ATyped, const QString &AWhy) {
    const bool dates = displayedSections() & DateSections_Mask;
    const QString tip = AWhy.isEmpty() ? QStringLiteral("Not a %1 (%2): %3").arg(dates ? QStringLiteral("date") : QStringLiteral("time"), PartsInWords(), ATyped.trimmed())
                                       : QStringLiteral("%1: %2").arg(AWhy, ATyped.trimmed());
    m_mark->Show(tip);
}

void DateTimeEdit::ClearRefusal() { m_mark->Clear(); }

bool DateTimeEdit::ShowsRefusal() const { return m_mark->Shown(); }

bool DateTimeEdit::EditsText(const QKeyEvent *AKey) const {
    switch (AKey->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        break;
    }
    for (const QKeySequence::StandardKey key :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord, QKeySequence::SelectNextWord,
          QKeySequence::SelectPreviousWord, QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine})
        if (AKey->matches(key))
            return true;
    return TypesCharacter(AKey);
}

bool DateTimeEdit::event(QEvent *AEvent) {
    if (AEvent->type() == QEvent::ShortcutOverride && m_typing) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (EditsText(key) || key->key() == Qt::Key_Escape || IsModifierKey(key->key())) {
            AEvent->accept();   // the field's own key, not a shortcut's
            return true;
        }
        // A shortcut (a save, a command) reads what was typed before it does its work; a text
        // that was refused stops it.
        if (!IsEnterKey(key->key()) && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && !EndTyping()) {
            m_swallowKey = key->key();
            AEvent->accept();
            return true;
        }
    }
    return QDateTimeEdit::event(AEvent);
}

bool DateTimeEdit::eventFilter(QObject *AWatched, QEvent *AEvent) {
    const bool press = AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick;
    // The middle button's paste is typed text, as Ctrl+V is.
    if (AWatched == lineEdit() && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::MiddleButton && !isReadOnly()) {
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty()) {
            lineEdit()->deselect();
            PasteAsTyped(text);
            return true;
        }
    }
    // A press on the drop-down button closes the calendar as a press on its arrow does, not
    // to open it again at once.
    if (press && calendarPopup() && calendarWidget() && AWatched == calendarWidget()->window() &&
        DropDownButtonRect().contains(mapFromGlobal(static_cast<QMouseEvent *>(AEvent)->globalPosition().toPoint())))
        calendarWidget()->window()->setAttribute(Qt::WA_NoMouseReplay);
    return QDateTimeEdit::eventFilter(AWatched, AEvent);
}

void DateTimeEdit::keyPressEvent(QKeyEvent *AEvent) {
    if (m_swallowKey != 0 && AEvent->key() == m_swallowKey) {
        m_swallowKey = 0;
        AEvent->accept();
        return;
    }
    m_swallowKey = 0;
    if (AEvent->key() == Qt::Key_F4 || ((AEvent->key() == Qt::Key_Down || AEvent->key() == Qt::Key_Up) && (AEvent->modifiers() & Qt::AltModifier)))
        PickOnlyInCalendar();
    if (isReadOnly()) {
        PressKey(AEvent);
        return;
    }
    if (!m_typing) {
        // A typed character starts a text of its own; Backspace and Delete edit the text shown.
        if (AEvent->key() == Qt::Key_Backspace || AEvent->key() == Qt::Key_Delete)
            StartTyping(true);
        else if (AEvent->matches(QKeySequence::Paste) || TypesCharacter(AEvent))
            StartTyping(false);
        else {
            PressKey(AEvent);
            return;
        }
    }
    if (EditsText(AEvent) || IsModifierKey(AEvent->key())) {
        static_cast<QObject *>(lineEdit())->event(AEvent);
        AEvent->accept();
        return;
    }
    if (AEvent->key() == Qt::Key_Escape) {
        // The keys are dropped: the value held stays.
        StopTyping();
        m_taking = true;
        setDateTime(dateTime());
        m_taking = false;
        AEvent->accept();
        return;
    }
    // Enter, the arrows, the calendar's keys: what was typed is read first; keys typed that
    // were refused make nothing more happen.
    if (!EndTyping()) {
        AEvent->accept();
        return;
    }
    PressKey(AEvent);
}

void DateTimeEdit::PressKey(QKeyEvent *AEvent) {
    const QPointer<DateTimeEdit> self = this;
    QDateTimeEdit::keyPressEvent(AEvent);
    if (self && IsEnterKey(AEvent->key()))
        emit Entered();
}

void DateTimeEdit::focusOutEvent(QFocusEvent *AEvent) {
    // The keyboard gone to another window, or to the field's own menu: the typing goes on when
    // it comes back, the text as it stands.
    if (m_typing && (AEvent->reason() == Qt::ActiveWindowFocusReason || AEvent->reason() == Qt::PopupFocusReason)) {
        static_cast<QObject *>(lineEdit())->event(AEvent);
        QWidget::focusOutEvent(AEvent);
        return;
    }
    // A click that takes the keyboard away comes here before the click itself: a button it
    // falls on must not act on a text that was refused.
    m_clicks->Left(EndTyping(), AEvent->reason());
    QDateTimeEdit::focusOutEvent(AEvent);
}

void DateTimeEdit::hideEvent(QHideEvent *AEvent) {
    EndTyping();
    QDateTimeEdit::hideEvent(AEvent);
}

void DateTimeEdit::mousePressEvent(QMouseEvent *AEvent) {
    // The field's menu is no step: the typing goes on into it.
    if (AEvent->button() == Qt::RightButton) {
        QDateTimeEdit::mousePressEvent(AEvent);
        return;
    }
    // The spin buttons and the calendar's arrow: the typing ends first.
    if (!EndTyping()) {
        AEvent->accept();
        return;
    }
    PickOnlyInCalendar();
    if (calendarPopup() && AEvent->button() == Qt::LeftButton) {
        // The style's frame around its arrow counts as the spin box's step up, and its edit
        // field as the step down: a press anywhere on the button opens the calendar, and a
        // press on the frame does nothing.
        AEvent->accept();
        if (!DropDownButtonRect().contains(AEvent->position().toPoint()))
            return;
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QPoint arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
        QMouseEvent onArrow(AEvent->type(), QPointF(arrow), mapToGlobal(QPointF(arrow)), AEvent->button(), AEvent->buttons(), AEvent->modifiers(),
                            AEvent->pointingDevice());
        QDateTimeEdit::mousePressEvent(&onArrow);
        if (calendarWidget())
            calendarWidget()->window()->installEventFilter(this);
        return;
    }
    QDateTimeEdit::mousePressEvent(AEvent);
}

QRect DateTimeEdit::DropDownButtonRect() const {
    if (!calendarPopup())
        return {};
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (arrow.isEmpty())
        return {};
    return layoutDirection() == Qt::RightToLeft ? QRect(QPoint(0, 0), QPoint(arrow.right(), height() - 1))
                                                : QRect(QPoint(arrow.left(), 0), QPoint(width() - 1, height() - 1));
}

int DateTimeEdit::WholeTextWidth() const {
    // The widest text of the field's format in its language and font, with the widest digit
    // for every digit: the days of a leap year give every weekday and month with days of one
    // and of two digits; two times give both halves of the day with hours of two digits.
    const QFontMetrics metrics(lineEdit()->font());
    const QString key = displayFormat() + QLatin1Char('\n') + locale().name() + QLatin1Char('\n') + lineEdit()->font().key() +
                        QLatin1Char('\n') + specialValueText();
    static QHash<QString, int> widths;
    auto known = widths.constFind(key);
    int text = known != widths.constEnd() ? *known : -1;
    if (text < 0) {
        QChar widestDigit = QLatin1Char('0');
        for (char c = '1'; c <= '9'; ++c)
            if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widestDigit))
                widestDigit = QLatin1Char(c);
        text = metrics.horizontalAdvance(specialValueText());
        const QDate first(2024, 1, 1);
        const int days = displayedSections() & DateSections_Mask ? first.daysInYear() : 1;
        for (int day = 0; day < days; ++day) {
            for (const QTime time : {QTime(10, 10, 10, 100), QTime(22, 10, 10, 100)}) {
                QString shown = textFromDateTime(QDateTime(first.addDays(day), time));
                for (QChar &c : shown)
                    if (c.isDigit())
                        c = widestDigit;
                text = qMax(text, metrics.horizontalAdvance(shown));
            }
        }
        widths.insert(key, text);
    }
    // The text box keeps its frame and margins, two pixels each side of its text and one for
    // its cursor; the field's frame and its buttons or the calendar's arrow take the rest.
    const QRect nominal(0, 0, 1000, QDateTimeEdit::sizeHint().height());
    QStyleOptionFrame boxFrame;
    boxFrame.initFrom(lineEdit());
    boxFrame.rect = nominal;
    boxFrame.lineWidth = lineEdit()->hasFrame() ? lineEdit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &boxFrame, lineEdit()) : 0;
    const QRect boxText = lineEdit()->style()->subElementRect(QStyle::SE_LineEditContents, &boxFrame, lineEdit()) - lineEdit()->textMargins();
    const int boxSides = nominal.width() - boxText.width() + 2 * 2 + 1;
    QRect box;
    if (calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.rect = nominal;
        option.editable = true;
        option.subControls = QStyle::SC_All;
        box = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    } else {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        option.rect = nominal;
        box = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    }
    return text + boxSides + nominal.width() - box.width();
}

QSize DateTimeEdit::sizeHint() const {
    QSize hint = QDateTimeEdit::sizeHint();
    hint.setWidth(qMax(hint.width(), WholeTextWidth()));
    return hint;
}

QSize DateTimeEdit::minimumSizeHint() const {
    QSize hint = QDateTimeEdit::minimumSizeHint();
    hint.setWidth(qMax(hint.width(), WholeTextWidth()));
    return hint;
}

void DateTimeEdit::contextMenuEvent(QContextMenuEvent *AEvent) {
    // The field's own menu: Paste, Cut and Delete edit the text as the keys do, starting a
    // typing where none was; the steps end it first.
    QLineEdit *line = lineEdit();
    const bool editable = !isReadOnly(), selected = line->hasSelectedText();
    // On the heap: the field may go while its menu is open.
    const QPointer<QMenu> menu = new QMenu(this);
    auto add = [&](const char *AName, const QString &AText, QKeySequence::StandardKey AKey, bool AEnabled, std::function<void()> ADo) {
        QAction *action = menu->addAction(AText, this, std::move(ADo));
        action->setObjectName(QString::fromLatin1(AName));
        if (AKey != QKeySequence::UnknownKey)
            action->setShortcut(AKey);
        action->setEnabled(AEnabled);
        return action;
    };
    auto typed = [this](void (QLineEdit::*AEdit)()) {
        return [this, AEdit] {
            if (!m_typing)
                StartTyping(true);
            (lineEdit()->*AEdit)();
        };
    };
    add("edit-undo", tr("&Undo"), QKeySequence::Undo, editable && m_typing && line->isUndoAvailable(), [line] { line->undo(); });
    add("edit-redo", tr("&Redo"), QKeySequence::Redo, editable && m_typing && line->isRedoAvailable(), [line] { line->redo(); });
    menu->addSeparator();
    add("edit-cut", tr("Cu&t"), QKeySequence::Cut, editable && selected, typed(&QLineEdit::cut));
    add("edit-copy", tr("&Copy"), QKeySequence::Copy, selected, [line] { line->copy(); });
    add("edit-paste", tr("&Paste"), QKeySequence::Paste, editable && !QApplication::clipboard()->text().isEmpty(),
        [this] { PasteAsTyped(QApplication::clipboard()->text()); });
    add("edit-delete", tr("Delete"), QKeySequence::UnknownKey, editable && selected, typed(&QLineEdit::del));
    menu->addSeparator();
    add("select-all", tr("Select All"), QKeySequence::SelectAll, !line->text().isEmpty(), [line] { line->selectAll(); });
    menu->addSeparator();
    const StepEnabled steps = stepEnabled();
    add("step-up", tr("&Step up"), QKeySequence::UnknownKey, steps & StepUpEnabled, [this] { stepBy(1); });
    add("step-down", tr("Step &down"), QKeySequence::UnknownKey, steps & StepDownEnabled, [this] { stepBy(-1); });
    menu->exec(AEvent->reason() == QContextMenuEvent::Mouse ? AEvent->globalPos() : mapToGlobal(QPoint(width() / 2, height() / 2)));
    delete menu.data();
    AEvent->accept();
}

void DateTimeEdit::PasteAsTyped(const QString &AText) {
    if (isReadOnly() || AText.isEmpty())
        return;
    if (!m_typing)
        StartTyping(false);
    lineEdit()->insert(AText);
}

void DateTimeEdit::PickOnlyInCalendar() {
    // Dates are typed into the field; the calendar's own typing would take a date part by part.
    if (calendarPopup() && calendarWidget())
        calendarWidget()->setDateEditEnabled(false);
}

#if QT_CONFIG(wheelevent)
void DateTimeEdit::wheelEvent(QWheelEvent *AEvent) {
    if (!EndTyping()) {
        AEvent->accept();
        return;
    }
    QDateTimeEdit::wheelEvent(AEvent);
}
#endif

bool DateTimeEdit::focusNextPrevChild(bool ANext) {
    // Tab leaves the field: a date is typed whole, not part by part.
    EndTyping();
    return QWidget::focusNextPrevChild(ANext);
}

void DateTimeEdit::stepBy(int ASteps) {
    if (!EndTyping())
        return;
    // Stepping from no value starts at today.
    if (ShowsNoValue()) {
        setDate(DateTimeToQDateTime(Now()).date());
        return;
    }
    QDateTimeEdit::stepBy(ASteps);
}

QAbstractSpinBox::StepEnabled DateTimeEdit::stepEnabled() const {
    if (ShowsNoValue() && !isReadOnly())
        return StepUpEnabled | StepDownEnabled;
    return QDateTimeEdit::stepEnabled();
}

QValidator::State DateTimeEdit::validate(QString &AInput, int &APosition) const {
    // Any text may be typed: it is read when the typing ends.
    if (m_typing)
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(AInput, APosition);
}

void DateTimeEdit::fixup(QString &AInput) const {
    if (!m_typing)
        QDateTimeEdit::fixup(AInput);
}

QString DateEditFormat(const FormatSettings &AFormats, bool AWeekday, bool AFourDigitYear) {
    // The short date pattern's letters ("m" is the month) as the field's, the year with four
    // digits; quoted text stays as it is.
    QString format;
    bool quoted = false;
    for (const QChar c : AFormats.shortDatePattern) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        const QChar lower = c.toLower();
        if (quoted || !QStringLiteral("dmy").contains(lower))
            format += c;
        else if (lower == QLatin1Char('y') && AFourDigitYear)
            format += format.endsWith(QLatin1Char('y')) ? QString() : QStringLiteral("yyyy");
        else
            format += lower == QLatin1Char('m') ? QLatin1Char('M') : lower;
    }
    format = format.trimmed();
    if (DateOrderOf(format).isEmpty())
        format = QStringLiteral("dd/MM/yyyy");
    if (AWeekday && !format.contains(QLatin1String("ddd")))
        format.prepend(QStringLiteral("ddd "));
    return format;
}

} // namespace hv
