#include "platform/ui/DateTimeSections.h"

#include <QDateTimeEdit>
#include <QEvent>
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

class TSectionClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AEvent->type() != QEvent::MouseButtonRelease)
            return false;
        auto *line = qobject_cast<QLineEdit *>(AWatched);
        auto *edit = line ? qobject_cast<QDateTimeEdit *>(line->parentWidget()) : nullptr;
        if (!edit || edit->isReadOnly())
            return false;
        // After the edit has placed the cursor; a dragged selection stays as the user made it.
        QTimer::singleShot(0, edit, [edit = QPointer<QDateTimeEdit>(edit), line = QPointer<QLineEdit>(line)] {
            if (!edit || !line || line->hasSelectedText() || edit->sectionCount() == 0)
                return;
            edit->setCurrentSectionIndex(qMin(SectionIndexAt(line->text(), line->cursorPosition()),
                                              edit->sectionCount() - 1));
            edit->setSelectedSection(edit->currentSection());
        });
        return false;
    }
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
