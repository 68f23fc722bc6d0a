/*
 * Builds two filter dialogs over a GridViewData: one that sets a single typed condition on one
 * column, and one that edits every condition of the view as rows. Both turn the typed texts into a
 * FilterCondition through ReadCondition, which parses them as the column shows its values. On a
 * refused text, Refuse puts the reason in a red label, beeps, selects that text, and keeps the
 * dialog open; nothing is stored. After accept, the result is held in m_condition or m_filter. The
 * builder keeps its rows in m_rows and finds them again by their widget.
 */
#include "platform/grid/GridFilterDialogs.h"

#include "platform/core/HVCompat.h"
#include "platform/grid/GridFilterValues.h"
#include "platform/grid/GridViewData.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace hv {

namespace {

// Pairs the words shown in an operator list with the FilterOp kept as that item's data, read back
// with currentData().
struct TOperator {
    const char *text;
    FilterOp op;
};

// The order here is the order of the operator lists. The custom dialog offers only these; the
// builder adds kBetween after them.
const TOperator kOperators[] = {
    {"equals", FilterOp::Equal},
    {"does not equal", FilterOp::NotEqual},
    {"is less than", FilterOp::Less},
    {"is less than or equal to", FilterOp::LessEqual},
    {"is greater than", FilterOp::Greater},
    {"is greater than or equal to", FilterOp::GreaterEqual},
    {"is like", FilterOp::Like},
    {"is not like", FilterOp::NotLike},
    {"is blank", FilterOp::IsNull},
    {"is not blank", FilterOp::IsNotNull},
};
const TOperator kBetween = {"is between", FilterOp::Between};

// True for the ops that can be read from typed text. Ops such as InDisplayList or a relative date
// return false, and the builder carries them over unchanged.
bool Typed(FilterOp AOp) {
    for (const TOperator &o : kOperators)
        if (o.op == AOp)
            return true;
    return AOp == FilterOp::Between;
}

// The blank tests are the only ops with no value to type.
bool NeedsValue(FilterOp AOp) { return AOp != FilterOp::IsNull && AOp != FilterOp::IsNotNull; }

// A column with no caption is titled by its name.
QString ColumnTitle(const GridViewData &AData, int AColumn) {
    const GridColumn &c = AData.Column(AColumn);
    return c.caption.isEmpty() ? c.name : c.caption;
}

// A condition on a column from the texts typed for it, read as the column shows its values;
// false, with the reason and the edit that holds the text refused.
bool ReadCondition(const GridViewData &AData, int AColumn, FilterOp AOp, QLineEdit *AValue, QLineEdit *AValue2,
                   FilterCondition &ACondition, QString &AWhy, QLineEdit *&ARefused) {
    // Reset first, so nothing from an earlier read stays in the out parameter.
    ACondition = FilterCondition();
    ACondition.column = AData.Column(AColumn).name;
    ACondition.op = AOp;
    // The refused edit is the first value unless the second bound fails. It is switched to AValue2
    // just before that bound is read.
    ARefused = AValue;
    switch (AOp) {
    case FilterOp::IsNull:
    case FilterOp::IsNotNull: return true;
    // A pattern of the shown texts.
    case FilterOp::Like:
    // A pattern is kept as typed, not parsed, so its _ and % stay as they are.
    case FilterOp::NotLike: ACondition.value = AValue->text(); return true;
    case FilterOp::Between: {
        if (!AData.ReadFilterValue(AColumn, AValue->text(), ACondition.value, &AWhy, &ACondition.unit))
            return false;
        ARefused = AValue2;
        QString unit2;
        if (!AData.ReadFilterValue(AColumn, AValue2->text(), ACondition.value2, &AWhy, &unit2))
            return false;
        // Both bounds in one unit: the one typed with either, the second in the first's.
        if (ACondition.unit.isEmpty()) {
            // The first bound had no unit, so both take the second's. For example, "5" and "10 kg"
            // make a 5 to 10 range in kg.
            ACondition.unit = unit2;
        } else if (!unit2.isEmpty() && unit2 != ACondition.unit) {
            // Units differ: the second bound is converted into the first's unit, so a "5 kg" first
            // bound keeps kg and the second becomes its value in kg.
            double inFirst = 0;
            if (!AData.Column(AColumn).units.convert(unit2, ACondition.unit, ACondition.value2.toDouble(), inFirst)) {
                AWhy = QStringLiteral("Not in a unit that converts into %1: %2").arg(ACondition.unit, AValue2->text().trimmed());
                return false;
            }
            ACondition.value2 = inFirst;
        }
        return true;
    }
    // The comparison ops. The custom dialog passes no second edit, which is only reached for
    // Between, and it never offers Between.
    default: return AData.ReadFilterValue(AColumn, AValue->text(), ACondition.value, &AWhy, &ACondition.unit);
    }
}

// A value field at least as wide as the widest date it may be given, in its own font: a date
// with the year's four digits, or a date and a time on a column that shows both.
class TValueEdit : public QLineEdit {
public:
    explicit TValueEdit(QWidget *AParent) : QLineEdit(AParent) {}
    void ShowWhole(const GridViewData &AData, int AColumn) {
        const TDateTime widest = EncodeDateTime(2000, 12, 28, 22, 58, 58, 0);
        // An unknown column (index -1) is measured as a date alone.
        const bool both = AColumn >= 0 && AData.ValueKind(AColumn) == GridValueKind::DateTime;
        m_widest = ValueOfKindText(both ? GridValueKind::DateTime : GridValueKind::Date, widest);
        // The layout asks the size hints again, so the new width takes effect.
        updateGeometry();
    }
    QSize sizeHint() const override { return fit(QLineEdit::sizeHint()); }
    QSize minimumSizeHint() const override { return fit(QLineEdit::minimumSizeHint()); }

private:
    // Only ever widens the base hint; the height is left as the style gives it.
    QSize fit(QSize AHint) const {
        if (m_widest.isEmpty())
            return AHint;
        // As the field measures its text: two pixels clear either side and room for the cursor.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QMargins text = textMargins(), frame = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(m_widest) + 2 * 2 + 1 + text.left() + text.right() +
                          frame.left() + frame.right();
        const QSize need = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, AHint.height()), this);
        return {std::max(AHint.width(), need.width()), AHint.height()};
    }
    QString m_widest;
};

