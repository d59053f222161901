#pragma once
// A data grid over a data control. Its rows are the data control's recordset: the row count
// comes from the recordset's keyset and a cell is read only when it is on screen, so a grid
// over 100,000 rows opens at once. A large sorted set that has not counted its rows is shown a
// step of rows at a time, the next step when the grid is scrolled to the end of those, so that
// opening it counts nothing; a move of the recordset beyond them, or its count asked anyway,
// shows the rows up to there. A grid over a set that stands on its last row before it was
// counted shows the last rows at once, numbered from the set's provisional count, and has them
// counted after the paint that showed them, for its scroll bar, in another thread where it can.
// Moving in the grid moves the data
// control's current row and the other way round.
//
// A header click sorts by the column's field, a second click on the same column reverses, and
// every tenth click counted on the grid first opens the data control's source afresh.

#include "DataControl.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QTableView>
#include <functional>
#include <unordered_set>
#include <vector>

class QLabel;

namespace ui {

namespace test_access {
struct GridAccess;
}

struct GridColumn {
    QString field;         // the recordset field the column shows
    QString caption;       // header text; the field name when empty
    int widthTwips = 0;    // 0: a width from the caption and the field's size
    bool readOnly = false;
    QString format;        // display format of the cells ("###,###,##0.0#"), as reports format fields
};

// The table model over a data control's recordset, read on demand.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordsetModel(DataControl& dc, QObject* parent);

    // Designed columns; none: every field of the source, in its order, headed by its name.
    void setColumns(const std::vector<GridColumn>& columns);
    const std::vector<GridColumn>& designedColumns() const { return designed_; }
    void setAllowUpdate(bool on) { allowUpdate_ = on; }
    bool allowUpdate() const { return allowUpdate_; }

    QString columnField(int column) const;
    int fieldIndex(int column) const;   // in the recordset; -1 when the source lacks it
    // The characters a text column holds (what a cell editor takes); 0 for other columns.
    int textWidth(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;   // the rows shown so far
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Shows the rows up to this one of the recordset (all of them once it has counted them).
    void reach(int row);
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void rebuild();   // the recordset was replaced or read again
    // The recordset stands on its last rows with its count pending: the count is taken after
    // the paint that shows them (settleLater()).
    bool countPending() const;
    void settleLater();

private:
    friend struct test_access::GridAccess;
    const engine::FieldDef* fieldAt(int column) const;
    void showRows(int rows);
    DataControl& dc_;
    int shown_ = 0;
    std::vector<GridColumn> designed_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    bool allowUpdate_ = false;
    void countTaken();
    void settleNow();
    bool settleQueued_ = false;
    engine::Recordset::CountTask countTask_;
    QFutureWatcher<int> counting_;
    // Rows whose cells were read since the rows were last read again (what lazy reading keeps low).
    mutable std::unordered_set<int> rowsRead_;
};

class DataGrid : public QWidget, public FormPart {
    Q_OBJECT
public:
    DataGrid(QWidget* parent, DataControl& dc, const QString& caption = {});

    DataControl& dataControl() const { return dc_; }
    QTableView* view() const { return view_; }
    RecordsetModel* model() const { return model_; }

    // --- design -----------------------------------------------------------------------
    void setColumns(const std::vector<GridColumn>& columns);
    void setCaption(const QString& caption);
    QString caption() const;
    void setAllowUpdate(bool on);
    bool allowUpdate() const { return model_->allowUpdate(); }
    void setAllowDelete(bool on) { allowDelete_ = on; }
    bool allowDelete() const { return allowDelete_; }
    // The header sort (on unless switched off; headClick is emitted either way).
    void setHeaderSort(bool on) { headerSort_ = on; }
    // Light cyan while the grid has the focus.
    void setFocusColour(bool on) { focusColour_ = on; }

    // --- state ------------------------------------------------------------------------
    int columnCount() const { return model_->columnCount(); }
    QString columnField(int column) const { return model_->columnField(column); }
    int currentColumn() const;
    // The text of the current cell: what its editor holds while it is being typed into, else
    // what the cell shows.
    QString currentCellText() const;
    // Stores the cell being typed into, as leaving the cell does (a menu command takes no focus).
    void commitEdit();
    int headClickCount() const { return headClicks_; }
    // Runs the header click of a column, as a click on its header does.
    void clickHeader(int column);
    // Repaints the grid from the data control.
    void refreshGrid();

    // Runs for every typed character (in the grid and in a cell being edited); setting key to 0
    // drops it.
    void setKeyPress(std::function<void(int& key)> handler) { keyPress_ = std::move(handler); }
    // Asked before Del deletes the current row; false keeps it.
    std::function<bool()> beforeDelete;

signals:
    void click();
    void dblClick();
    void headClick(int column);
    void rowColChange();
    void mouseDown();
    void gotFocus();
    void lostFocus();
    void afterDelete();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void followRecordset();
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void deleteCurrentRow();
    void applyColumnWidths();
    void highlight(bool on);

    DataControl& dc_;
    QLabel* caption_ = nullptr;
    QTableView* view_ = nullptr;
    RecordsetModel* model_ = nullptr;
    bool allowDelete_ = false;
    bool headerSort_ = true;
    bool focusColour_ = false;
    bool syncing_ = false;
    int headClicks_ = 0;
    std::function<void(int&)> keyPress_;
    const QEvent* viewKey_ = nullptr;      // the key the view is handling, reported already
    const QEvent* openingKey_ = nullptr;   // that key, about to reach the cell it opened

    struct Design {
        QString caption;
        bool allowUpdate = false;
        bool allowDelete = false;
        std::vector<GridColumn> columns;
    } design_;
};

} // namespace ui
