#include "platform/ui/DateTimeSections.h"
#include "platform/core/HVCompat.h"

#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace hv {

namespace {

// The index of the part holding the text position: parts are runs of letters and digits.
int SectionIndexAt(const QString &AText, int APosition) {
    int index = 0;
    for (int i = 0; i < APosition && i + 1 < AText.size(); ++i)
        if (!AText.at(i).isLetterOrNumber() && AText.at(i + 1).isLetterOrNumber())
            ++index;
    return index;
}

// A run of one pattern letter in a display format: its letter, start and length.
struct FormatToken {
    QChar letter;
    int start = 0, length = 0;
};

std::vector<FormatToken> FormatTokens(const QString &AFormat) {
    std::vector<FormatToken> tokens;
    bool quoted = false;
    for (int i = 0; i < AFormat.size();) {
        const QChar c = AFormat.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || !QStringLiteral("dMyHhmszAaPpt").contains(c)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < AFormat.size() && AFormat.at(end) == c)
            ++end;
        tokens.push_back({c, i, end - i});
        i = end;
    }
    return tokens;
}

// The format without its weekday names ("ddd", "dddd") and the separators that join them to
// the rest: people type the date, not the name of its day.
QString WithoutWeekday(const QString &AFormat) {
    QString result = AFormat;
    const std::vector<FormatToken> tokens = FormatTokens(AFormat);
    for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) {
        if (t->letter != QLatin1Char('d') || t->length < 3)
            continue;
        const auto next = t.base();   // the token after this one
        int from = t->start, to = t->start + t->length;
        if (next != tokens.end())
            to = next->start;         // its separators go with it
        else if (t + 1 != tokens.rend())
            from = (t + 1)->start + (t + 1)->length;
        result.remove(from, to - from);
    }
    return result.trimmed();
}

// The same format reading one or two digits where it shows two (a day typed as "5").
QString Lenient(const QString &AFormat) {
    QString result = AFormat;
    const std::vector<FormatToken> tokens = FormatTokens(AFormat);
    for (auto t = tokens.rbegin(); t != tokens.rend(); ++t)
        if (t->length == 2 && QStringLiteral("dMHhms").contains(t->letter))
            result.remove(t->start, 1);
    return result;
}

// The digits the format's last part takes at most (0: not a number): a typed text that
// reaches them is finished; a shorter one may still grow ("1" of "12").
int LastPartDigits(const QString &AFormat) {
    const std::vector<FormatToken> tokens = FormatTokens(AFormat);
    if (tokens.empty())
        return 0;
    const FormatToken &last = tokens.back();
    if (last.letter == QLatin1Char('y'))
        return last.length >= 4 ? 4 : 2;
    if (last.letter == QLatin1Char('z'))
        return 3;
    if (QStringLiteral("dMHhms").contains(last.letter) && last.length <= 2)
        return 2;
    return 0;
}

// The separators people type between the parts of a date, whichever their field shows.
const QString kDateSeparators = QStringLiteral("/.-");

// The text with each of those separators written as "/" (outside quotes, in a format), so
// that "31.12.1999" reads in a field showing "31/12/1999" and the other way round.
QString OneSeparator(const QString &AText, bool AFormat) {
    QString result = AText;
    bool quoted = false;
    for (QChar &c : result) {
        if (AFormat && c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && kDateSeparators.contains(c))
            c = QLatin1Char('/');
    }
    return result;
}

// Whether the format shows the year with two digits.
bool ShowsShortYear(const QString &AFormat) {
    const std::vector<FormatToken> tokens = FormatTokens(AFormat);
    return std::any_of(tokens.begin(), tokens.end(), [](const FormatToken &t) { return t.letter == QLatin1Char('y') && t.length < 4; });
}

// The letters of the format's numeric parts without its weekday, in their order: the typed
// text's runs of digits stand in that order.
QString NumericParts(const QString &AFormat) {
    QString letters;
    for (const FormatToken &t : FormatTokens(WithoutWeekday(AFormat)))
        if (!((t.letter == QLatin1Char('d') || t.letter == QLatin1Char('M')) && t.length >= 3))
            letters += t.letter;
    return letters;
}

QStringList DigitRuns(const QString &ATyped) {
    return ATyped.split(QRegularExpression(QStringLiteral("\\D+")), Qt::SkipEmptyParts);
}

