#pragma once
// The dialogs that set a table view's filter: the custom filter of one column, and the filter
// of the whole view with each of its conditions. Values are read as the column shows its
// values (GridViewData::ReadFilterValue); a value that reads as none keeps the dialog open
// and says why, so the filter before stays until OK takes one that reads.

#include "platform/grid/GridTypes.h"
#include <QDialog>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace hv {

class GridViewData;

// The custom filter of one column ("(Custom...)" of its filter list): an operator and a value.
class GridCustomFilterDialog : public QDialog {
    Q_OBJECT
public:
    GridCustomFilterDialog(const GridViewData &AData, int AColumn, QWidget *AParent = nullptr);
    // The condition OK took.
    const FilterCondition &Condition() const { return m_condition; }
    QComboBox *OperatorBox() const { return m_operator; }
    QLineEdit *ValueEdit() const { return m_value; }
    // Empty and hidden until a value is refused.
    QLabel *RefusalLabel() const { return m_refusal; }
    QAbstractButton *OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    const GridViewData &m_data;
    int m_column;
    FilterCondition m_condition;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_value = nullptr;
    QLabel *m_refusal = nullptr;
    QAbstractButton *m_ok = nullptr;
};

// The view's filter: each condition in a row with its column, operator and value (two for
// "is between"), to change or to remove; conditions may be added.
class GridFilterBuilder : public QDialog {
    Q_OBJECT
public:
    GridFilterBuilder(const GridViewData &AData, QWidget *AParent = nullptr);
    // The filter OK took.
    const GridFilter &Filter() const { return m_filter; }

    int ConditionCount() const { return int(m_rows.size()); }
    QComboBox *ColumnBox(int ARow) const { return m_rows[size_t(ARow)].column; }
    QComboBox *OperatorBox(int ARow) const { return m_rows[size_t(ARow)].op; }
    QLineEdit *ValueEdit(int ARow) const { return m_rows[size_t(ARow)].value; }
    QLineEdit *SecondValueEdit(int ARow) const { return m_rows[size_t(ARow)].value2; }
    QAbstractButton *RemoveButton(int ARow) const { return m_rows[size_t(ARow)].remove; }
    QAbstractButton *AddButton() const { return m_add; }
    QAbstractButton *OkButton() const { return m_ok; }
    QLabel *RefusalLabel() const { return m_refusal; }

public Q_SLOTS:
    void accept() override;
    // A new condition on the first column that can be filtered.
    void AddCondition();

private:
    struct Row {
        QWidget *widget = nullptr;
        QComboBox *column = nullptr, *op = nullptr;
        QLineEdit *value = nullptr, *value2 = nullptr;
        QAbstractButton *remove = nullptr;
        // The condition the row showed when the dialog opened: a list of values picked, or a
        // relative date, stays as it was while its column and operator do.
        FilterCondition original;
    };
    void addRow(const FilterCondition &ACondition);
    void removeRow(QWidget *ARowWidget);
    void fitRow(Row &ARow);
    void fillOperators(Row &ARow, FilterOp ACurrent);

    const GridViewData &m_data;
    GridFilter m_filter;
    std::vector<Row> m_rows;
    QVBoxLayout *m_rowsLayout = nullptr;
    QAbstractButton *m_add = nullptr;
    QAbstractButton *m_ok = nullptr;
    QLabel *m_refusal = nullptr;
};

} // namespace hv
