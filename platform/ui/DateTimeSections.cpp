#include "platform/ui/DateTimeSections.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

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
            if (narrowSelection(AWatched, key))
                startTyping(qobject_cast<QDateTimeEdit *>(AWatched));
            if (typedWholeDate(AWatched, key))
                return true;
            return swallowSeparator(AWatched, key);
        }
        if (AEvent->type() == QEvent::FocusOut && AWatched == m_typing)
            m_typing = nullptr;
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
        const int at = line->selectionStart() + int(firstPart);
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
        m_shownYear = AEdit->date().year();
    }
    bool typedWholeDate(QObject *AWatched, const QKeyEvent *AKey) {
        if (!m_typing || AWatched != m_typing)
            return false;
        if (AKey->text().size() != 1 || !AKey->text().at(0).isPrint()) {
            m_typing = nullptr;   // editing keys: the user works part by part
            return false;
        }
        m_typed += AKey->text();
        const QString format = m_typing->displayFormat();
        QDateTime typed = QDateTime::fromString(m_typed, format);
        if (!typed.isValid())
            return false;
        if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")))
            typed = typed.addYears(m_shownYear / 100 * 100 + typed.date().year() % 100 - typed.date().year());
        QDateTimeEdit *edit = m_typing;
        m_typing = nullptr;
        if (edit->displayedSections() & QDateTimeEdit::TimeSections_Mask)
            edit->setDateTime(typed);
        else
            edit->setDate(typed.date());
        return true;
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
    int m_shownYear = 0;                // its year then: a two-digit year stays in its century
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