// The digits typed of the year while it is the part being typed (0 while another part is).
int YearDigitsBeingTyped(const QString &ATyped, const QString &AFormat) {
    const int index = int(NumericParts(AFormat).indexOf(QLatin1Char('y')));
    if (index < 0 || ATyped.isEmpty() || !ATyped.back().isDigit())
        return 0;
    const QStringList runs = DigitRuns(ATyped);
    return runs.size() == index + 1 ? int(runs.last().size()) : 0;
}

// A two-digit year in the program's window of a hundred years, as a date read from text has.
int YearInWindow(int ATwoDigits) {
    const int window = hv::formatSettings().twoDigitYearCenturyWindow;
    const int start = YearOf(Now()) - window;
    int year = start / 100 * 100 + ATwoDigits % 100;
    if (window > 0 && year < start)
        year += 100;
    return year;
}

QDateTime ReadExactly(const QString &AText, const QStringList &AFormats, bool ATypingEnded) {
    int trailingDigits = 0;
    while (trailingDigits < AText.size() && AText.at(AText.size() - 1 - trailingDigits).isDigit())
        ++trailingDigits;
    for (const QString &format : AFormats) {
        if (format.isEmpty())
            continue;
        const QDateTime typed = QDateTime::fromString(AText, OneSeparator(format, true));
        if (!typed.isValid())
            continue;
        if (!ATypingEnded && trailingDigits < LastPartDigits(format))
            continue;
        return typed;
    }
    return {};
}

QList<QRegularExpressionMatch> DigitMatches(const QString &AText) {
    QList<QRegularExpressionMatch> runs;
    for (auto it = QRegularExpression(QStringLiteral("\\d+")).globalMatch(AText); it.hasNext();)
        runs << it.next();
    return runs;
}

// The typed text with a year of two digits written with four, in the program's window
// ("29/02/00" is 2000's leap day); the text as it is when its year has other digits.
QString WithYearInWindow(const QString &AText, const QString &AFormat) {
    const int yearAt = int(NumericParts(AFormat).indexOf(QLatin1Char('y')));
    const QList<QRegularExpressionMatch> runs = DigitMatches(AText);
    if (yearAt < 0 || yearAt >= runs.size() || runs.at(yearAt).capturedLength() != 2)
        return AText;
    QString result = AText;
    result.replace(runs.at(yearAt).capturedStart(), 2, QString::number(YearInWindow(runs.at(yearAt).captured().toInt())));
    return result;
}

// The typed text with a day past the end of its month ("31.02.2025") made that month's last
// day, as the edit itself does with such a day; empty when the text is not such a date.
QString WithDayInMonth(const QString &AText, const QString &AFormat) {
    const QString parts = NumericParts(AFormat);
    const int dayAt = int(parts.indexOf(QLatin1Char('d'))), monthAt = int(parts.indexOf(QLatin1Char('M'))),
              yearAt = int(parts.indexOf(QLatin1Char('y')));
    const QList<QRegularExpressionMatch> runs = DigitMatches(AText);
    if (dayAt < 0 || monthAt < 0 || yearAt < 0 || runs.size() != parts.size())
        return {};
    const int day = runs.at(dayAt).captured().toInt(), month = runs.at(monthAt).captured().toInt(),
              year = runs.at(yearAt).captured().toInt();
    if (month < 1 || month > 12 || day > 31)
        return {};
    const int last = QDate(year, month, 1).daysInMonth();
    if (day <= last)
        return {};
    QString result = AText;
    result.replace(runs.at(dayAt).capturedStart(), runs.at(dayAt).capturedLength(), QString::number(last));
    return result;
}

// The date a typed text gives in the edit's format, with or without the weekday name, with
// one or two digits per part and any common separator; invalid while the text is no whole
// date. While the user still types, the text must also fill its last part, so that a day or
// month being typed is not taken at its first digit. A year counts with four digits, and
// with two in the program's window: where the format shows two, or once the typing has ended
// (ATypingEnded), where it shows four ("31/12/99"). With ADayInMonth, a day past the end of
// its month counts as the month's last day.
QDateTime ReadTypedDate(const QString &ATyped, const QString &AFormat, bool ATypingEnded, bool ADayInMonth = true) {
    const bool shortYear = ShowsShortYear(AFormat);
    QString text = OneSeparator(ATyped.trimmed(), false);
    if (shortYear || ATypingEnded)
        text = WithYearInWindow(text, AFormat);
    const QString bare = WithoutWeekday(AFormat);
    QStringList formats = {AFormat, Lenient(AFormat), bare, Lenient(bare)};
    if (shortYear)
        for (QString &format : formats)
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QDateTime typed = ReadExactly(text, formats, ATypingEnded);
    if (typed.isValid())
        return typed;
    const QString inMonth = ADayInMonth ? WithDayInMonth(text, AFormat) : QString();
    return inMonth.isEmpty() ? QDateTime() : ReadExactly(inMonth, formats, ATypingEnded);
}

