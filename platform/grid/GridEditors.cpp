#include "platform/grid/GridEditors.h"

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"

#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/NumberEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

namespace hv {

namespace {

int MaxLength(const GridEditProperties &AEdit, const Field *AField) {
    if (AEdit.maxLength > 0)
        return AEdit.maxLength;
    if (AField && AField->DataType() == FieldType::String && AField->Size() > 0)
        return AField->Size();
    return 32767;
}

QStringList SortedItems(QStringList AItems) {
    std::stable_sort(AItems.begin(), AItems.end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return AItems;
}

// The time of day a date cell's editor keeps from the value it was loaded with.
const char *const kKeptTime = "hvKeptTime";

bool ShowsDates(const DateTimeEdit *AEditor) { return AEditor->displayedSections() & QDateTimeEdit::DateSections_Mask; }

bool EndsCellTyping(const QKeyEvent *AKey) {
    switch (AKey->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// Watches one typed cell editor (a date, a time, a number) from the application's events, so
// that it sees the keys and the loss of the keyboard before the view's delegate closes the
// editor on them, and the clicks before the widgets they fall on.
class RefusalKeeper : public QObject {
public:
    RefusalKeeper(QWidget *AWidget, TypedField *AEditor) : QObject(AWidget), m_widget(AWidget), m_editor(AEditor) {
        qApp->installEventFilter(this);
    }
    ~RefusalKeeper() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        const bool wasTyping = m_wasTyping;
        const bool swallow = Handle(AWatched, AEvent, wasTyping);
        m_wasTyping = m_editor->Typing();
        return swallow;
    }

private:
    bool Inside(const QObject *AObject) const {
        // The calendar of a date field is a window of its own, still the editor's.
        for (const QObject *o = AObject; o; o = o->parent())
            if (o == m_widget)
                return true;
        return false;
    }

    // The application's watches are asked last installed first.
    void GoFirst() {
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }

    bool Handle(QObject *AWatched, QEvent *AEvent, bool AWasTyping) {
        switch (AEvent->type()) {
        case QEvent::KeyPress:
            if (!Inside(AWatched))
                return false;
            // The first key starts the field's own watch of the clicks: this one goes before it.
            if (!m_editor->Typing())
                QTimer::singleShot(0, this, [this] { GoFirst(); });
            // Escape drops what was typed before the view closes the editor on it.
            if (m_editor->Typing() && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Escape) {
                AWatched->event(AEvent);
                return false;
            }
            // Enter or Tab on a refused text: the editor stays, the grid does not move on.
            return m_editor->Typing() && EndsCellTyping(static_cast<QKeyEvent *>(AEvent)) && !m_editor->EndTyping();
        case QEvent::FocusOut: {
            if (!Inside(AWatched) || !m_editor->Typing() || Inside(QApplication::focusWidget()))
                return false;
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(AEvent)->reason();
            // Another window taking the keyboard is no end of the editing: the field decides
            // about its typing, and the editor waits for the window to come back.
            if (reason != Qt::ActiveWindowFocusReason && m_editor->EndTyping())
                return false;
            if (reason == Qt::MouseFocusReason) {
                m_clickRefused = true;
                QTimer::singleShot(0, this, [this] { m_clickRefused = false; });
            }
            // The field lets go of the keyboard as it always does; the delegate is not told,
            // so the editor stays on its cell.
            AWatched->event(AEvent);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!AWatched->isWidgetType() || Inside(AWatched) || !m_widget->isVisible())
                return false;
            bool refused = std::exchange(m_clickRefused, false);
            if (m_editor->Typing())
                refused = !m_editor->EndTyping();
            else if (AWasTyping && m_editor->ShowsRefusal())
                refused = true;   // the field refused its text on this very click
            if (!refused)
                return false;
            m_swallowRelease = static_cast<QMouseEvent *>(AEvent)->button();
            if (!m_widget->hasFocus())
                m_widget->setFocus(Qt::OtherFocusReason);
            // Once the field's tip shows, this watch goes before the tip's own, so that the
            // release of this click does not take the tip away with it.
            QTimer::singleShot(0, this, [this] { GoFirst(); });
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (m_swallowRelease == Qt::NoButton || static_cast<QMouseEvent *>(AEvent)->button() != m_swallowRelease)
                return false;
            m_swallowRelease = Qt::NoButton;
            return true;
        default:
            return false;
        }
    }

    QWidget *m_widget;
    TypedField *m_editor;
    bool m_wasTyping = false;
    bool m_clickRefused = false;   // the keyboard went with a click that is not to act
    Qt::MouseButton m_swallowRelease = Qt::NoButton;
};

} // namespace

void KeepRefusalsInCell(QWidget *AEditor) {
    static const char *const kWatched = "hvRefusalsKept";
    auto *field = dynamic_cast<TypedField *>(AEditor);
    if (field && !AEditor->property(kWatched).toBool()) {
        AEditor->setProperty(kWatched, true);
        new RefusalKeeper(AEditor, field);
    }
}

QWidget *CreateCellEditor(const GridColumn &AColumn, const Field *AField, QWidget *AParent) {
    const GridEditProperties &p = AColumn.edit;
    QWidget *editor = nullptr;
    switch (AColumn.editor) {
    case GridEditor::Date: {
        auto *e = new DateTimeEdit(DateTimeEdit::DateOnly, AParent);
        e->setDisplayFormat(DateEditFormat(formatSettings(), false));
        e->setCalendarPopup(true);
        KeepRefusalsInCell(e);
        editor = e;
        break;
    }
    case GridEditor::Time: {
        auto *e = new DateTimeEdit(DateTimeEdit::TimeOnly, AParent);
        e->setDisplayFormat(p.timeFormat);
        KeepRefusalsInCell(e);
        editor = e;
        break;
    }
    case GridEditor::FloatSpin: {
        auto *e = new NumberEdit(AParent);
        e->setDecimals(p.decimals);
        e->setSingleStep(p.increment);
        if (p.minValue == 0 && p.maxValue == 0)
            e->setRange(-1e12, 1e12);
        else
            e->setRange(p.minValue, p.maxValue);
        KeepRefusalsInCell(e);
        editor = e;
        break;
    }
    case GridEditor::Spin: {
        auto *e = new WholeNumberEdit(AParent);
        e->setSingleStep(std::max(1, int(p.increment)));
        if (p.minValue == 0 && p.maxValue == 0)
            e->setRange(INT_MIN, INT_MAX);
        else
            e->setRange(int(p.minValue), int(p.maxValue));
        KeepRefusalsInCell(e);
        editor = e;
        break;
    }
    case GridEditor::DropDown: {
        auto *e = new QComboBox(AParent);
        e->setEditable(p.acceptNewText);
        e->setInsertPolicy(QComboBox::NoInsert);
        e->addItems(p.sorted ? SortedItems(p.items) : p.items);
        if (e->lineEdit())
            e->lineEdit()->setMaxLength(MaxLength(p, AField));
        editor = e;
        break;
    }
    default: {
        auto *e = new QLineEdit(AParent);
        e->setMaxLength(MaxLength(p, AField));
        editor = e;
        break;
    }
    }
    editor->setAutoFillBackground(true);
    return editor;
}

void SetCellEditorValue(QWidget *AEditor, const QVariant &AValue, const QString &AText) {
    if (auto *e = qobject_cast<DateTimeEdit *>(AEditor); e && ShowsDates(e)) {
        const QDateTime value = DateTimeToQDateTime(AValue.isNull() || !AValue.isValid() ? Date() : AValue.toDouble());
        e->setProperty(kKeptTime, AValue.isNull() || !AValue.isValid() ? QTime(0, 0) : value.time());
        e->setDate(value.date());
    } else if (auto *e = qobject_cast<DateTimeEdit *>(AEditor)) {
        const qint64 ms = qint64(RoundHalfUp(Frac(AValue.toDouble()) * MSecsPerDay)) % qint64(MSecsPerDay);
        e->setTime(QTime::fromMSecsSinceStartOfDay(int(ms)));
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(AEditor)) {
        e->setValue(AValue.toDouble());
    } else if (auto *e = qobject_cast<QSpinBox *>(AEditor)) {
        e->setValue(AValue.toInt());
    } else if (auto *e = qobject_cast<QComboBox *>(AEditor)) {
        const QString text = AValue.toString();
        e->setCurrentIndex(e->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (e->isEditable())
            e->setEditText(text);
    } else if (auto *e = qobject_cast<QLineEdit *>(AEditor)) {
        e->setText(AText);
    }
}

QVariant CellEditorValue(QWidget *AEditor) {
    // What is being typed is read first; a refused text leaves the value the editor held.
    if (auto *typed = dynamic_cast<TypedField *>(AEditor))
        typed->EndTyping();
    if (auto *e = qobject_cast<DateTimeEdit *>(AEditor)) {
        if (ShowsDates(e))
            return QDateTimeToDateTime(QDateTime(e->date(), e->property(kKeptTime).toTime()));
        return e->time().msecsSinceStartOfDay() / MSecsPerDay;
    }
    if (auto *e = qobject_cast<const QDoubleSpinBox *>(AEditor))
        return e->value();
    if (auto *e = qobject_cast<const QSpinBox *>(AEditor))
        return e->value();
    if (auto *e = qobject_cast<const QComboBox *>(AEditor))
        return e->currentText();
    if (auto *e = qobject_cast<const QLineEdit *>(AEditor))
        return e->text();
    return {};
}

bool CellEditorWritesText(const QWidget *AEditor) {
    return qobject_cast<const QComboBox *>(AEditor) || qobject_cast<const QLineEdit *>(AEditor);
}

bool CellEditorListOpen(const QWidget *AEditor) {
    const auto *combo = qobject_cast<const QComboBox *>(AEditor);
    return combo && combo->view() && combo->view()->isVisible();
}

} // namespace hv
