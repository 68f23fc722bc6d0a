#include "platform/ui/DateTimeSections.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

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
            return swallowSeparator(AWatched, static_cast<QKeyEvent *>(AEvent));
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
    void applyPending() {
        QPointer<QLineEdit> line = m_pending;
        m_pending = nullptr;
        if (line)
            SelectSectionAtCursor(qobject_cast<QDateTimeEdit *>(line->parentWidget()), line);
    }
    QPointer<QLineEdit> m_pending;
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