// The date parts of a format in their order: 'd', 'M' and 'y' (a month shown by its name is
// typed by its number); empty when the format shows more than a date and its weekday.
QString DateOrder(const QString &AFormat) {
    QString order;
    for (const FormatToken &t : FormatTokens(AFormat)) {
        if (t.letter == QLatin1Char('d') && t.length >= 3)
            continue;
        if (!QStringLiteral("dMy").contains(t.letter) || order.contains(t.letter))
            return {};
        order += t.letter;
    }
    return order.size() == 3 ? order : QString();
}

bool IsWeekday(const FormatToken &AToken) { return AToken.letter == QLatin1Char('d') && AToken.length >= 3; }

// The date part (its place in DateOrder) of a section of the edit; a weekday's name stands
// for the first part, where a date typed over it begins.
int DatePartOfSection(const QString &AFormat, int ASection) {
    const std::vector<FormatToken> tokens = FormatTokens(AFormat);
    if (ASection < 0 || ASection >= int(tokens.size()) || IsWeekday(tokens[size_t(ASection)]))
        return 0;
    return int(std::count_if(tokens.begin(), tokens.begin() + ASection, [](const FormatToken &t) { return !IsWeekday(t); }));
}

// The section of the edit showing a date part.
int SectionOfDatePart(const QString &AFormat, int APart) {
    const std::vector<FormatToken> tokens = FormatTokens(AFormat);
    for (int i = 0, part = 0; i < int(tokens.size()); ++i)
        if (!IsWeekday(tokens[size_t(i)]) && part++ == APart)
            return i;
    return -1;
}

int PartMaximum(QChar ALetter) { return ALetter == QLatin1Char('d') ? 31 : ALetter == QLatin1Char('M') ? 12 : 9999; }

// Typed keys read in a field's order from one of its parts on, as the field takes them: a part
// ends at a separator, or once no further digit could belong to it (a day "4" or "12", a month
// "2", a year's fourth digit). Digits typed on without a separator go to the next part, unless
// the keys hold separators: then each run of digits is one part ("31/12" is no month 3, day 1
// and year 12).
struct TypedParts {
    bool readable = true;   // only digits and separators: nothing typed by name
    bool possible = true;   // the keys may still make a date
    int value[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};   // 0: the part is not typed
    int next = 0;                // the part the next digit goes to
    bool lastFilled = false;     // the field's last part is typed to its end
};

TypedParts ReadParts(const QString &ATyped, const QString &AOrder, int AStart) {
    TypedParts r;
    r.next = AStart;
    const bool separated = std::any_of(ATyped.cbegin(), ATyped.cend(), [](QChar c) { return !c.isLetterOrNumber(); });
    bool full = false;   // a part has just been typed to its end
    QString digits;
    auto close = [&](bool AFull) {
        const QChar letter = AOrder.at(r.next);
        const int value = digits.toInt();
        // A day or month of 0 or past its range, a year of one or three digits.
        if (letter == QLatin1Char('y') ? digits.size() % 2 != 0 || value == 0 : value < 1 || value > PartMaximum(letter))
            r.possible = false;
        r.value[r.next] = value;
        r.digits[r.next] = int(digits.size());
        r.lastFilled = AFull && r.next == AOrder.size() - 1;
        digits.clear();
        ++r.next;
    };
    for (const QChar c : ATyped) {
        if (c.isLetter()) {
            r.readable = false;
            return r;
        }
        if (!c.isDigit()) {
            // A separator ends the part being typed; after a full part it only stands between.
            if (!digits.isEmpty())
                close(false);
            full = false;
        } else if (r.next >= AOrder.size() || (full && separated)) {
            r.possible = false;
        } else {
            digits += c;
            const QChar letter = AOrder.at(r.next);
            full = digits.size() >= (letter == QLatin1Char('y') ? 4 : 2) ||
                   (letter != QLatin1Char('y') && digits.toInt() * 10 > PartMaximum(letter));
            if (full)
                close(true);
        }
        if (!r.possible)
            return r;
    }
    if (!digits.isEmpty()) {
        r.value[r.next] = digits.toInt();
        r.digits[r.next] = int(digits.size());
    }
    return r;
}

