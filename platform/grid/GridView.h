#pragma once
// Grid views: widgets that show a GridViewData over a data set and keep their focused
// row and the data set's cursor in step. GridTableView is the table view, banded when
// it has bands; GridCardView shows one card per row. hv::Grid holds the views of one
// grid control and exports the active one.

#include "platform/export/TableExport.h"
#include "platform/grid/GridTypes.h"
#include "platform/grid/GridViewData.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QFontMetrics;
class QPainter;
class QStackedLayout;

namespace hv {

class DataSet;

enum class ExportRows {
    All,      // every row passing the filter, collapsed groups included
    Visible,  // the rows shown: collapsed groups give only their group row
    Selected  // the selected data rows
};

class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    GridViewData &Data() { return m_data; }
    const GridViewData &Data() const { return m_data; }
    // Until the view is first shown, its refreshes wait: the rows are made when it shows, or
    // when its rows (Data()'s results) or its focus or selection are asked for before. Off by
    // default.
    void RefreshWhenShown(bool on) { m_refreshWhenShown = on; }
    // Whether the rows still wait for the view to be shown.
    bool RefreshWaiting() const { return m_refreshWaiting; }
    // Makes the rows that wait for the first showing now, laid out as the view will show
    // them, for an owner with time to spare before then. Nothing when none wait.
    void PrepareRows();

    // Binds the view to a data set (null unbinds) and follows its signals.
    void SetDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_data.dataSet(); }

    virtual void SetStyle(const GridStyle &s);
    const GridStyle &Style() const { return m_style; }

    // Recomputes rows, groups and summaries and redraws (after changing the definition).
    virtual void Refresh() = 0;
    // Updates the view's data after a change of the data (re-reads the values).
    void RefreshData();
    // Shows changed captions of columns or bands; the rows stay as they are.
    virtual void RefreshCaptions() { Refresh(); }

    // Updates of the view's definition between Begin and End refresh once at the end.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }

    // The rows and cells of an export; progress is told of the data rows read.
    virtual ExportTable BuildExportTable(ExportRows rows, bool expandGroups, const ExportProgress &progress = {});
    virtual std::vector<int> SelectedDataRows() const = 0;
    virtual int FocusedDataRow() const = 0;

    // Whether a cell can be typed into: the view edits in place, the column is not read-only
    // and shows a data field.
    bool CellEditable(int column) const;
    // Writes a typed text into the field of a data row (the column's OnSetText first): the
    // row is edited and posted. A failure is cancelled and told to OnEditError. True when written.
    bool SetCellText(int dataRow, int column, const QString &text);
    // Writes a value (of the field's kind) into the field of a data row, as SetCellText does
    // without the text conversion.
    bool SetCellValue(int dataRow, int column, const QVariant &value);
    // The message of an edit the data set refused; unset: a warning on the console.
    std::function<void(const QString &message)> OnEditError;

Q_SIGNALS:
    void focusedRowChanged(int dataRow);
    void filterChanged();
    void doubleClicked(int dataRow);
    // The view laid its rows and columns out anew after a change of its definition or data.
    void refreshed();

protected:
    // Lays out the rows made while the view is hidden (PrepareRows).
    virtual void layOutHidden() {}
    virtual void onDataSetScrolled(int viewRow) = 0;
    virtual void onDataSetRecordChanged(int viewRow);
    void moveCursorTo(int dataRow);
    bool m_syncing = false;
    GridViewData m_data;
    GridStyle m_style;
    int m_updateCount = 0;
    bool m_pendingRefresh = false;
    // Refreshes wait for the first showing: asked for, waiting, made once.
    bool m_refreshWhenShown = false;
    bool m_refreshWaiting = false;
    bool m_refreshedOnce = false;
    // Whether a refresh now is to wait (marks it waiting); false once the view made its rows.
    bool refreshWaitsForShow();
    void catchUp();
    void showEvent(QShowEvent *e) override;
    qint64 m_untouched = -1;   // bookmark of a row added empty while nothing is written to it
