#include "platform/grid/GridEditors.h"

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include "platform/ui/DateTimeEdit.h"
#include <algorithm>
#include <climits>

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

} // namespace

QWidget *CreateCellEditor(const GridColumn &AColumn, const Field *AField, QWidget *AParent) {
    const GridEditProperties &p = AColumn.edit;
    QWidget *editor = nullptr;
    switch (AColumn.editor) {
    case GridEditor::Time: {
        auto *e = new hv::DateTimeEdit(hv::DateTimeEdit::TimeOnly, AParent);
        e->setDisplayFormat(p.timeFormat);
        editor = e;
        break;
    }
    case GridEditor::FloatSpin: {
        auto *e = new QDoubleSpinBox(AParent);
        e->setDecimals(p.decimals);
        e->setSingleStep(p.increment);
        if (p.minValue == 0 && p.maxValue == 0)
            e->setRange(-1e12, 1e12);
        else
            e->setRange(p.minValue, p.maxValue);
        editor = e;
        break;
    }
    case GridEditor::Spin: {
        auto *e = new QSpinBox(AParent);
        e->setSingleStep(std::max(1, int(p.increment)));
        if (p.minValue == 0 && p.maxValue == 0)
            e->setRange(INT_MIN, INT_MAX);
        else
            e->setRange(int(p.minValue), int(p.maxValue));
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
    if (auto *e = qobject_cast<hv::DateTimeEdit *>(AEditor)) {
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
    if (auto *e = qobject_cast<hv::DateTimeEdit *>(AEditor)) {
        e->EndTyping();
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