// The date typed parts give, the parts not typed taken from ABase; invalid where a typed part
// cannot stand in a date. A two-digit year falls in the program's window; a day past the end
// of its month is the month's last day, as the edit itself makes it.
QDate PartsDate(const TypedParts &AParts, const QString &AOrder, const QDate &ABase) {
    if (!AParts.readable || !AParts.possible || !ABase.isValid())
        return {};
    int day = ABase.day(), month = ABase.month(), year = ABase.year();
    for (int i = 0; i < int(AOrder.size()); ++i) {
        const int value = AParts.value[i], digits = AParts.digits[i];
        if (digits == 0)
            continue;
        if (AOrder.at(i) == QLatin1Char('y')) {
            if ((digits != 2 && digits != 4) || (digits == 4 && value == 0))
                return {};
            year = digits == 2 ? YearInWindow(value) : value;
        } else if (value < 1 || value > PartMaximum(AOrder.at(i))) {
            return {};
        } else {
            (AOrder.at(i) == QLatin1Char('d') ? day : month) = value;
        }
    }
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, qMin(day, first.daysInMonth())) : QDate();
}

// Whether the parts from AStart to the field's last are typed, the last to its end.
bool TypedToTheEnd(const TypedParts &AParts, const QString &AOrder, int AStart) {
    if (!AParts.lastFilled)
        return false;
    for (int i = AStart; i < int(AOrder.size()); ++i)
        if (AParts.digits[i] == 0)
            return false;
    return true;
}

// The field's parts in words, in its order ("day/month/year").
QString OrderInWords(const QString &AOrder) {
    QStringList words;
    for (const QChar c : AOrder)
        words << (c == QLatin1Char('d') ? QStringLiteral("day") : c == QLatin1Char('M') ? QStringLiteral("month") : QStringLiteral("year"));
    return words.join(QLatin1Char('/'));
}

// A field whose typing was not taken says so for a moment: it beeps, its frame turns red and a
// tip under it names the keys and the order it reads them in. Typing into it again ends that.
const char *const kNotTaken = "hvNotTaken";
const char *const kSheetBeforeMark = "hvSheetBeforeMark";
QPointer<QDateTimeEdit> g_tipShownFor;

void ClearNotTaken(QDateTimeEdit *AEdit) {
    if (!AEdit)
        return;
    if (AEdit->property(kNotTaken).toBool()) {
        AEdit->setStyleSheet(AEdit->property(kSheetBeforeMark).toString());
        AEdit->setProperty(kNotTaken, false);
    }
    if (g_tipShownFor == AEdit) {
        QToolTip::hideText();
        g_tipShownFor = nullptr;
    }
}

void ShowNotTaken(QDateTimeEdit *AEdit, const QString &ATyped, bool ABeep) {
    if (ABeep)
        QApplication::beep();
    if (!AEdit->property(kNotTaken).toBool()) {
        AEdit->setProperty(kSheetBeforeMark, AEdit->styleSheet());
        AEdit->setStyleSheet(AEdit->styleSheet() + QStringLiteral("\nQDateTimeEdit { border: 2px solid #d01010; background: #ffe4e4; }"));
        AEdit->setProperty(kNotTaken, true);
    }
    const QString order = OrderInWords(DateOrder(AEdit->displayFormat()));
    QToolTip::showText(AEdit->mapToGlobal(QPoint(0, AEdit->height())),
                       QStringLiteral("Not a date (%1): %2").arg(order, ATyped.trimmed()), AEdit, QRect(), 4000);
    g_tipShownFor = AEdit;
    // The mark lasts a while from the last refusal.
    auto *timer = AEdit->findChild<QTimer *>(QLatin1String(kNotTaken), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(AEdit);
        timer->setObjectName(QLatin1String(kNotTaken));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, AEdit, [AEdit] { ClearNotTaken(AEdit); });
    }
    timer->start(2500);
}

