#include "DataGrid.h"

#include "Controls.h"
#include "Database.h"
#include "Format.h"
#include "Report.h"
#include "StyleCache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <QVBoxLayout>

namespace ui {

using engine::DbError;
using engine::FieldType;

// --- RecordsetModel --------------------------------------------------------------------------

RecordsetModel::RecordsetModel(DataControl& dc, QObject* parent)
    : QAbstractTableModel(parent)
    , dc_(dc)
{
    connect(&counting_, &QFutureWatcher<int>::finished, this, &RecordsetModel::countTaken);
    rebuild();
}

void RecordsetModel::setColumns(const std::vector<GridColumn>& columns)
{
    beginResetModel();
    designed_ = columns;
    endResetModel();
    rebuild();
}

namespace {
// The rows a grid over an uncounted set shows at first, and adds at each step.
constexpr int kFetchStep = 256;
// A streamed set reads the rows themselves, a statement for each page: the grid takes a screenful
// and one row more that tells the view there is more to scroll to, and doubles the rows shown at
// each later step, so that scrolling to the end costs a few times the set's rows.
constexpr int kStreamedFirst = 25;
int nextRows(const engine::Recordset& rs, int shown)
{
    if (rs.openMode() != engine::OpenMode::Streamed)
        return shown + kFetchStep;
    return shown + std::max(shown, kStreamedFirst);
}
} // namespace

void RecordsetModel::rebuild()
{
    beginResetModel();
    rowsRead_.clear();
    const engine::Recordset* open = dc_.isOpen() ? dc_.recordset() : nullptr;
    shown_ = !open                     ? 0
             : open->countPending()    ? open->provisionalCount()
             : open->recordCountKnown() ? open->recordCount()
                                        : open->rowsAtLeast(nextRows(*open, 0));
    columns_.clear();
    fieldIndex_.clear();
    const engine::Recordset* rs = dc_.isOpen() ? dc_.recordset() : nullptr;
    if (!designed_.empty()) {
        columns_ = designed_;
        for (const GridColumn& c : columns_)
            fieldIndex_.push_back(rs ? rs->fieldIndex(c.field) : -1);
    } else if (rs) {
        for (int i = 0; i < rs->fieldCount(); ++i) {
            columns_.push_back(GridColumn{rs->field(i).name, {}, 0, false});
            fieldIndex_.push_back(i);
        }
    }
    endResetModel();
}

QString RecordsetModel::columnField(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)].field : QString();
}

int RecordsetModel::fieldIndex(int column) const
{
    return column >= 0 && column < int(fieldIndex_.size()) ? fieldIndex_[size_t(column)] : -1;
}

const engine::FieldDef* RecordsetModel::fieldAt(int column) const
{
    const int fi = fieldIndex(column);
    if (fi < 0 || !dc_.isOpen())
        return nullptr;
    return &dc_.recordset()->field(fi);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !dc_.isOpen())
        return false;
    const engine::Recordset& rs = *dc_.recordset();
    if (rs.countPending())
        return false;
    return rs.recordCountKnown() ? rs.recordCount() > shown_ : rs.rowsAtLeast(shown_ + 1) > shown_;
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !dc_.isOpen())
        return;
    const engine::Recordset& rs = *dc_.recordset();
    if (rs.countPending())
        return;
    showRows(rs.recordCountKnown() ? rs.recordCount() : rs.rowsAtLeast(nextRows(rs, shown_)));
}

void RecordsetModel::reach(int row)
{
    if (!dc_.isOpen())
        return;
    const engine::Recordset& rs = *dc_.recordset();
    if (rs.countPending())
        showRows(rs.provisionalCount());
    else if (rs.recordCountKnown())
        showRows(rs.recordCount());
    else if (row >= shown_)
        showRows(rs.rowsAtLeast(row + 1));
}

bool RecordsetModel::countPending() const
{
    return dc_.isOpen() && dc_.recordset()->countPending();
}

