#include "platform/ui/DateTimeSections.h"
#include "platform/core/HVCompat.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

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

// The date a typed text gives in the edit's format, with or without the weekday name and
// with one or two digits per part; invalid while the text is no whole date. While the user
// still types, the text must also fill its last part, so that a day or month being typed is
// not taken at its first digit; once the typing has ended (ATypingEnded), a shorter last part
// counts, and so does a year of two digits where the format shows four ("31/12/99").
QDateTime ReadTypedDate(const QString &ATyped, const QString &AFormat, bool ATypingEnded) {
    const QString text = ATyped.trimmed();
    const QString bare = WithoutWeekday(AFormat);
    QStringList formats = {AFormat, Lenient(AFormat), bare, Lenient(bare)};
    if (ATypingEnded && AFormat.contains(QLatin1String("yyyy")))
        for (int i = 0; i < 4; ++i)
            formats << QString(formats.at(i)).replace(QLatin1String("yyyy"), QLatin1String("yy"));
    int trailingDigits = 0;
    while (trailingDigits < text.size() && text.at(text.size() - 1 - trailingDigits).isDigit())
        ++trailingDigits;
    for (const QString &format : formats) {
        if (format.isEmpty())
            continue;
        const QDateTime typed = QDateTime::fromString(text, format);
        if (!typed.isValid())
            continue;
        if (!ATypingEnded && trailingDigits < LastPartDigits(format))
            continue;
        return typed;
    }
    return {};
}

// How many digits the year of a typed date has (4 when the format has no year).
int TypedYearDigits(const QString &ATyped, const QString &AFormat) {
    const std::vector<FormatToken> tokens = FormatTokens(WithoutWeekday(AFormat));
    const auto year = std::find_if(tokens.begin(), tokens.end(), [](const FormatToken &t) { return t.letter == QLatin1Char('y'); });
    if (year == tokens.end())
        return 4;
    // The typed text's runs of digits stand in the order of the format's numeric parts.
    int index = 0;
    for (auto t = tokens.begin(); t != year; ++t)
        if (!(t->letter == QLatin1Char('d') && t->length >= 3) && !(t->letter == QLatin1Char('M') && t->length >= 3))
            ++index;
    const QStringList runs = ATyped.split(QRegularExpression(QStringLiteral("\\D+")), Qt::SkipEmptyParts);
    return index < runs.size() ? int(runs.at(index).size()) : 4;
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
            if (typedWholeDate(AWatched, key))
                return true;
            return swallowSeparator(AWatched, key);
        }
        if (AEvent->type() == QEvent::FocusOut && AWatched == m_typing)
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
    // just after that separator.
    static bool swallowSeparator(QObject *AWatched, const QKeyEvent *AKey) {
        auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
        if (!edit || edit->isReadOnly() || AKey->text().size() != 1)
            return false;
        const QChar typed = AKey->text().at(0);
        if (typed.isLetterOrNumber() || !typed.isPrint())
            return false;
        const QLineEdit *line = edit->findChild<QLineEdit *>();
        if (!line)
            return false;
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        return at > 0 && at <= line->text().size() && line->text().at(at - 1) == typed;
    }
    // A selection over several parts (select all, a drag across the text) would be replaced as
    // one text, which the edit cannot read as a date: a typed digit or letter goes to the
    // selection's first part instead, so a whole date typed over it gives that date.
    static bool narrowSelection(QObject *AWatched, const QKeyEvent *AKey) {
        auto *edit = qobject_cast<QDateTimeEdit *>(AWatched);
        if (!edit || edit->isReadOnly() || edit->sectionCount() == 0 || AKey->text().size() != 1 ||
            !AKey->text().at(0).isLetterOrNumber())
            return false;
        const QLineEdit *line = edit->findChild<QLineEdit *>();
        if (!line || !line->hasSelectedText())
            return false;
        const QString selected = line->selectedText();
        const qsizetype firstPart = std::find_if(selected.cbegin(), selected.cend(), [](QChar c) { return c.isLetterOrNumber(); }) -
                                    selected.cbegin();
        const bool severalParts = std::any_of(selected.cbegin() + firstPart, selected.cend(),
                                              [](QChar c) { return !c.isLetterOrNumber(); });
        if (!severalParts)
            return false;
        // A digit goes to the first part that holds a number: past a weekday's name.
        qsizetype part = firstPart;
        if (AKey->text().at(0).isDigit())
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
    void startTyping(QDateTimeEdit *AEdit) {
        if (!AEdit || !(AEdit->displayedSections() & QDateTimeEdit::DateSections_Mask))
            return;
        m_typing = AEdit;
        m_typed.clear();
    }
    bool typedWholeDate(QObject *AWatched, const QKeyEvent *AKey) {
        if (!m_typing || AWatched != m_typing)
            return false;
        if (AKey->text().size() != 1 || !AKey->text().at(0).isPrint()) {
            // Enter, Tab and the like end the typing: a whole date typed so far is taken
            // before the key does its work ("2026-12-1" then Enter is the 1st). Editing
            // keys leave the user working part by part.
            if (AKey->key() == Qt::Key_Return || AKey->key() == Qt::Key_Enter || AKey->key() == Qt::Key_Tab ||
                AKey->key() == Qt::Key_Backtab)
                finishTyping();
            m_typing = nullptr;
            return false;
        }
        m_typed += AKey->text();
        const QDateTime typed = ReadTypedDate(m_typed, m_typing->displayFormat(), false);
        if (!typed.isValid())
            return false;
        QDateTimeEdit *edit = m_typing;
        m_typing = nullptr;
        take(edit, typed);
        return true;
    }
    // The keys typed so far, when they read as a whole date, as the edit's value.
    void finishTyping() {
        QDateTimeEdit *edit = m_typing;
        m_typing = nullptr;
        if (!edit)
            return;
        const QDateTime typed = ReadTypedDate(m_typed, edit->displayFormat(), true);
        if (typed.isValid())
            take(edit, typed);
    }
    void take(QDateTimeEdit *AEdit, QDateTime ATyped) const {
        // A two-digit year falls in the program's window of a hundred years, as a date read
        // from text does.
        if (TypedYearDigits(m_typed, AEdit->displayFormat()) <= 2) {
            const int window = hv::formatSettings().twoDigitYearCenturyWindow;
            const int start = YearOf(Now()) - window;
            int year = start / 100 * 100 + ATyped.date().year() % 100;
            if (window > 0 && year < start)
                year += 100;
            ATyped = ATyped.addYears(year - ATyped.date().year());
        }
        if (AEdit->displayedSections() & QDateTimeEdit::TimeSections_Mask)
            AEdit->setDateTime(ATyped);
        else
            AEdit->setDate(ATyped.date());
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

} // namespace hv