// The key's character when it types one: a shortcut (Ctrl+A) types nothing.
QChar TypedChar(const QKeyEvent *AKey) {
    if (AKey->text().size() != 1 || !AKey->text().at(0).isPrint() ||
        (AKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return {};
    return AKey->text().at(0);
}

// Selects a section of the edit just given a new value: selecting by its kind first brings the
// edit's own record of where its sections stand up to the new text (a day of one digit where it
// had two); a weekday's name is of the kind of the day, so the index decides.
void SelectSection(QDateTimeEdit *AEdit, int AIndex) {
    if (AIndex < 0 || AIndex >= AEdit->sectionCount())
        return;
    AEdit->setSelectedSection(AEdit->sectionAt(AIndex));
    if (AEdit->currentSectionIndex() != AIndex) {
        AEdit->setCurrentSectionIndex(AIndex);
        AEdit->setSelectedSection(AEdit->currentSection());
    }
}

// Selects the part holding the line's cursor.
void SelectSectionAtCursor(QDateTimeEdit *AEdit, QLineEdit *ALine) {
    if (!AEdit || !ALine || ALine->hasSelectedText() || AEdit->sectionCount() == 0)
        return;
    AEdit->setCurrentSectionIndex(qMin(SectionIndexAt(ALine->text(), ALine->cursorPosition()), AEdit->sectionCount() - 1));
    AEdit->setSelectedSection(AEdit->currentSection());
}

class TSectionClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::KeyPress) {
            // Keys that were already waiting when the click came (a fast typist, a paste of
            // keystrokes) go to the part clicked, not to the cursor's place inside it.
            if (m_pending && (AWatched == m_pending || AWatched == m_pending->parentWidget()))
                applyPending();
            const auto *key = static_cast<QKeyEvent *>(AEvent);
            auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
            // A selection over several parts starts a typed date, unless one is being typed
            // (the edit may select across parts of its own while it takes the keys).
            if (narrowSelection(AWatched, key) && edit != m_typing)
                startTyping(edit);
            skipWeekday(AWatched, key);
            if (typedWholeDate(AWatched, key))
                return true;
            return swallowSeparator(AWatched, key) || separatorMovesOn(AWatched, key);
        }
        // Leaving the field ends the typing; an edit being destroyed (no longer an edit by
        // then) only drops it.
        if (AEvent->type() == QEvent::FocusOut && AWatched == m_typing) {
            if (qobject_cast<QDateTimeEdit *>(AWatched))
                finishTyping();
            else
                m_typing = nullptr;
        }
        // So do a click elsewhere (a ribbon command takes no focus) and a shortcut, before
        // they do their work.
        if (m_typing && AEvent->type() == QEvent::MouseButtonPress && AWatched->isWidgetType() &&
            AWatched != m_typing && !m_typing->isAncestorOf(static_cast<QWidget *>(AWatched)))
            finishTyping();
        if (AEvent->type() == QEvent::ShortcutOverride && AWatched == m_typing &&
            (static_cast<QKeyEvent *>(AEvent)->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            finishTyping();
        // Tabbing in selects a part as a click does: a whole date may follow.
        if (AEvent->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent *>(AEvent)->reason();
            auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
            if (edit && !edit->isReadOnly() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
                startTyping(edit);
        }
        if (AEvent->type() != QEvent::MouseButtonRelease)
            return false;
        auto *line = qobject_cast<QLineEdit *>(AWatched);
        auto *edit = line ? qobject_cast<QDateTimeEdit *>(line->parentWidget()) : nullptr;
        if (!edit || edit->isReadOnly())
            return false;
        // After the edit has placed the cursor (and dropped a selection the press fell into);
        // a dragged selection stays as the user made it.
        m_pending = line;
        QTimer::singleShot(0, this, [this, line = QPointer<QLineEdit>(line)] {
            if (line && m_pending == line)
                applyPending();
        });
        return false;
    }

private:
    // A full part moves the edit on to the next one by itself, so the separator typed after
    // it ("01/01/2000") would skip a part more: it is dropped when the edit already stands
    // just after that separator, or after another one a date is written with ("01.01.2000"
    // where the field shows "01/01/2000").
    static bool swallowSeparator(QObject *AWatched, const QKeyEvent *AKey) {
        auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
        const QChar typed = TypedChar(AKey);
        if (!edit || edit->isReadOnly() || typed.isNull() || typed.isLetterOrNumber())
            return false;
        const QLineEdit *line = edit->findChild<QLineEdit *>();
        if (!line)
            return false;
        const QString text = line->text();
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        if (at <= 0 || at > text.size() || text.at(at - 1).isLetterOrNumber())
            return false;
        // The separator before the cursor may be of several characters ("yyyy. MM. dd.").
        int from = at - 1;
        while (from > 0 && !text.at(from - 1).isLetterOrNumber())
            --from;
        const QString separator = text.mid(from, at - from);
        if (separator.contains(typed))
            return true;
        // Any separator a date is written with, also where the field shows a space ("5 Jun
        // 2026" typed as "5/3/2024"): the part after it is the one the user goes on with.
        return kDateSeparators.contains(typed) || typed == QLatin1Char(' ');
    }
    // Inside a date part, a common separator other than the one the field shows next
    // ("1.2.2024" where it shows "01/02/2024") moves on to the next part, as the field's own
    // does; the edit itself would refuse it and take the next digit into the same part.
    static bool separatorMovesOn(QObject *AWatched, const QKeyEvent *AKey) {
        auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
        const QChar typed = TypedChar(AKey);
        if (!edit || edit->isReadOnly() || typed.isNull() || !kDateSeparators.contains(typed) ||
            !(edit->currentSection() & QDateTimeEdit::DateSections_Mask) || edit->currentSectionIndex() + 1 >= edit->sectionCount())
            return false;
        const QLineEdit *line = edit->findChild<QLineEdit *>();
        if (!line)
            return false;
        const QString text = line->text();
        int end = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        while (end >= 0 && end < text.size() && text.at(end).isLetterOrNumber())
            ++end;
        if (end < 0 || end >= text.size() || text.at(end) == typed)
            return false;
        edit->setCurrentSectionIndex(edit->currentSectionIndex() + 1);
        edit->setSelectedSection(edit->currentSection());
        return true;
    }
    // A digit typed over a weekday's name (selected on tabbing in) goes to the part after it;
    // the edit would refuse it.
    static void skipWeekday(QObject *AWatched, const QKeyEvent *AKey) {
        auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
        if (!edit || edit->isReadOnly() || !TypedChar(AKey).isDigit())
            return;
        const std::vector<FormatToken> tokens = FormatTokens(edit->displayFormat());
        const int section = edit->currentSectionIndex();
        if (section >= 0 && section + 1 < int(tokens.size()) && IsWeekday(tokens[size_t(section)]))
            SelectSection(edit, section + 1);
    }

    // A selection over several parts (select all, a drag across the text) would be replaced as
    // one text, which the edit cannot read as a date: a typed digit or letter goes to the
    // selection's first part instead, so a whole date typed over it gives that date. An edit
    // showing its text for no date (a blank) has no parts: a date typed over it starts there.
    static bool narrowSelection(QObject *AWatched, const QKeyEvent *AKey) {
        auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
        const QChar typed = TypedChar(AKey);
        if (!edit || edit->isReadOnly() || edit->sectionCount() == 0 || !typed.isLetterOrNumber())
            return false;
        const QLineEdit *line = edit->findChild<QLineEdit *>();
        if (!line)
            return false;
        if (!edit->specialValueText().isEmpty() && edit->dateTime() == edit->minimumDateTime())
            return true;
        if (!line->hasSelectedText())
            return false;
        const QString selected = line->selectedText();
        const qsizetype firstPart = std::find_if(selected.cbegin(), selected.cend(), [](QChar c) { return c.isLetterOrNumber(); }) -
                                    selected.cbegin();
        // Another part starts after the first: a day's name ending in a dot ("Mo.") is one.
        bool severalParts = false;
        for (qsizetype i = firstPart + 1; i < selected.size() && !severalParts; ++i)
            severalParts = selected.at(i).isLetterOrNumber() && !selected.at(i - 1).isLetterOrNumber();
        if (!severalParts)
            return false;
        // A digit goes to the first part that holds a number: past a weekday's name.
        qsizetype part = firstPart;
        if (typed.isDigit())
            for (qsizetype i = firstPart; i < selected.size(); ++i)
                if (selected.at(i).isDigit() && (i == 0 || !selected.at(i - 1).isLetterOrNumber())) {
                    part = i;
                    break;
                }
        const int at = line->selectionStart() + int(part);
        edit->setCurrentSectionIndex(qMin(SectionIndexAt(line->text(), at), edit->sectionCount() - 1));
        edit->setSelectedSection(edit->currentSection());
        return true;
    }

    // The edit takes typed digits part by part, each checked against the others as they stand:
    // a day past the end of the month shown ("31" while it shows February) is refused before
    // the month is typed. So the keys typed since a part was selected are kept too, and once
    // they read as a whole date in the edit's format, that date is taken.
    //
    // The keys are also read part by part in the field's order, from the part the typing began
    // in (or else from the first): a part they end is shown at once, a date they give is taken
    // when the typing ends, and keys that can make no date in that order ("12/31" where the
    // day comes first) are not taken: the field goes back to the date it had.
    void startTyping(QDateTimeEdit *AEdit) {
        if (!AEdit || !(AEdit->displayedSections() & QDateTimeEdit::DateSections_Mask))
            return;
        m_typing = AEdit;
        m_typed.clear();
        m_before = AEdit->dateTime();
        m_startPart = 0;
        m_refused = false;
        ClearNotTaken(AEdit);
    }
    bool typedWholeDate(QObject *AWatched, const QKeyEvent *AKey) {
        if (!m_typing || AWatched != m_typing)
            return false;
        const QChar typedChar = TypedChar(AKey);
        if (typedChar.isNull()) {
            // Enter, Tab and the like end the typing: a whole date typed so far is taken
            // before the key does its work ("2026-12-1" then Enter is the 1st). Editing
            // keys and shortcuts leave the user working part by part.
            if (AKey->key() == Qt::Key_Return || AKey->key() == Qt::Key_Enter || AKey->key() == Qt::Key_Tab ||
                AKey->key() == Qt::Key_Backtab)
                finishTyping();
            m_typing = nullptr;
            return false;
        }
        // Keys after typing that was not taken go nowhere until the typing ends; the tip shows
        // them with the rest.
        if (m_refused) {
            m_typed += typedChar;
            ShowNotTaken(m_typing, m_typed, false);
            return true;
        }
        const QString format = m_typing->displayFormat();
        if (m_typed.isEmpty())
            m_startPart = DatePartOfSection(format, m_typing->currentSectionIndex());
        const QString typedBefore = m_typed;
        m_typed += typedChar;
        // Where the field shows two digits of the year, a year typed with four goes on past
        // them: those digits are kept here, as the field would put them into its next part
        // or drop them. Two digits of a year may begin four: a day past the end of its month
        // waits for the whole year, whose month may have that day.
        const bool shortYear = ShowsShortYear(format);
        const int yearDigits = YearDigitsBeingTyped(m_typed, format);
        const QDateTime typed = ReadTypedDate(m_typed, format, false, !(shortYear && yearDigits == 2));
        QDateTimeEdit *edit = m_typing;
        if (!typed.isValid()) {
            const QString order = DateOrder(format);
            const TypedParts fromStart = ReadParts(m_typed, order, m_startPart);
            if (!order.isEmpty() && fromStart.readable) {
                const TypedParts fromFirst = ReadParts(m_typed, order, 0);
                if (!fromStart.possible && !fromFirst.possible) {
                    refuse(edit);
                    return true;
                }
                const bool startWhole = fromStart.possible && TypedToTheEnd(fromStart, order, m_startPart);
                const bool firstWhole = !fromStart.possible && TypedToTheEnd(fromFirst, order, 0);
                const QDate whole = startWhole ? PartsDate(fromStart, order, partsBase(edit))
                                   : firstWhole ? PartsDate(fromFirst, order, partsBase(edit)) : QDate();
                if (InRange(edit, whole)) {
                    m_typing = nullptr;
                    edit->setDate(whole);
                    return true;
                }
            }
            if (shortYear && yearDigits == 4) {
                // No date yet (the year comes first) or none at all: the field shows the year
                // typed, with the day and month it shows.
                m_typing = nullptr;
                keepTypedYear(edit);
            }
            if (shortYear && yearDigits > 2)
                return true;
            if (order.isEmpty() || !fromStart.readable)
                return false;
            // A key that ends a part shows the parts typed so far and goes on to the next part,
            // as the edit does, but with what was typed: the edit would have refused a 31st
            // while the month shown has 30 days, or a month's number where it shows names.
            const int start = fromStart.possible ? m_startPart : 0;
            const TypedParts parts = fromStart.possible ? fromStart : ReadParts(m_typed, order, 0);
            if (parts.next <= ReadParts(typedBefore, order, start).next || parts.next >= int(order.size()))
                return false;
            const QDate shown = PartsDate(parts, order, partsBase(edit));
            const int section = SectionOfDatePart(format, parts.next);
            if (!InRange(edit, shown) || section < 0 || section >= edit->sectionCount())
                return false;
            edit->setDate(shown);
            SelectSection(edit, section);
            return true;
        }
        // Two digits of a year that may begin four give the date meanwhile; the keys are
        // still read.
        if (!(shortYear && yearDigits == 2))
            m_typing = nullptr;
        take(edit, typed);
        return true;
    }
    // The keys typed so far, when they read as a whole date, as the edit's value.
    // Otherwise the parts typed, read in the field's order, with the others as they were; keys
    // that give no date are not taken.
    void finishTyping() {
        QDateTimeEdit *edit = m_typing;
        m_typing = nullptr;
        if (!edit || m_refused || m_typed.isEmpty())
            return;
        const QDateTime typed = ReadTypedDate(m_typed, edit->displayFormat(), true);
        if (typed.isValid()) {
            take(edit, typed);
            return;
        }
        const QString order = DateOrder(edit->displayFormat());
        const TypedParts fromStart = ReadParts(m_typed, order, m_startPart);
        if (order.isEmpty() || !fromStart.readable)
            return;
        const QDate date = PartsDate(fromStart.possible ? fromStart : ReadParts(m_typed, order, 0), order, partsBase(edit));
        if (InRange(edit, date))
            edit->setDate(date);
        else
            refuse(edit);
    }
    static bool InRange(const QDateTimeEdit *AEdit, const QDate &ADate) {
        return ADate.isValid() && ADate >= AEdit->minimumDate() && ADate <= AEdit->maximumDate();
    }
    // The date whose parts stand where none are typed: the one shown, or today where the edit
    // shows no date.
    QDate partsBase(const QDateTimeEdit *AEdit) const {
        if (!AEdit->specialValueText().isEmpty() && m_before == AEdit->minimumDateTime())
            return DateTimeToQDateTime(Now()).date();
        return m_before.date();
    }
    // The field back at the date it had when the typing began, the part it began in selected.
    void refuse(QDateTimeEdit *AEdit) {
        m_refused = true;
        AEdit->setDateTime(m_before);
        SelectSection(AEdit, SectionOfDatePart(AEdit->displayFormat(), m_startPart));
        ShowNotTaken(AEdit, m_typed, true);
    }
    static void take(QDateTimeEdit *AEdit, const QDateTime &ATyped) {
        if (AEdit->displayedSections() & QDateTimeEdit::TimeSections_Mask)
            AEdit->setDateTime(ATyped);
        else
            AEdit->setDate(ATyped.date());
    }
    void keepTypedYear(QDateTimeEdit *AEdit) const {
        const int year = DigitRuns(m_typed).constLast().toInt();
        const QDate shown = AEdit->date();
        const QDate first(year, shown.month(), 1);
        if (first.isValid())
            AEdit->setDate(QDate(year, shown.month(), qMin(shown.day(), first.daysInMonth())));
    }
    void applyPending() {
        QPointer<QLineEdit> line = m_pending;
        m_pending = nullptr;
        if (!line)
            return;
        auto *edit = qobject_cast<QDateTimeEdit *>(line->parentWidget());
        SelectSectionAtCursor(edit, line);
        startTyping(edit);
    }
    QPointer<QLineEdit> m_pending;
    QPointer<QDateTimeEdit> m_typing;   // the edit whose keys are kept, since a part was selected
    QString m_typed;
    QDateTime m_before;       // the edit's value when the typing began
    int m_startPart = 0;      // the date part (in the field's order) the typing began in
    bool m_refused = false;   // the keys typed could make no date
};

} // namespace

void SelectDateTimeSectionsOnClick(QObject *AApplication) {
    static const QString name = QStringLiteral("hvDateTimeSectionClick");
    if (!AApplication || AApplication->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new TSectionClick(AApplication);
    filter->setObjectName(name);
    AApplication->installEventFilter(filter);
}

QString DateEditFormat(const FormatSettings &AFormats, bool AWeekday, bool AFourDigitYear) {
    // The short date pattern's letters ("m" is the month) as the edit's, the year with four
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
    if (DateOrder(format).isEmpty())
        format = QStringLiteral("dd/MM/yyyy");
    const std::vector<FormatToken> tokens = FormatTokens(format);
    if (AWeekday && std::none_of(tokens.begin(), tokens.end(), IsWeekday))
        format.prepend(QStringLiteral("ddd "));
    return format;
}

} // namespace hv