// The count a grid standing on the last rows needs for its scroll bar, taken once the event loop
// is free again (after the paint that showed those rows) on a connection of its own in another
// thread: the window answers keys meanwhile, and the pages counted do not stay in the program's
// memory. Where only the window's connection can count the rows, it counts them then.
void RecordsetModel::settleLater()
{
    if (settleQueued_)
        return;
    settleQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!countPending()) {
            settleQueued_ = false;
            return;
        }
        const engine::Recordset::CountTask task = dc_.recordset()->countTask();
        if (!task.valid()) {
            settleNow();
            return;
        }
        countTask_ = task;
        auto promise = std::make_shared<QPromise<int>>();
        counting_.setFuture(promise->future());
        QThreadPool::globalInstance()->start([promise, task] {
            promise->start();
            promise->addResult(engine::Recordset::runCountTask(task));
            promise->finish();
        });
    });
}

void RecordsetModel::countTaken()
{
    const int count = counting_.future().resultCount() > 0 ? counting_.result() : -1;
    if (!countPending()) {
        settleQueued_ = false;
        return;
    }
    if (count < 0) {
        settleNow();   // the window's own connection says what went wrong
        return;
    }
    settleQueued_ = false;
    dc_.recordset()->takeCount(countTask_, count);
    // Another set, opened while this one was counted, waits for its own count.
    if (countPending())
        settleLater();
}

void RecordsetModel::settleNow()
{
    settleQueued_ = false;
    try {
        dc_.recordset()->settleCount();
    } catch (const DbError& e) {
        dc_.reportError(e);
    }
}

void RecordsetModel::showRows(int rows)
{
    if (rows > shown_) {
        beginInsertRows({}, shown_, rows - 1);
        shown_ = rows;
        endInsertRows();
    } else if (rows < shown_) {
        // Rows others deleted, found when the set was counted.
        beginRemoveRows({}, rows, shown_ - 1);
        shown_ = rows;
        endRemoveRows();
    }
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dc_.isOpen())
        return {};
    const engine::FieldDef* f = fieldAt(index.column());
    if (!f)
        return {};
    // A row between the first and the last rows has no place before the count: it is shown
    // once the count is taken, not counted in the middle of a paint.
    if ((role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole) &&
        !dc_.recordset()->rowPlaced(index.row())) {
        const_cast<RecordsetModel*>(this)->settleLater();
        return {};
    }
    const bool yesNo = f->type == FieldType::YesNo;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (yesNo && role == Qt::DisplayRole)
            return {};
        rowsRead_.insert(index.row());
        const engine::Value v = dc_.recordset()->valueAt(index.row(), fieldIndex(index.column()));
        const QString& format = columns_[size_t(index.column())].format;
        return role == Qt::DisplayRole && !format.isEmpty() ? formatReportValue(v, format) : displayText(v);
    }
    case Qt::CheckStateRole: {
        if (!yesNo)
            return {};
        rowsRead_.insert(index.row());
        const engine::Value v = dc_.recordset()->valueAt(index.row(), fieldIndex(index.column()));
        return (!v.isNullOrEmpty() && v.asBool()) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        if (f->isNumeric())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section < 0 || section >= int(columns_.size()))
        return {};
    const GridColumn& c = columns_[size_t(section)];
    return c.caption.isEmpty() ? c.field : c.caption;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const engine::FieldDef* f = fieldAt(index.column());
    const bool editable = allowUpdate_ && f && !columns_[size_t(index.column())].readOnly && dc_.recordset()->updatable()
        && f->type != FieldType::Counter;
    if (editable)
        fl |= (f->type == FieldType::YesNo) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

