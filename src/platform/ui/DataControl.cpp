#include "DataControl.h"

#include "Controls.h"
#include "Database.h"
#include "Dialogs.h"
#include "Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QToolButton>

namespace ui {

using engine::DbError;
using engine::ErrorKind;

// --- Binding -----------------------------------------------------------------------------

Binding::Binding(DataControl& dc, const QString& field)
    : dc_(&dc)
    , field_(field)
{
    dc.addBinding(this);
}

Binding::~Binding()
{
    if (dc_)
        dc_->removeBinding(this);
}

bool Binding::dataChanged() const
{
    return forced_ || shownText() != shown_;
}

void Binding::setDataChanged(bool changed)
{
    forced_ = changed;
    if (!changed)
        shown_ = shownText();
}

void Binding::show(const engine::Value& v)
{
    showValue(v);
    shown_ = shownText();
    forced_ = false;
}

// --- DataControl -------------------------------------------------------------------------

DataControl::DataControl(QWidget* parent, const QString& databaseName, const QString& recordSource, const QString& caption)
    : QWidget(controlParent(parent))
    , databaseName_(databaseName)
    , recordSource_(recordSource)
    , designDatabase_(databaseName)
    , designSource_(recordSource)
    , designCaption_(caption)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char* text;
        int step;
    } buttons[] = {{"|<", -2}, {"<", -1}, {nullptr, 0}, {">", 1}, {">|", 2}};
    for (const auto& b : buttons) {
        if (!b.text) {
            captionLabel_ = new QLabel(caption, this);
            captionLabel_->setTextFormat(Qt::PlainText);
            captionLabel_->setAlignment(Qt::AlignCenter);
            captionLabel_->setFrameShape(QFrame::Panel);
            captionLabel_->setFrameShadow(QFrame::Sunken);
            row->addWidget(captionLabel_, 1);
            continue;
        }
        auto* button = new QToolButton(this);
        button->setText(QString::fromLatin1(b.text));
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        const int step = b.step;
        connect(button, &QToolButton::clicked, this, [this, step] { navigate(step); });
        row->addWidget(button);
    }
    resize(tw(3000), tw(345));
}

DataControl::~DataControl()
{
    for (Binding* b : bindings_)
        b->dc_ = nullptr;
    discardRecordset();
}

QString DataControl::caption() const
{
    return captionLabel_->text();
}

void DataControl::setCaption(const QString& caption)
{
    captionLabel_->setText(caption);
}

void DataControl::setRecordSource(const QString& source, const engine::Params& params)
{
    recordSource_ = source;
    params_ = params;
}

void DataControl::ensureOpen() const
{
    if (openPending_)
        const_cast<DataControl*>(this)->refresh();
}

engine::Recordset& DataControl::rs() const
{
    if (!isOpen())
        throw DbError(ErrorKind::NotFound,
                      lastError_.isEmpty() ? QStringLiteral("Az adatforrás nincs megnyitva.") : lastError_);
    return *rs_;
}

void DataControl::reportError(const DbError& e)
{
    if (onError)
        onError(e);
    else
        dialogs().message(e.message(), {}, Icon::Exclamation);
}

void DataControl::addBinding(Binding* b)
{
    bindings_.push_back(b);
}

void DataControl::removeBinding(Binding* b)
{
    bindings_.erase(std::remove(bindings_.begin(), bindings_.end(), b), bindings_.end());
}

void DataControl::discardRecordset()
{
    if (!rs_)
        return;
    rs_->removeObserver(this);
    rs_->close();
    rs_.reset();
}

bool DataControl::refresh(bool report)
{
    // Not isOpen(): a data control waiting for its first use would open itself here.
    if (!writeChanges())
        return false;
    openPending_ = false;
    discardRecordset();
    sortText_.clear();
    try {
        db_ = engine::Database::open(databaseName_);
        rs_ = db_->openRecordset(recordSource_, params_, openMode_);
        rs_->addObserver(this);
        lastError_.clear();
        for (const Binding* b : bindings_)
            if (rs_->fieldIndex(b->dataField()) < 0)
                qWarning("%s: the source \"%s\" has no field \"%s\"", qPrintable(databaseName_), qPrintable(recordSource_),
                         qPrintable(b->dataField()));
        limitBindings();
    } catch (const DbError& e) {
        rs_.reset();
        lastError_ = e.message();
        emit recordsetReplaced();
        showCurrentRow(false);
        if (report)
            reportError(e);
        return false;
    }
    emit recordsetReplaced();
    showCurrentRow(false);
    emit moved();
    return true;
}