private:
    bool writeCell(int dataRow, int column, const QVariant &value, bool asText);
    QPointer<DataSet> m_ds;
    QMetaObject::Connection m_c1, m_c2, m_c3;
};

// ---- table view -------------------------------------------------------------------------------------

class GridTableViewPrivate;

class GridTableView : public GridView {
    Q_OBJECT
public:
    explicit GridTableView(QWidget *parent = nullptr);
    ~GridTableView() override;

    void Refresh() override;
    void RefreshCaptions() override;
    void SetStyle(const GridStyle &s) override;
    std::vector<int> SelectedDataRows() const override;
    int FocusedDataRow() const override;
    void SelectAll();
    // Rows selected, group rows included.
    int SelectedRowCount() const;
    // Makes exactly these data rows and groups (GridViewData group indexes) the selection,
    // without moving the focus; selectionChanged follows once.
    void SelectRows(const std::vector<int> &dataRows, const std::vector<int> &groups = {});
    // Focuses the row; expandParents opens the groups it lies in.
    void FocusDataRow(int dataRow, bool expandParents = true);

    // ---- in-place editing (Data().editing) ----
    // Each column's editor follows its `editor` kind and `edit` settings. An editor writes
    // only a changed value, when it closes; Enter and Tab write and open the next cell,
    // Escape drops the change.
    // Focuses a cell of the row and opens its editor; false when it cannot be typed into.
    bool EditCell(int dataRow, int column);
    // The editor of a column (-1: the focused cell's, else the first editable one) on the focused row.
    bool ShowEditor(int column = -1);
    bool Editing() const;
    QWidget *ActiveEditor() const;
    int EditingColumn() const;       // -1 while no editor is open
    void PostEditor();               // writes the open editor's value and closes it
    void CancelEditor();             // closes it without writing
    // Adds an empty row at the end (or before the focused row), focuses it and opens the
    // editor of its first editable cell; the data row, or -1 when none was added. Until a
    // value is written to it the row is "untouched": the next AppendRow, or the owner
    // through DropUntouchedRow, takes it back, as a data set drops an insert nobody changed.
    int AppendRow(bool atEnd = true);
    bool HasUntouchedRow() const;
    bool DropUntouchedRow();

    // Detail level: the rows of detail whose detailKeyField equals the master row's
    // masterKeyField, shown under each expanded master row.
    void SetDetail(DataSet *detail, const QString &masterKeyField, const QString &detailKeyField);
    GridViewData &DetailData();
    bool DetailVisible() const;
    void SetDetailVisible(bool on);
    void ExpandAllDetails(bool expand);
    void ExpandAllGroups(bool expand);

    // Widgets inside, for owners that need to reach them (tests, menus).
    QWidget *TreeWidget() const;
    QWidget *FooterWidget() const;
    QWidget *BandHeaderWidget() const;
    QWidget *FilterPanel() const;
    QWidget *FilterCustomizeButton() const;
    bool customizeColumnsButtons = false;

    QWidget *FilterMRUButton() const;

    // Opens the dialog in which bands and columns are shown and hidden.
    void ShowCustomization();
    // The quick-customisation button over the indicator (the top left corner of the column
    // header): a drop-down of the bands and the columns to tick, each list showing at most
    // the view's quickCustomizationMaxBands / quickCustomizationMaxColumns rows at once.
    void SetQuickCustomization(bool on);
    bool QuickCustomization() const { return customizeColumnsButtons; }
    QWidget *QuickCustomizationButton() const;
    void ShowQuickCustomization();
    int IndicatorWidth() const;
    int BandHeaderHeight() const;    // 0 while the band header is hidden
    int ColumnHeaderHeight() const;
    // The custom filter of a column: a comparison and a value ("(Custom...)" of its filter list).
    void ShowCustomFilter(int column);
    // The view's filter, each condition to change or remove (the filter box's Customize button).
    void ShowFilterBuilder();
    void BestFit(int column = -1);   // -1: every column
    int RowHeight() const;

Q_SIGNALS:
    // The selected rows changed (by the user or by SelectRows, SelectAll).
    void selectionChanged();

public:
    // Footer menus: return true when handled (the standard menu is not shown).
    std::function<bool(GridColumn *column, bool detailFooter, const QPoint &globalPos)> OnFooterMenu;
    // Delete pressed on an entry of the recently used filters: false keeps it.
    std::function<bool(int index)> OnDeleteMRUFilter;

Q_SIGNALS:
    // The user sorted the view by a column header or its menu.
    void sortingChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;

protected:
    void layOutHidden() override;

private:
    friend class GridTableViewPrivate;
    std::unique_ptr<GridTableViewPrivate> p;
    void onDataSetScrolled(int viewRow) override;
    void onDataSetRecordChanged(int viewRow) override;
    bool m_rebuilt = false;   // the data was rebuilt for this refresh already
};