int RecordsetModel::textWidth(int column) const
{
    const engine::FieldDef* f = fieldAt(column);
    return f && f->type == engine::FieldType::Text ? f->maxLength() : 0;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const engine::FieldDef* f = fieldAt(index.column());
    engine::Value v;
    if (role == Qt::CheckStateRole) {
        v = engine::Value(value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        const Figure figure = figureOfField(f->name);
        if (holdsNumber(f->type) && !heldExactly(value.toString(), figure)) {
            const QString& caption = columns_[size_t(index.column())].caption;
            dc_.reportError(DbError(engine::ErrorKind::Other,
                                    notHeldExactlyMessage(caption.isEmpty() ? f->name : caption, figure)));
            return false;
        }
        if (!parseForField(value.toString(), f->type, v)) {
            dc_.reportError(DbError(engine::ErrorKind::Other,
                                    QStringLiteral("A(z) %1 mezőbe nem írható ez az érték: %2").arg(f->name, value.toString())));
            return false;
        }
    } else {
        return false;
    }
    engine::Recordset& rs = *dc_.recordset();
    try {
        if (rs.shownPosition() != index.row())
            rs.setAbsolutePosition(index.row());
        if (rs.editMode() == engine::EditMode::None)
            rs.edit();
        rs.setValue(fieldIndex(index.column()), v);
        dc_.update();
    } catch (const DbError& e) {
        if (rs.editMode() != engine::EditMode::None)
            rs.cancelUpdate();
        dc_.reportError(e);
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

// --- DataGrid ------------------------------------------------------------------------------

namespace {
// The grid's row selectors carry no caption, so every section asks for the same room: one is
// measured where the header would measure the first and last hundred at each reset of the rows.
class RowSelectors : public QHeaderView {
public:
    explicit RowSelectors(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own row header: a click selects the row, the current row is marked.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override
    {
        for (int i = 0; i < count(); ++i)
            if (!isSectionHidden(i))
                return sectionSizeFromContents(i);
        return QSize(0, 0);
    }
};

// The column captions' room, measured again only when what it is measured from has changed: the
// header forgets it at every reset of the rows, which leaves the captions as they were.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override
    {
        Measured now{font(), style(), isSortIndicatorShown() ? int(sortIndicatorOrder()) : -1, sortIndicatorSection(), {}, {}};
        for (int i = 0; i < count(); ++i)
            now.captions << (isSectionHidden(i) ? QStringLiteral("\x01") : model()->headerData(i, orientation()).toString());
        for (const Measured& m : measured_)
            if (m.sameAs(now))
                return m.hint;
        // A grid shows a few sets of columns over its life (empty, its table, its query's).
        if (measured_.size() >= 8)
            measured_.clear();
        now.hint = QHeaderView::sizeHint();
        measured_.push_back(now);
        return now.hint;
    }

private:
    struct Measured {
        QFont font;
        const QStyle* style;
        int sortOrder, sortSection;
        QStringList captions;
        QSize hint;
        bool sameAs(const Measured& o) const
        {
            return style == o.style && sortOrder == o.sortOrder && sortSection == o.sortSection && captions == o.captions
                && font == o.font;
        }
    };
    mutable std::vector<Measured> measured_;
};

// Tab or Shift+Tab, which leaves a grid for the window's next or previous control as it leaves
// any control: no grid of the program moves from cell to cell by it.
bool isTab(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Cell editors report their typed keys to the grid.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* filter, std::function<void()> opening, QObject* parent)
        : QStyledItemDelegate(parent)
        , filter_(filter)
        , opening_(std::move(opening))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            // A value that fits the cell fits the column, as in the bound boxes.
            auto* line = qobject_cast<QLineEdit*>(editor);
            auto* model = qobject_cast<const RecordsetModel*>(index.model());
            if (line && model && model->textWidth(index.column()) > 0)
                line->setMaxLength(model->textWidth(index.column()));
            opening_();
            editor->installEventFilter(filter_);
        }
        return editor;
    }

protected:
    // Tab in a cell editor is the grid's (it stores the cell and leaves the grid), not the
    // toolkit's move to the next cell.
    bool eventFilter(QObject* editor, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && isTab(static_cast<QKeyEvent*>(e)))
            return false;
        return QStyledItemDelegate::eventFilter(editor, e);
    }

private:
    QObject* filter_;
    std::function<void()> opening_;
};
} // namespace

