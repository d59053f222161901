#pragma once
// The data control of a window: a database file of the working folder, a record source (a table
// or a statement) and the recordset opened on it, with a navigation bar showing its caption.
// Bound controls show the current row; what they show differently from the row (typed, or set
// by code) is written into the row when the recordset leaves it, appends a row, saves, or is
// closed, and when the window unloads.
//
// A data control opens its recordset when it is first used: when its window loads if it is
// shown or has bound controls, else when the window first asks for its recordset (a data
// control that works unseen, such as the movement tables a rarely used command changes). It
// closes when the window unloads, and lets go of its file's connection then (database() is null
// until the next load). When its file or its source cannot be opened it shows the
// engine's error text (onError) and the window works on without a recordset: recordset() is
// null and rs() throws.
//
// Bound controls take part in addNew, update and close only when those go through the data
// control (addNew(), update(), closeRecordset()); moves, finds, requery and sort may be called on
// the recordset itself.
//
// Nothing typed is dropped without the person choosing to drop it: when the database refuses to
// save the bound controls' changes on closing, on a sort or on a re-read, the refusal is reported
// (onError), the controls keep what was typed, the recordset stays open on its row, and the
// closing, the sort or the re-read does not happen; the window's unload is cancelled likewise.

#include "FormBase.h"
#include "Errors.h"
#include "Recordset.h"

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace ui {

class DataControl;

// A control bound to one field of a data control's current row.
class Binding {
public:
    Binding(DataControl& dc, const QString& field);
    virtual ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    DataControl& dataControl() const { return *dc_; }
    const QString& dataField() const { return field_; }
    // The name the person knows the control by, in messages about what it holds (its field's
    // name when none is given).
    void setCaption(const QString& caption) { caption_ = caption; }
    QString caption() const { return caption_.isEmpty() ? field_ : caption_; }
    // True when the control shows something other than what the row held when it was shown.
    bool dataChanged() const;
    // Marks the control changed (it is then written even when it shows the same) or unchanged
    // (it is not written).
    void setDataChanged(bool changed);

protected:
    // Shows a field value; the control then counts as unchanged.
    virtual void showValue(const engine::Value& v) = 0;
    // What the control shows, as text, to tell whether it was changed.
    virtual QString shownText() const = 0;
    // The value to write into a field of type t; false when the control's text is no such value.
    virtual bool valueFor(engine::FieldType t, engine::Value& out) const = 0;
    // The width of the field's text column, in characters: a control that takes typed text takes
    // no more than that (a narrower limit of the window's own stays).
    virtual void limitTo(int width) { (void)width; }

private:
    friend class DataControl;
    void show(const engine::Value& v);
    DataControl* dc_;
    QString field_;
    QString caption_;
    QString shown_;
    bool forced_ = false;
};

class DataControl : public QWidget, public FormPart, private engine::Recordset::Observer {
    Q_OBJECT
public:
    DataControl(QWidget* parent, const QString& databaseName, const QString& recordSource, const QString& caption = {});
    ~DataControl() override;

    // --- design properties (an unload and load brings back the values given at construction) ---
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name) { databaseName_ = name; }
    const QString& recordSource() const { return recordSource_; }
    // The next refresh() opens this source; values go in as bound parameters.
    void setRecordSource(const QString& source, const engine::Params& params = {});
    const engine::Params& params() const { return params_; }
    void setOpenMode(engine::OpenMode mode) { openMode_ = mode; }
    QString caption() const;
    void setCaption(const QString& caption);

    // --- the recordset --------------------------------------------------------------------
    engine::Recordset* recordset() const { ensureOpen(); return rs_.get(); }
    engine::Recordset& rs() const;                       // throws DbError when there is none
    const std::shared_ptr<engine::Database>& database() const { ensureOpen(); return db_; }
    bool isOpen() const { ensureOpen(); return rs_ && rs_->isOpen(); }
    int recordCount() const { return isOpen() ? rs_->recordCount() : 0; }
    // Whether there is any row: the first row tells, nothing is counted.
    bool hasRows() const { return isOpen() && rs_->rowsAtLeast(1) > 0; }
    // True while the window is loaded and the recordset waits for its first use.
    bool openPending() const { return openPending_; }
    // The engine's text of the last failure to open; empty after a successful open.
    const QString& lastError() const { return lastError_; }

    // Keeps the data control closed for the rest of this loading of its window (its file is
    // damaged): the loading does not open it, it shows no rows, and isOpen() is false. The next
    // loading opens it as designed.
    void keepClosed() { keptClosed_ = true; }
    // Opens the record source (again) and stands on its first row. A failure to open goes to
    // onError (unless report is false) and leaves the data control without a recordset; false
    // then. Changes that cannot be saved first are reported always, and nothing is re-read.
    bool refresh(bool report = true);
    // Reads the source afresh, as refresh does, but keeps the recordset it has when the source
    // cannot be opened (false then, with the engine's text in lastError()). The bound controls'
    // changes are written first; a refusal is thrown and nothing is read again.
    bool reopen();
    // Writes the bound controls' changes into the current row now (throws DbError).
    void updateRecord();
    // The same, for a window about to close or re-read: a refusal goes to onError and the
    // controls keep what was typed; false then.
    bool writeChanges();
    // Shows the current row again, dropping the bound controls' changes.
    void updateControls();
    // Writes pending changes, then starts a new row; the bound controls show it empty.
    void addNew();
    // Writes the bound controls' changes into the row being edited or added and saves it; starts
    // the edit itself when none is in progress.
    void update();
    // Drops the edit in progress and the bound controls' changes.
    void cancelUpdate();
    // Writes pending changes and closes the recordset. When the changes cannot be saved, the
    // refusal goes to onError and the recordset stays open with what was typed; false then.
    bool closeRecordset();
    // Closes a window's data controls together: when the changes of one cannot be saved, its
    // refusal is reported and none of them closes; false then (the window stays open).
    static bool closeAll(std::initializer_list<DataControl*> controls);

    // The order the header sort last gave the recordset: "" after opening, else a field name,
    // optionally followed by " DESC".
    const QString& sortText() const { return sortText_; }
    // Orders the recordset by the field; the first row becomes current.
    void sortBy(const QString& field, bool descending);

    // What happens when the data control itself meets an engine error (opening, saving on a move
    // of its navigation bar or grid, closing with the window). By default a message box with the
    // engine's text.
    std::function<void(const engine::DbError&)> onError;
    void reportError(const engine::DbError& e);

    // Bound controls register themselves.
    void addBinding(Binding* b);
    void removeBinding(Binding* b);

signals:
    void recordsetReplaced();   // opened, re-opened or closed
    void moved();               // another row became current
    void reset();               // the rows were read again (requery, sort, a row added or deleted), or the last
                                // rows took their places when a pending count was taken
    void rowChanged(int row);   // one row was saved

protected:
    void saveDesign() override;
    void restoreDesign() override;
    void formLoaded() override;
    bool formQueryUnload() override;
    void formUnloading() override;
    void showEvent(QShowEvent* e) override;

private:
    void recordsetWillMove(engine::Recordset&) override;
    void recordsetMoved(engine::Recordset&) override;
    void recordsetReset(engine::Recordset&) override;
    void recordsetRowChanged(engine::Recordset&, int row) override;
    void recordsetWillUpdate(engine::Recordset& rs) override;
    void recordsetRenumbered(engine::Recordset&) override;
    bool hasPendingChanges() const;
    std::vector<std::pair<int, engine::Value>> pendingValues() const;
    void saveRow();
    void writePending();
    void showCurrentRow(bool keepChanged);
    void showClosed();
    void limitBindings();
    void discardRecordset();
    void navigate(int step);
    void ensureOpen() const;

    QString databaseName_;
    QString recordSource_;
    engine::Params params_;
    engine::OpenMode openMode_ = engine::OpenMode::Dynaset;
    QString designDatabase_;
    QString designSource_;
    engine::Params designParams_;
    QString designCaption_;
    engine::OpenMode designMode_ = engine::OpenMode::Dynaset;

    std::shared_ptr<engine::Database> db_;
    std::unique_ptr<engine::Recordset> rs_;
    QString lastError_;
    QString sortText_;
    bool writing_ = false;
    bool openPending_ = false;
    bool keptClosed_ = false;
    std::vector<Binding*> bindings_;
    QLabel* captionLabel_ = nullptr;
};

} // namespace ui