// Hidden until a refusal; any edit of a value field hides it again.
QLabel *NewRefusalLabel(QWidget *AParent) {
    auto *label = new QLabel(AParent);
    label->setObjectName(QStringLiteral("lblRefusal"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #c00000;"));
    label->hide();
    return label;
}

// Says why a text was refused, at the edit that holds it.
void Refuse(QLabel *ALabel, QLineEdit *AEdit, const QString &AWhy) {
    QApplication::beep();
    ALabel->setText(AWhy);
    ALabel->show();
    // The dialog grows to show the words whole, however many lines they wrap to.
    QWidget *dialog = ALabel->window();
    // The dialog only grows here, never shrinks. Height-for-width is used because the label wraps.
    if (QLayout *layout = dialog->layout()) {
        layout->activate();
        const int need = layout->hasHeightForWidth() ? layout->totalHeightForWidth(dialog->width())
                                                     : layout->totalSizeHint().height();
        if (dialog->height() < need)
            dialog->resize(dialog->width(), need);
    }
    if (AEdit) {
        AEdit->setFocus();
        AEdit->selectAll();
    }
}

// Gives back the button box and, through AOk, its OK button. OK and Cancel run the dialog's accept
// and reject, so the overridden accept checks the texts.
QDialogButtonBox *OkCancel(QDialog *ADialog, QAbstractButton *&AOk) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, ADialog);
    AOk = buttons->button(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, ADialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---- the custom filter of a column ---------------------------------------------------------------

GridCustomFilterDialog::GridCustomFilterDialog(const GridViewData &AData, int AColumn, QWidget *AParent)
    : QDialog(AParent), m_data(AData), m_column(AColumn) {
    setObjectName(QStringLiteral("dlgCustomFilter"));
    setWindowTitle(QStringLiteral("Custom Filter"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Show rows where %1").arg(ColumnTitle(AData, AColumn)), this));
    auto *row = new QHBoxLayout;
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("cbxOperator"));
    // Each item's data is the FilterOp as an int; fit and accept read it back.
    for (const TOperator &o : kOperators)
        m_operator->addItem(QString::fromLatin1(o.text), int(o.op));
    auto *value = new TValueEdit(this);
    value->ShowWhole(AData, AColumn);
    m_value = value;
    m_value->setObjectName(QStringLiteral("edtValue"));
    // The hint is about patterns, which only the like operators use.
    m_value->setToolTip(QStringLiteral("Use _ for any one character and % for any characters"));
    row->addWidget(m_operator);
    row->addWidget(m_value, 1);
    lay->addLayout(row);
    m_refusal = NewRefusalLabel(this);
    lay->addWidget(m_refusal);
    lay->addWidget(OkCancel(this, m_ok));

    // The column's own condition, where it has one that is typed.
    std::vector<FilterCondition> own;
    // Column names are matched without case.
    for (const FilterCondition &c : AData.Filter().conditions)
        if (c.column.compare(AData.Column(AColumn).name, Qt::CaseInsensitive) == 0)
            own.push_back(c);
    // Prefilled only when the column has exactly one condition and it is typed and not Between.
    // Otherwise the dialog opens on "equals" with an empty value.
    if (own.size() == 1 && Typed(own.front().op) && own.front().op != FilterOp::Between) {
        m_operator->setCurrentIndex(m_operator->findData(int(own.front().op)));
        if (NeedsValue(own.front().op))
            m_value->setText(AData.FilterValueText(AColumn, own.front().value, own.front().unit));
    }
    // Blank tests need no text, so the value field is disabled for them. It is run once so the
    // first operator sets the state too.
    auto fit = [this] { m_value->setEnabled(NeedsValue(FilterOp(m_operator->currentData().toInt()))); };
    connect(m_operator, &QComboBox::currentIndexChanged, this, fit);
    fit();
    connect(m_value, &QLineEdit::textEdited, m_refusal, &QLabel::hide);
}

void GridCustomFilterDialog::accept() {
    FilterCondition condition;
    QString why;
    QLineEdit *refused = nullptr;
    // The texts are read on accept. If they are refused, the dialog stays open and m_condition
    // keeps its previous value.
    if (!ReadCondition(m_data, m_column, FilterOp(m_operator->currentData().toInt()), m_value, nullptr, condition, why,
                       refused)) {
        Refuse(m_refusal, refused, why);
        return;
    }
    m_condition = condition;
    QDialog::accept();
}

// ---- the filter of the view --------------------------------------------------------------------------

GridFilterBuilder::GridFilterBuilder(const GridViewData &AData, QWidget *AParent) : QDialog(AParent), m_data(AData) {
    setObjectName(QStringLiteral("dlgFilterBuilder"));
    setWindowTitle(QStringLiteral("Filter"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Show rows where all of these hold:"), this));
    m_rowsLayout = new QVBoxLayout;
    lay->addLayout(m_rowsLayout);
    auto *add = new QPushButton(QStringLiteral("&Add Condition"), this);
    add->setObjectName(QStringLiteral("btnAddCondition"));
    connect(add, &QPushButton::clicked, this, &GridFilterBuilder::AddCondition);
    m_add = add;
    auto *addRowLayout = new QHBoxLayout;
    addRowLayout->addWidget(add);
    addRowLayout->addStretch(1);
    lay->addLayout(addRowLayout);
    m_refusal = NewRefusalLabel(this);
    lay->addWidget(m_refusal);
    lay->addStretch(1);
    lay->addWidget(OkCancel(this, m_ok));
    // A condition on a column the view no longer has gets no row; accept appends it again as it
    // was.
    for (const FilterCondition &c : AData.Filter().conditions)
        if (AData.ColumnIndex(c.column) >= 0)
            addRow(c);
    setMinimumWidth(560);
}

// Uses the first column that allows filtering and has a field. If there is none, the click does
// nothing.
void GridFilterBuilder::AddCondition() {
    for (int i = 0; i < m_data.ColumnCount(); ++i)
        if (m_data.Column(i).allowFilter && m_data.Column(i).fieldIndex >= 0) {
            FilterCondition c;
            c.column = m_data.Column(i).name;
            addRow(c);
            // back() is the row addRow just pushed.
            m_rows.back().value->setFocus();
            return;
        }
}

void GridFilterBuilder::addRow(const FilterCondition &ACondition) {
    Row r;
    r.original = ACondition;
    r.widget = new QWidget(this);
    r.widget->setObjectName(QStringLiteral("rowCondition"));
    auto *lay = new QHBoxLayout(r.widget);
    lay->setContentsMargins(0, 0, 0, 0);
    r.column = new QComboBox(r.widget);
    r.column->setObjectName(QStringLiteral("cbxColumn"));
    // Columns of the same caption (an Average in several bands) by their band too.
    QStringList titles;
    // Titles of all columns are gathered, so a repeated caption is found even on a column left out
    // of the list.
    for (int i = 0; i < m_data.ColumnCount(); ++i)
        titles << ColumnTitle(m_data, i);
    const int own = m_data.ColumnIndex(ACondition.column);
    for (int i = 0; i < m_data.ColumnCount(); ++i) {
        const GridColumn &c = m_data.Column(i);
        // The condition's own column stays in the list even when it cannot be filtered, so an
        // existing condition can still be shown.
        if ((!c.allowFilter || c.fieldIndex < 0) && i != own)
            continue;
        QString title = titles.at(i);
        // The caption of each band matching the column's bandId is appended.
        if (titles.count(title) > 1)
            for (const GridBand &b : m_data.bands())
                if (b.id == c.bandId)
                    title += QStringLiteral(" (%1)").arg(b.caption);
        r.column->addItem(title, c.name);
    }
    // The lookup uses the column's own name because findData matches case-sensitively while the
    // stored name may differ in case. If nothing is found (-1), the first column is used.
    r.column->setCurrentIndex(std::max(0, r.column->findData(own >= 0 ? m_data.Column(own).name : ACondition.column)));
    r.op = new QComboBox(r.widget);
    r.op->setObjectName(QStringLiteral("cbxOperator"));
    r.value = new TValueEdit(r.widget);
    r.value->setObjectName(QStringLiteral("edtValue"));
    r.value2 = new TValueEdit(r.widget);
    r.value2->setObjectName(QStringLiteral("edtValue2"));
    auto *remove = new QToolButton(r.widget);
    remove->setObjectName(QStringLiteral("btnRemoveCondition"));
    remove->setText(QStringLiteral("Remove"));
    remove->setToolTip(QStringLiteral("Remove this condition"));
    r.remove = remove;
    lay->addWidget(r.column);
    lay->addWidget(r.op);
    lay->addWidget(r.value, 1);
    lay->addWidget(r.value2, 1);
    lay->addWidget(remove);
    // The texts are filled only for a known column. A picked list is shown joined by "; " and is
    // read-only. A pattern is shown raw, and other typed values go through the column's display
    // text with their unit.
    if (own >= 0) {
        if (ACondition.op == FilterOp::InDisplayList)
            r.value->setText(ACondition.values.join(QStringLiteral("; ")));
        else if (Typed(ACondition.op) && NeedsValue(ACondition.op) && ACondition.op != FilterOp::Like &&
                 ACondition.op != FilterOp::NotLike) {
            r.value->setText(m_data.FilterValueText(own, ACondition.value, ACondition.unit));
            if (ACondition.op == FilterOp::Between)
                r.value2->setText(m_data.FilterValueText(own, ACondition.value2, ACondition.unit));
        } else if (ACondition.op == FilterOp::Like || ACondition.op == FilterOp::NotLike)
            r.value->setText(ACondition.value.toString());
    }
    // The row is copied into m_rows before its operators are filled, so fillOperators works on the
    // kept copy.
    m_rows.push_back(r);
    fillOperators(m_rows.back(), ACondition.op);
    QWidget *widget = r.widget;
    // The slots find their row by widget at each call, because inserting into or erasing from
    // m_rows moves its elements and a captured Row pointer could dangle.
    auto rowOf = [this](QWidget *AWidget) -> Row * {
        for (Row &row : m_rows)
            if (row.widget == AWidget)
                return &row;
        return nullptr;
    };
    // A new column rebuilds the operators and keeps the current op where the new list has it.
    connect(r.column, &QComboBox::currentIndexChanged, this, [this, widget, rowOf] {
        if (Row *row = rowOf(widget))
            fillOperators(*row, FilterOp(row->op->currentData().toInt()));
    });
    connect(r.op, &QComboBox::currentIndexChanged, this, [this, widget, rowOf] {
        if (Row *row = rowOf(widget))
            fitRow(*row);
    });
    // Only the widget is captured; removeRow finds the row itself.
    connect(remove, &QToolButton::clicked, this, [this, widget] { removeRow(widget); });
    for (QLineEdit *edit : {r.value, r.value2})
        connect(edit, &QLineEdit::textEdited, m_refusal, &QLabel::hide);
    m_rowsLayout->addWidget(widget);
    widget->show();   // a row added while the dialog shows would wait for the next event
}

void GridFilterBuilder::fillOperators(Row &ARow, FilterOp ACurrent) {
    // Blocks currentIndexChanged while the list is cleared and refilled, so fitRow does not run on
    // a half-built list; it is called once at the end.
    const QSignalBlocker block(ARow.op);
    ARow.op->clear();
    for (const TOperator &o : kOperators)
        ARow.op->addItem(QString::fromLatin1(o.text), int(o.op));
    ARow.op->addItem(QString::fromLatin1(kBetween.text), int(kBetween.op));
    // A list of values picked or a relative date stays on its own column.
    const bool ownColumn = ARow.column->currentData().toString().compare(ARow.original.column, Qt::CaseInsensitive) == 0;
    // The untyped original op is offered only on its own column while it is still chosen. After
    // switching columns it is missing, so at is -1 and "equals" is chosen; switching back then
    // finds "equals" current, and the original op is not offered again.
    if (!Typed(ACurrent) && ownColumn && ACurrent == ARow.original.op)
        ARow.op->addItem(ACurrent == FilterOp::InDisplayList ? QStringLiteral("is one of")
                                                             : QStringLiteral("is ") + RelativeDateText(ACurrent),
                         int(ACurrent));
    const int at = ARow.op->findData(int(ACurrent));
    ARow.op->setCurrentIndex(at >= 0 ? at : 0);
    fitRow(ARow);
}

// Remeasures both value fields for the chosen column and sets which of them can be typed into.
void GridFilterBuilder::fitRow(Row &ARow) {
    const FilterOp op = FilterOp(ARow.op->currentData().toInt());
    const int column = m_data.ColumnIndex(ARow.column->currentData().toString());
    for (QLineEdit *edit : {ARow.value, ARow.value2})
        static_cast<TValueEdit *>(edit)->ShowWhole(m_data, column);
    // A picked list keeps its field enabled but read-only, so its values show. A relative date has
    // nothing to type.
    ARow.value->setEnabled(NeedsValue(op) && (Typed(op) || op == FilterOp::InDisplayList));
    ARow.value->setReadOnly(op == FilterOp::InDisplayList);
    // The second field shows only for Between.
    ARow.value2->setVisible(op == FilterOp::Between);
}

void GridFilterBuilder::removeRow(QWidget *ARowWidget) {
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (it->widget == ARowWidget) {
            m_rows.erase(it);
            break;
        }
    // The refusal may have named the removed row.
    m_refusal->hide();
    // deleteLater lets the removal button's click finish before its row is destroyed.
    ARowWidget->hide();
    ARowWidget->deleteLater();
}

void GridFilterBuilder::accept() {
    // Starts from the current filter, so its other settings stay. Its conditions are rebuilt in
    // row order.
    GridFilter filter = m_data.Filter();
    filter.conditions.clear();
    for (Row &row : m_rows) {
        const int column = m_data.ColumnIndex(row.column->currentData().toString());
        const FilterOp op = FilterOp(row.op->currentData().toInt());
        // A row whose chosen column the view cannot find is dropped.
        if (column < 0)
            continue;
        // Only a row still on its own column with its original untyped op reaches here; it is kept
        // as loaded.
        if (!Typed(op)) {
            filter.conditions.push_back(row.original);
            continue;
        }
        FilterCondition condition;
        QString why;
        QLineEdit *refused = nullptr;
        if (!ReadCondition(m_data, column, op, row.value, row.value2, condition, why, refused)) {
            // The first refused row stops the whole accept. The reason is prefixed with that row's
            // column, and m_filter is left unchanged.
            Refuse(m_refusal, refused, QStringLiteral("%1: %2").arg(row.column->currentText(), why));
            return;
        }
        filter.conditions.push_back(condition);
    }
    // Conditions on columns the view no longer has stay as they were.
    for (const FilterCondition &c : m_data.Filter().conditions)
        if (m_data.ColumnIndex(c.column) < 0)
            filter.conditions.push_back(c);
    // The filter is marked active even when no conditions remain.
    filter.active = true;
    m_filter = filter;
    QDialog::accept();
}

} // namespace hv