DataGrid::DataGrid(QWidget* parent, DataControl& dc, const QString& caption)
    : QWidget(controlParent(parent))
    , dc_(dc)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    caption_ = new QLabel(caption, this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAutoFillBackground(true);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Raised);
    caption_->setVisible(!caption.isEmpty());
    box->addWidget(caption_);

    view_ = new QTableView(this);
    view_->setVerticalHeader(new RowSelectors(view_));
    view_->setHorizontalHeader(new ColumnHeader(view_));
    model_ = new RecordsetModel(dc, this);
    view_->setModel(model_);
    // A typed key that opens a cell is handed on to the new editor: it was reported once already.
    view_->setItemDelegate(new GridDelegate(this, [this] {
        openingKey_ = viewKey_;
        viewKey_ = nullptr;
    }, this));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(false);
    view_->setTabKeyNavigation(false);
    // Fixed row heights: a header of 100,000 rows must not measure them.
    const int rowHeight = QFontMetrics(font()).height() + 6;
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    view_->verticalHeader()->setFixedWidth(tw(240));
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setHighlightSections(false);
    box->addWidget(view_, 1);

    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::clickHeader);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex&) { emit click(); });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { emit dblClick(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::currentChanged);

    connect(&dc_, &DataControl::recordsetReplaced, this, [this] {
        model_->rebuild();
        applyColumnWidths();
        followRecordset();
    });
    connect(&dc_, &DataControl::reset, this, [this] {
        // The same columns with other rows: the widths the person gave the columns stay.
        std::vector<int> widths;
        for (int c = 0; c < model_->columnCount(); ++c)
            widths.push_back(view_->columnWidth(c));
        model_->rebuild();
        if (int(widths.size()) == model_->columnCount()) {
            for (int c = 0; c < int(widths.size()); ++c)
                view_->setColumnWidth(c, widths[size_t(c)]);
        } else {
            applyColumnWidths();
        }
        followRecordset();
    });
    connect(&dc_, &DataControl::moved, this, &DataGrid::followRecordset);
    connect(&dc_, &DataControl::rowChanged, this, [this](int row) {
        if (row >= 0 && row < model_->rowCount())
            emit model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    });
    applyColumnWidths();
}

void DataGrid::setColumns(const std::vector<GridColumn>& columns)
{
    model_->setColumns(columns);
    applyColumnWidths();
    followRecordset();
}

void DataGrid::setCaption(const QString& caption)
{
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
}

QString DataGrid::caption() const
{
    return caption_->text();
}

void DataGrid::setAllowUpdate(bool on)
{
    model_->setAllowUpdate(on);
    view_->setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed)
                              : QAbstractItemView::NoEditTriggers);
}

int DataGrid::currentColumn() const
{
    return view_->currentIndex().isValid() ? view_->currentIndex().column() : -1;
}

QString DataGrid::currentCellText() const
{
    const QModelIndex i = view_->currentIndex();
    if (!i.isValid())
        return {};
    if (auto* editor = qobject_cast<QLineEdit*>(view_->indexWidget(i)))
        return editor->text();
    return i.data(Qt::DisplayRole).toString();
}