bool DataControl::reopen()
{
    if (isOpen())
        writePending();
    std::shared_ptr<engine::Database> db;
    std::unique_ptr<engine::Recordset> rs;
    try {
        db = engine::Database::open(databaseName_);
        rs = db->openRecordset(recordSource_, params_, openMode_);
    } catch (const DbError& e) {
        lastError_ = e.message();
        return false;
    }
    discardRecordset();
    sortText_.clear();
    db_ = std::move(db);
    rs_ = std::move(rs);
    rs_->addObserver(this);
    lastError_.clear();
    emit recordsetReplaced();
    showCurrentRow(false);
    emit moved();
    return true;
}

bool DataControl::hasPendingChanges() const
{
    return std::any_of(bindings_.begin(), bindings_.end(), [](const Binding* b) { return b->dataChanged(); });
}

std::vector<std::pair<int, engine::Value>> DataControl::pendingValues() const
{
    std::vector<std::pair<int, engine::Value>> out;
    for (Binding* b : bindings_) {
        if (!b->dataChanged())
            continue;
        const int fi = rs_->fieldIndex(b->dataField());
        if (fi < 0)
            continue;
        engine::Value v;
        const engine::FieldType type = rs_->field(fi).type;
        if (!b->valueFor(type, v)) {
            // A number the field cannot hold as typed, or a text that is no number, is refused for
            // good: saving the same again cannot help, so the message says why, naming the box.
            const QString typed = b->shownText();
            if (holdsNumber(type) && !heldExactly(typed, figureOfField(b->dataField())))
                throw DbError(ErrorKind::Other, notHeldExactlyMessage(b->caption(), figureOfField(b->dataField())), true);
            double number = 0;
            if (holdsNumber(type) && !parseNumber(typed, number))
                throw DbError(ErrorKind::Other, notANumberMessage(b->caption(), typed.trimmed()), true);
            throw DbError(ErrorKind::Other, QStringLiteral("A(z) %1 mezőbe nem írható ez az érték: %2").arg(b->caption(), typed));
        }
        out.emplace_back(fi, v);
    }
    return out;
}

void DataControl::saveRow()
{
    // Values are read before the edit starts, so that a box holding no value of its field
    // leaves the row unlocked.
    const auto values = pendingValues();
    writing_ = true;
    const bool ownEdit = rs_->editMode() == engine::EditMode::None;
    try {
        if (ownEdit)
            rs_->edit();
        for (const auto& [fi, v] : values)
            rs_->setValue(fi, v);
        rs_->update();
    } catch (...) {
        // An edit of our own that could not be saved lets the row go; the controls keep what
        // was typed, for the next try. A row that code added or started stays as it was.
        if (ownEdit && rs_->editMode() != engine::EditMode::None)
            rs_->cancelUpdate();
        writing_ = false;
        throw;
    }
    writing_ = false;
    showCurrentRow(false);
}

void DataControl::writePending()
{
    if (!isOpen() || writing_)
        return;
    if (rs_->editMode() == engine::EditMode::None && !hasPendingChanges())
        return;
    if (rs_->editMode() == engine::EditMode::None && !rs_->hasCurrent()) {
        showCurrentRow(false);   // no row to write into: the changes go as the row went
        return;
    }
    saveRow();
}

void DataControl::showCurrentRow(bool keepChanged)
{
    const bool readable = isOpen() && (rs_->editMode() != engine::EditMode::None || rs_->hasCurrent());
    for (Binding* b : bindings_) {
        if (keepChanged && b->dataChanged())
            continue;
        engine::Value v = engine::Value::null();
        if (readable) {
            const int fi = rs_->fieldIndex(b->dataField());
            if (fi >= 0)
                v = rs_->value(fi);
        }
        b->show(v);
    }
}

void DataControl::updateRecord()
{
    rs();
    writePending();
}

bool DataControl::writeChanges()
{
    // A data control not opened yet has nothing typed to write: it is not opened for that.
    if (!rs_ || !rs_->isOpen())
        return true;
    try {
        writePending();
    } catch (const DbError& e) {
        reportError(e);
        return false;
    }
    return true;
}

void DataControl::updateControls()
{
    showCurrentRow(false);
}

void DataControl::addNew()
{
    rs();
    writePending();
    rs_->addNew();
    showCurrentRow(false);
}

void DataControl::update()
{
    rs();
    saveRow();
}

void DataControl::cancelUpdate()
{
    if (!isOpen())
        return;
    rs_->cancelUpdate();
    showCurrentRow(false);
}

bool DataControl::closeRecordset()
{
    openPending_ = false;
    if (!rs_)
        return true;
    if (!writeChanges())
        return false;
    discardRecordset();
    emit recordsetReplaced();
    showClosed();
    return true;
}