// ---- card view --------------------------------------------------------------------------------------

class GridCardViewPrivate;

class GridCardView : public GridView {
    Q_OBJECT
public:
    explicit GridCardView(QWidget *parent = nullptr);
    ~GridCardView() override;

    void Refresh() override;
    std::vector<int> SelectedDataRows() const override;
    int FocusedDataRow() const override;
    void FocusDataRow(int dataRow);

    QString captionColumn;  // the column shown as each card's title
    int cardWidth = 240;
    bool showEmptyRows = true;  // false: a row whose value is empty is left out of the card
    // Paints a card's title in place of the view's own (the painter is restored afterwards).
    std::function<void(QPainter *painter, const QRect &rect, bool selected, const QString &text)> OnDrawTitle;
    // The cards' sizes and pictures after a change of the options above.
    void RelayoutCards();
    QWidget *ListWidget() const;
    // Width of the cards' caption column: the view's widest caption where the card allows,
    // so that "Date of Birth:" is not cut while the values keep at least two fifths.
    static int CaptionWidth(const QFontMetrics &ABold, const QStringList &ACaptions, int AInnerWidth);

private:
    std::unique_ptr<GridCardViewPrivate> p;
    void onDataSetScrolled(int viewRow) override;
};

// ---- the grid control -----------------------------------------------------------------------------------

class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // The grid owns its views; the first added becomes active.
    GridTableView *AddTableView(const QString &name);
    GridCardView *AddCardView(const QString &name);
    GridView *ActiveView() const { return m_active; }
    void SetActiveView(GridView *v);
    QList<GridView *> Views() const { return m_views; }
    GridView *ViewByName(const QString &name) const;

    virtual void SetGridStyle(const GridStyle &s);

    // What an export calls the table (the HTML title, the sheet's name): the caption of the
    // page the grid is on. Empty: the view's name.
    void SetExportTitle(const QString &ATitle) { m_exportTitle = ATitle; }
    QString ExportTitle() const { return m_exportTitle; }
    // Exports of the active view; failures throw EExportError. progress is told of the
    // rows read and written (the first half of its steps reading, the second writing).
    void ExportToXlsx(const QString &fileName, ExportRows rows, bool expandGroups, const ExportProgress &progress = {});
    void ExportToHtml(const QString &fileName, ExportRows rows, bool expandGroups, const ExportProgress &progress = {});
    void ExportToXml(const QString &fileName, ExportRows rows, bool expandGroups, const ExportProgress &progress = {});
    void ExportToText(const QString &fileName, ExportRows rows, bool expandGroups, const TextExportOptions &o = {},
                      const ExportProgress &progress = {});

Q_SIGNALS:
    void activeViewChanged(hv::GridView *view);

protected:
    GridView *addView(GridView *v, const QString &name);
    QList<GridView *> m_views;
    QPointer<GridView> m_active;
    QStackedLayout *m_stack = nullptr;
    GridStyle m_style;
    QString m_exportTitle;
    template <typename Write>
    void exportActive(ExportRows rows, bool expandGroups, const ExportProgress &progress, Write write) const;
};

} // namespace hv