void DataGrid::commitEdit()
{
    QWidget* editor = view_->indexWidget(view_->currentIndex());
    if (!editor)
        return;
    QMetaObject::invokeMethod(view_, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view_, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void DataGrid::refreshGrid()
{
    model_->rebuild();
    applyColumnWidths();
    followRecordset();
}

void DataGrid::applyColumnWidths()
{
    const QFontMetrics fm(view_->font());
    const engine::Recordset* rs = dc_.isOpen() ? dc_.recordset() : nullptr;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const auto& designed = model_->designedColumns();
        int width = 0;
        if (c < int(designed.size()) && designed[size_t(c)].widthTwips > 0) {
            width = tw(designed[size_t(c)].widthTwips);
        } else {
            const QString head = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            width = textAdvance(view_->font(), head) + 24;
            const int fi = model_->fieldIndex(c);
            int chars = 10;
            if (rs && fi >= 0) {
                const engine::FieldDef& f = rs->field(fi);
                if (f.type == FieldType::Text)
                    chars = std::min(f.maxLength(), 30);
                else if (f.type == FieldType::Memo)
                    chars = 30;
                else if (f.type == FieldType::YesNo)
                    chars = 3;
                else if (f.type == FieldType::DateTime)
                    chars = 13;
            }
            width = std::clamp(std::max(width, fm.averageCharWidth() * chars + 12), 40, 320);
        }
        view_->setColumnWidth(c, width);
    }
}

void DataGrid::followRecordset()
{
    if (syncing_)
        return;
    syncing_ = true;
    const int row = dc_.isOpen() ? dc_.recordset()->shownPosition() : -1;
    model_->reach(row);
    if (row >= 0 && row < model_->rowCount()) {
        const int column = std::max(0, currentColumn());
        const QModelIndex index = model_->index(row, std::min(column, std::max(0, model_->columnCount() - 1)));
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(index);
    } else {
        view_->selectionModel()->clearSelection();
    }
    syncing_ = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (syncing_ || !current.isValid() || !dc_.isOpen())
        return;
    engine::Recordset& rs = *dc_.recordset();
    if (!rs.rowPlaced(current.row())) {
        // A row with no place yet: the count is taken and the grid shows the rows in their places.
        try {
            rs.settleCount();
        } catch (const DbError& e) {
            dc_.reportError(e);
        }
        followRecordset();
        return;
    }
    if (current.row() != rs.shownPosition()) {
        try {
            rs.setAbsolutePosition(current.row());
        } catch (const DbError& e) {
            dc_.reportError(e);
            followRecordset();   // the row could not be left: stay on it
            return;
        }
    }
    if (current.row() != previous.row() || current.column() != previous.column())
        emit rowColChange();
}

void DataGrid::clickHeader(int column)
{
    emit headClick(column);
    if (!headerSort_ || column < 0 || column >= model_->columnCount())
        return;
    if (++headClicks_ >= 10) {
        headClicks_ = 0;
        // Every tenth click reads the source afresh. A change typed into the current row is
        // saved first (a refusal is said and nothing is sorted); a source that cannot be read
        // again leaves the rows as they were, without a word.
        try {
            if (!dc_.reopen())
                return;
        } catch (const DbError& e) {
            dc_.reportError(e);
            return;
        }
        const QString key = model_->columnField(column);
        try {
            dc_.sortBy(key, false);
        } catch (const DbError&) {
        }
        return;
    }
    if (!dc_.isOpen())
        return;
    const QString key = model_->columnField(column);
    try {
        dc_.sortBy(key, dc_.sortText() == key);
    } catch (const DbError& e) {
        dc_.reportError(e);
    }
}

void DataGrid::deleteCurrentRow()
{
    if (!allowDelete_ || !dc_.isOpen())
        return;
    engine::Recordset& rs = *dc_.recordset();
    if (!rs.hasCurrent())
        return;
    if (beforeDelete && !beforeDelete())
        return;
    const int pos = rs.absolutePosition();
    try {
        rs.deleteCurrent();
        if (rs.recordCount() > 0)
            rs.setAbsolutePosition(std::min(pos, rs.recordCount() - 1));
    } catch (const DbError& e) {
        dc_.reportError(e);
        return;
    }
    emit afterDelete();
}

void DataGrid::highlight(bool on)
{
    QPalette p = view_->palette();
    p.setColor(QPalette::Base, on ? focusColour() : QApplication::palette().color(QPalette::Base));
    view_->setPalette(p);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* e)
{
    const bool inView = watched == view_;
    const bool inViewport = watched == view_->viewport();
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (inView && k->key() == Qt::Key_Delete) {
            if (allowDelete_) {
                deleteCurrentRow();
                return true;
            }
            break;
        }
        // Tab is no typed character: it leaves the grid, from a cell being edited too, the cell
        // stored as leaving it stores it.
        if (isTab(k)) {
            if (inView)
                break;
            commitEdit();
            QKeyEvent tab(QEvent::KeyPress, k->key(), k->modifiers());
            QCoreApplication::sendEvent(view_, &tab);
            return true;
        }
        if (!inView) {
            const bool handedOn = e == openingKey_;
            openingKey_ = nullptr;
            if (handedOn)
                break;
        }
        const QString text = k->text();
        if (keyPress_ && text.size() == 1 && text.at(0) != QChar(0x7F)) {
            int key = text.at(0).unicode();
            keyPress_(key);
            if (key == 0) {
                viewKey_ = nullptr;
                return true;
            }
            if (inView)
                viewKey_ = e;
        } else if (inView) {
            viewKey_ = nullptr;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        viewKey_ = nullptr;
        if (inViewport)
            emit mouseDown();
        break;
    case QEvent::Paint:
        if (inViewport && model_->countPending())
            model_->settleLater();
        break;
    case QEvent::FocusIn:
        if (inView) {
            if (focusColour_)
                highlight(true);
            emit gotFocus();
        }
        break;
    case QEvent::FocusOut:
        if (inView) {
            // Focus going into a cell editor stays within the grid.
            QWidget* now = QApplication::focusWidget();
            if (now && view_->isAncestorOf(now))
                break;
            if (focusColour_)
                highlight(false);
            emit lostFocus();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void DataGrid::saveDesign()
{
    design_ = Design{caption(), model_->allowUpdate(), allowDelete_, model_->designedColumns()};
}

void DataGrid::restoreDesign()
{
    setCaption(design_.caption);
    setAllowUpdate(design_.allowUpdate);
    allowDelete_ = design_.allowDelete;
    model_->setColumns(design_.columns);
    highlight(false);
}

} // namespace ui