void DataControl::limitBindings()
{
    // A value that fits the box fits the column: the widths are the file's own, which the table
    // definitions of the program made.
    for (Binding* b : bindings_) {
        const int fi = rs_->fieldIndex(b->dataField());
        if (fi >= 0 && rs_->field(fi).type == engine::FieldType::Text && rs_->field(fi).maxLength() > 0)
            b->limitTo(rs_->field(fi).maxLength());
    }
}

bool DataControl::closeAll(std::initializer_list<DataControl*> controls)
{
    for (DataControl* dc : controls)
        if (!dc->writeChanges())
            return false;
    for (DataControl* dc : controls)
        dc->closeRecordset();
    return true;
}

void DataControl::showClosed()
{
    // The controls go blank as the recordset goes, but quietly: a recordset closing is no change
    // of the person's, and a window's change handlers must not take it for an empty table.
    for (Binding* b : bindings_) {
        auto* o = dynamic_cast<QObject*>(b);
        const QSignalBlocker quiet(o);
        b->show(engine::Value::null());
    }
}

void DataControl::sortBy(const QString& field, bool descending)
{
    rs().sortBy(field, descending);
    sortText_ = descending ? field + QStringLiteral(" DESC") : field;
}

void DataControl::navigate(int step)
{
    if (!isOpen() || rs_->recordCount() == 0)
        return;
    const int last = rs_->recordCount() - 1;
    const int pos = rs_->absolutePosition();
    int target = 0;
    switch (step) {
    case -2: target = 0; break;
    case 2: target = last; break;
    default: target = pos < 0 ? (step > 0 ? last : 0) : std::clamp(pos + step, 0, last); break;
    }
    if (target == pos)
        return;
    try {
        rs_->setAbsolutePosition(target);
    } catch (const DbError& e) {
        reportError(e);
    }
}

void DataControl::saveDesign()
{
    designDatabase_ = databaseName_;
    designSource_ = recordSource_;
    designParams_ = params_;
    designMode_ = openMode_;
    designCaption_ = caption();
}

void DataControl::restoreDesign()
{
    databaseName_ = designDatabase_;
    recordSource_ = designSource_;
    params_ = designParams_;
    openMode_ = designMode_;
    sortText_.clear();
    setCaption(designCaption_);
}

void DataControl::formLoaded()
{
    if (rs_ || keptClosed_)
        return;
    // A data control that works unseen, feeds no bound control and no grid, and that nobody
    // watches waits for its first use: the window opens only what it shows.
    const bool watched = isSignalConnected(QMetaMethod::fromSignal(&DataControl::recordsetReplaced))
                      || isSignalConnected(QMetaMethod::fromSignal(&DataControl::moved));
    if (isHidden() && bindings_.empty() && !watched)
        openPending_ = true;
    else
        refresh();
}

void DataControl::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ensureOpen();
}

bool DataControl::formQueryUnload()
{
    return writeChanges();
}

void DataControl::formUnloading()
{
    openPending_ = false;
    keptClosed_ = false;
    if (rs_) {
        try {
            writePending();
        } catch (const DbError& e) {
            reportError(e);
        }
        discardRecordset();
        emit recordsetReplaced();
    }
    // A closed window holds no connection and none of the file's pages it read: where another
    // window keeps the connection, its pages kept in memory are given back (read again from the
    // file when next needed); the next load opens the file afresh.
    if (db_ && db_.use_count() > 1)
        db_->releaseMemory();
    db_.reset();
}

// --- observer ------------------------------------------------------------------------------

void DataControl::recordsetWillMove(engine::Recordset&)
{
    writePending();
}

void DataControl::recordsetMoved(engine::Recordset&)
{
    showCurrentRow(false);
    emit moved();
}

void DataControl::recordsetReset(engine::Recordset&)
{
    if (!writing_)   // a save of our own shows the row when it ends
        showCurrentRow(false);
    emit reset();
}

void DataControl::recordsetRowChanged(engine::Recordset& rs, int row)
{
    if (!writing_ && row == rs.shownPosition())
        showCurrentRow(true);
    emit rowChanged(row);
}

void DataControl::recordsetRenumbered(engine::Recordset&)
{
    // The same rows in their real places: the controls keep what they show.
    emit reset();
}

void DataControl::recordsetWillUpdate(engine::Recordset&)
{
    // Code that saves the recordset itself takes what the bound controls hold along.
    if (writing_ || !isOpen() || rs_->editMode() == engine::EditMode::None)
        return;
    for (const auto& [fi, v] : pendingValues())
        rs_->setValue(fi, v);
}

} // namespace ui
