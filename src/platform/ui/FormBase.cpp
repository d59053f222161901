#include "FormBase.h"

#include "Dialogs.h"
#include "Format.h"
#include "KeyRouter.h"
#include "KeyRouterPlatform.h"
#include "SharedMenuLetters.h"
#include "StyleCache.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>

namespace ui {

namespace {
FormBase* s_active = nullptr;

// Widgets whose children are controls of the window (not the inner parts of a composite widget).
bool isContainer(const QWidget* w)
{
    const QMetaObject* mo = w->metaObject();
    return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(w)
        || w->property("uiContainer").toBool();
}

void snapshotWidget(QWidget* w, std::vector<std::function<void()>>& out)
{
    QPointer<QWidget> p(w);
    const bool hidden = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
    const bool enabled = !w->testAttribute(Qt::WA_ForceDisabled);
    const bool placed = w->parentWidget() && !w->parentWidget()->layout();
    const QRect geometry = w->geometry();
    const QString toolTip = w->toolTip();
    const bool ownPalette = w->testAttribute(Qt::WA_SetPalette);
    const QPalette palette = w->palette();
    const bool ownFont = w->testAttribute(Qt::WA_SetFont);
    const QFont font = w->font();
    const bool autoFill = w->autoFillBackground();
    const QString styleSheet = w->styleSheet();
    out.push_back([=] {
        if (!p)
            return;
        const QSignalBlocker block(p);
        p->setHidden(hidden);
        p->setEnabled(enabled);
        if (placed)
            p->setGeometry(geometry);
        p->setToolTip(toolTip);
        p->setPalette(ownPalette ? palette : QPalette());
        p->setFont(ownFont ? font : QFont());
        p->setAutoFillBackground(autoFill);
        if (p->styleSheet() != styleSheet)
            p->setStyleSheet(styleSheet);
    });

    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        out.push_back([p, text] {
            if (auto* l = qobject_cast<QLabel*>(p.data()))
                l->setText(text);
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        const QString text = button->text();
        auto* check = qobject_cast<QCheckBox*>(w);
        const Qt::CheckState state = check ? check->checkState() : Qt::Unchecked;
        const bool checked = button->isChecked();
        out.push_back([p, text, state, checked, isCheck = check != nullptr] {
            auto* b = qobject_cast<QAbstractButton*>(p.data());
            if (!b)
                return;
            const QSignalBlocker block(b);
            b->setText(text);
            if (isCheck)
                static_cast<QCheckBox*>(b)->setCheckState(state);
            else if (b->isCheckable())
                b->setChecked(checked);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QString text = edit->text();
        const bool readOnly = edit->isReadOnly();
        const int maxLength = edit->maxLength();
        out.push_back([p, text, readOnly, maxLength] {
            auto* e = qobject_cast<QLineEdit*>(p.data());
            if (!e)
                return;
            const QSignalBlocker block(e);
            e->setMaxLength(maxLength);
            e->setReadOnly(readOnly);
            e->setText(text);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList texts;
        QVariantList data;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
            data << combo->itemData(i);
        }
        const int index = combo->currentIndex();
        const QString editText = combo->isEditable() ? combo->currentText() : QString();
        out.push_back([p, texts, data, index, editText] {
            auto* c = qobject_cast<QComboBox*>(p.data());
            if (!c)
                return;
            const QSignalBlocker block(c);
            c->clear();
            for (int i = 0; i < texts.size(); ++i)
                c->addItem(texts[i], data[i]);
            c->setCurrentIndex(index);
            if (c->isEditable())
                c->setEditText(editText);
        });
    } else if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        const QDateTime value = dt->dateTime();
        out.push_back([p, value] {
            if (auto* d = qobject_cast<QDateTimeEdit*>(p.data())) {
                const QSignalBlocker block(d);
                d->setDateTime(value);
            }
        });
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
        const QString html = text->toHtml();
        const bool readOnly = text->isReadOnly();
        out.push_back([p, html, readOnly] {
            if (auto* t = qobject_cast<QTextEdit*>(p.data())) {
                const QSignalBlocker block(t);
                t->setHtml(html);
                t->setReadOnly(readOnly);
            }
        });
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        const int min = bar->minimum(), max = bar->maximum(), value = bar->value();
        out.push_back([p, min, max, value] {
            if (auto* b = qobject_cast<QProgressBar*>(p.data())) {
                b->setRange(min, max);
                b->setValue(value);
            }
        });
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        const QString title = group->title();
        out.push_back([p, title] {
            if (auto* g = qobject_cast<QGroupBox*>(p.data()))
                g->setTitle(title);
        });
    }
}

// A label showing one plain caption (not a picture, rich or wrapped text).
bool plainCaption(const QLabel* l)
{
    return !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull() && l->textFormat() != Qt::RichText
        && !(l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
}

// A label placed by its design was sized for a smaller font than the program's: where its
// caption does not fit, it grows from the edges its alignment keeps until the whole caption
// shows (a bold caption, a larger font).
void fitLabel(QLabel* l)
{
    const QFontMetrics fm(l->font());
    const QStringList lines = l->text().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, textAdvance(l->font(), line));
    const int m = l->margin();
    const QRect room = l->contentsRect().marginsRemoved(QMargins(m, m, m, m));
    const int dw = std::max(0, width - room.width());
    const int dh = std::max(0, fm.height() * int(lines.size()) - room.height());
    if (dw == 0 && dh == 0)
        return;
    QRect g = l->geometry();
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignRight)
        g.setLeft(g.left() - dw);
    else if (a & Qt::AlignHCenter)
        g.adjust(-dw / 2, 0, dw - dw / 2, 0);
    else
        g.setRight(g.right() + dw);
    if (a & Qt::AlignBottom)
        g.setTop(g.top() - dh);
    else if (a & Qt::AlignVCenter)
        g.adjust(0, -dh / 2, 0, dh - dh / 2);
    else
        g.setBottom(g.bottom() + dh);
    l->setGeometry(g);
}

// Where the glyphs of a label's caption reach above its top and below its bottom: accents over
// capitals ("Ü", "Ő") stand higher than the font's ascent, and a label placed tight around its
// caption cuts them.
std::pair<int, int> glyphOverflow(const QLabel* l)
{
    const QFontMetrics fm(l->font());
    const QStringList lines = l->text().split(QLatin1Char('\n'));
    Qt::Alignment a = l->alignment();
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignTop;
    const int m = l->margin();
    const QRect room = l->contentsRect().marginsRemoved(QMargins(m, m, m, m));
    const QRect block = QStyle::alignedRect(Qt::LeftToRight, a, QSize(room.width(), fm.height() * int(lines.size())), room);
    const int top = block.top() + fm.ascent() + tightTextRect(l->font(), lines.first()).top();
    const int bottom = block.top() + fm.ascent() + fm.height() * int(lines.size() - 1) + tightTextRect(l->font(), lines.last()).bottom();
    return {std::max(0, -top), std::max(0, bottom - (l->height() - 1))};
}

// The label grows by what its glyphs need, and its caption stays where it was drawn.
void fitGlyphs(QLabel* l)
{
    const int addedTop = l->property("fitTop").toInt(), addedBottom = l->property("fitBottom").toInt();
    QMargins cm = l->contentsMargins();
    QRect g = l->geometry();
    if (addedTop || addedBottom) {
        cm -= QMargins(0, addedTop, 0, addedBottom);
        g.adjust(0, addedTop, 0, -addedBottom);
        l->setContentsMargins(cm);
        l->setGeometry(g);
    }
    const auto [up, down] = glyphOverflow(l);
    l->setProperty("fitTop", up);
    l->setProperty("fitBottom", down);
    if (up == 0 && down == 0)
        return;
    l->setContentsMargins(cm + QMargins(0, up, 0, down));
    l->setGeometry(g.adjusted(0, -up, 0, down));
}

void fitLabels(QWidget* parent)
{
    if (parent->layout())
        return;   // a layout sizes its labels itself
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && plainCaption(label)) {
            fitLabel(label);
            fitGlyphs(label);
        } else if (isContainer(w)) {
            fitLabels(w);
        }
    }
}

void snapshotTree(QWidget* parent, std::vector<std::function<void()>>& out)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        snapshotWidget(w, out);
        if (isContainer(w))
            snapshotTree(w, out);
    }
}

void snapshotActions(const QList<QAction*>& actions, std::vector<std::function<void()>>& out)
{
    for (QAction* a : actions) {
        QPointer<QAction> p(a);
        const QString text = a->text();
        const QString tip = a->toolTip();
        const bool enabled = a->isEnabled(), visible = a->isVisible(), checked = a->isChecked();
        out.push_back([=] {
            if (!p)
                return;
            const QSignalBlocker block(p);
            p->setText(text);
            p->setToolTip(tip);
            p->setEnabled(enabled);
            p->setVisible(visible);
            if (p->isCheckable())
                p->setChecked(checked);
        });
        if (a->menu())
            snapshotActions(a->menu()->actions(), out);
    }
}

// Whether w is a grid of the window, or a cell editor in one, whose current cell is being edited.
bool inCellBeingEdited(QWidget* w, const QWidget* window)
{
    for (; w && w != window; w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->indexWidget(view->currentIndex()))
            return true;
    return false;
}

struct Registry {
    std::map<std::type_index, FormBase*> byType;
    std::vector<FormBase*> order;
};
Registry& registry()
{
    // Left to the program's end on purpose: windows must go before the QApplication, which
    // Forms::clear() sees to; the registry itself is never destroyed.
    static auto* r = new Registry;
    return *r;
}
} // namespace

FormBase::FormBase(const QString& formName)
    : QWidget(nullptr)
    , name_(formName)
{
    KeyRouter::install();
    StyleCache::install();
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose, false);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    layout_->addWidget(client_);
    setBorderStyle(BorderStyle::FixedSingle);
}

FormBase::~FormBase()
{
    if (s_active == this)
        s_active = nullptr;
}

FormBase* FormBase::activeForm()
{
    return s_active;
}

QMenuBar* FormBase::menuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        new SharedMenuLetters(menuBar_);
        layout_->setMenuBar(menuBar_);
    }
    return menuBar_;
}

void FormBase::setClientSizeTwips(int width, int height)
{
    client_->setFixedSize(tw(width), tw(height));
}

void FormBase::useQuitFlag(std::function<void()> exitRoutine)
{
    exitRoutine_ = std::move(exitRoutine);
    qui_ = -1;
}

void FormBase::ensureCreated()
{
    if (created_)
        return;
    created_ = true;
    takeDesignSnapshot();
    Form_Initialize();
}

void FormBase::takeDesignSnapshot()
{
    design_.clear();
    const QString title = windowTitle();
    QPointer<FormBase> self(this);
    design_.push_back([self, title] {
        if (self)
            self->setWindowTitle(title);
    });
    snapshotTree(client_, design_);
    for (FormPart* p : parts())
        p->saveDesign();
    if (menuBar_)
        snapshotActions(menuBar_->actions(), design_);
}

void FormBase::restoreDesignSnapshot()
{
    for (auto& restore : design_)
        restore();
    for (FormPart* p : parts())
        p->restoreDesign();
}

std::vector<FormPart*> FormBase::parts() const
{
    std::vector<FormPart*> out;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* p = dynamic_cast<FormPart*>(w))
            out.push_back(p);
    return out;
}

void FormBase::load()
{
    ensureCreated();
    if (loaded_)
        return;
    if (everUnloaded_)
        restoreDesignSnapshot();
    loaded_ = true;
    try {
        Form_Load();
        for (FormPart* p : parts()) {
            if (!loaded_)
                return;   // Form_Load or an opening unloaded the window
            p->formLoaded();
        }
    } catch (...) {
        // A load that failed leaves the window unloaded: the next show loads it again from
        // its design state instead of showing a half-started window.
        loaded_ = false;
        everUnloaded_ = true;
        throw;
    }
}

bool FormBase::unload()
{
    return requestUnload(UnloadMode::Code);
}

bool FormBase::requestUnload(UnloadMode mode)
{
    if (!loaded_)
        return true;
    if (busy_ > 0) {
        if (!heldUnload_)
            heldUnload_ = mode;
        return false;
    }
    if (mode == UnloadMode::Frame && exitRoutine_ && qui_ != 0) {
        exitRoutine_();
        return !loaded_;
    }
    bool cancel = false;
    Form_QueryUnload(cancel, mode);
    if (!loaded_)
        return true;
    if (cancel)
        return false;
    Form_Unload(cancel);
    if (!loaded_)
        return true;
    if (cancel)
        return false;
    for (FormPart* p : parts())
        if (!p->formQueryUnload())
            return false;
    finishUnload();
    return true;
}

void FormBase::finishUnload()
{
    if (unloading_)
        return;
    unloading_ = true;
    for (FormPart* p : parts())
        p->formUnloading();
    loaded_ = false;
    everUnloaded_ = true;
    const bool wasVisible = isVisible();
    hide();
    setWindowModality(Qt::NonModal);
    expectActivationEcho_ = false;
    if (s_active == this)
        s_active = nullptr;
    const bool wasModal = shownModally_;
    shownModally_ = false;
    unloading_ = false;
    if (wasModal)
        emit modalEnded();
    emit unloaded();
    if (wasVisible)
        handBackActivation();
    giveBackMemory();
}

// A closed window keeps its object (it opens again fast) but not what it drew or read: once the
// event that closed it is handled, its window-system window and its picture of the window go
// (they are made again at the next show), and the memory its rows and pages took, freed when its
// data controls closed, is handed back to the system.
void FormBase::giveBackMemory()
{
    QTimer::singleShot(0, this, [this] {
        if (loaded_ || isVisible())
            return;
        destroy(true, true);
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

void FormBase::hideForm()
{
    if (!isVisible())
        return;
    hide();
    setWindowModality(Qt::NonModal);
    expectActivationEcho_ = false;
    if (s_active == this)
        s_active = nullptr;
    if (shownModally_) {
        shownModally_ = false;
        emit modalEnded();
    }
    handBackActivation();
}

void FormBase::showWindow(FormBase* owner)
{
    owner_ = owner;
    if (isVisible()) {
        raise();
        keyplatform::askForKeyboard(this);
        if (!testAttribute(Qt::WA_ShowWithoutActivating))
            KeyRouter::keyboardTo(this);
        return;
    }
    // The toolkit may still count this hidden window as the one with the keyboard: closed and
    // opened again before the window manager had given the keyboard elsewhere, the window
    // system's word that it has the keyboard again reads as no change, and the window would
    // never be activated: no box of it would get the keys, a menu command would leave them
    // with the menu bar.
    const bool staleFocus = QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == windowHandle();
    fitLabels(client_);
    winId();
    if (owner && owner->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(owner->windowHandle());
    placeOnScreen(owner);
    // A window shown without taking the focus is no active window of the program either.
    const bool activates = !testAttribute(Qt::WA_ShowWithoutActivating);
    expectActivationEcho_ = activates && s_active != this;
    keyplatform::showAsOfLastInput(this);
    raise();
    keepOwnedWindowsAbove();
    if (activates) {
        KeyRouter::keyboardTo(this);
        if (staleFocus)
            QApplication::setActiveWindow(this);
    }
}

void FormBase::showModal(FormBase* owner, OwnerDuring during)
{
    FormBase* back = owner ? owner : (s_active != this ? s_active : nullptr);
    const KeyRouter::Opening opening(this);
    load();
    if (!loaded_ || isVisible())
        return;   // unloaded by its own load step, or already on screen
    if (owner) {
        if (during == OwnerDuring::Disabled)
            owner->setEnabled(false);
        else if (during == OwnerDuring::Hidden)
            KeyRouter::hideOwner(owner, this);
    }
    setWindowModality(Qt::ApplicationModal);
    showWindow(back);
    shownModally_ = true;
    becameActive();
    if (loaded_ && isVisible() && shownModally_)
        dialogs().runModal(*this);
    if (owner) {
        if (during == OwnerDuring::Disabled)
            owner->setEnabled(true);
        else if (during == OwnerDuring::Hidden && owner->isLoaded())
            owner->showWindow(owner->owner_);
    }
    if (!isVisible())
        handBackActivation();
}

void FormBase::showModeless(FormBase* owner)
{
    const KeyRouter::Opening opening(this);
    load();
    if (!loaded_)
        return;
    if (!isVisible() && (owner != nullptr) != ownedModeless_) {
        ownedModeless_ = owner != nullptr;
        applyFrame();
    }
    showWindow(owner);
    if (!testAttribute(Qt::WA_ShowWithoutActivating))
        becameActive();
}

void FormBase::execModalLoop()
{
    if (!loaded_ || !isVisible() || !shownModally_)
        return;
    QEventLoop loop;
    connect(this, &FormBase::modalEnded, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void FormBase::becameActive()
{
    if (!loaded_ || s_active == this)
        return;
    s_active = this;
    Form_Activate();
}

void FormBase::handBackActivation()
{
    FormBase* back = owner_;
    if (!back || back == this || !back->loaded_ || !back->isVisible() || !back->isEnabled())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != back)
        return;   // another modal window is still open over it
    back->becameActive();
}

bool FormBase::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // The window system's echo of a show of our own was handled when we showed it.
        if (expectActivationEcho_)
            expectActivationEcho_ = false;
        else if (loaded_ && isVisible())
            becameActive();
    }
    return QWidget::event(e);
}

void FormBase::closeEvent(QCloseEvent* e)
{
    // Hiding belongs to unload; the close request only asks for it.
    e->ignore();
    requestUnload(UnloadMode::Frame);
}

void FormBase::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // The keypad's Enter comes with the keypad flag and is Enter all the same.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        // A focused push button answers Enter itself; a check box does not, Enter there is the
        // default button's.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QAbstractButton* target = (focused && focused->window() == this) ? focused : defaultButton_.data();
        if (target && target->isVisible() && target->isEnabled()) {
            target->click();
            return;
        }
    } else if (key == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (cancelButton_ && cancelButton_->isVisible() && cancelButton_->isEnabled()) {
            cancelButton_->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void FormBase::setCommandKey(int key, std::function<void()> command)
{
    commandKeys_[key == Qt::Key_Enter ? Qt::Key_Return : key] = std::move(command);
}

bool FormBase::takeCommandKey(QWidget* receiver, const QKeyEvent* k)
{
    if (commandKeys_.empty() || (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        || !isEnabled() || QApplication::activePopupWidget() || qobject_cast<QMenuBar*>(receiver))
        return false;
    const int key = k->key() == Qt::Key_Enter ? Qt::Key_Return : k->key();
    const auto it = commandKeys_.find(key);
    if (it == commandKeys_.end())
        return false;
    if ((key == Qt::Key_Return || key == Qt::Key_Escape) && inCellBeingEdited(receiver, this))
        return false;
    // A copy: the command may replace the window's keys.
    const std::function<void()> command = it->second;
    command();
    return true;
}

// --- Forms --------------------------------------------------------------------------------

FormBase* Forms::find(std::type_index key)
{
    auto& r = registry();
    auto it = r.byType.find(key);
    return it == r.byType.end() ? nullptr : it->second;
}

void Forms::add(std::type_index key, FormBase* f)
{
    auto& r = registry();
    r.byType[key] = f;
    r.order.push_back(f);
}

void Forms::clear()
{
    auto& r = registry();
    std::vector<FormBase*> order;
    order.swap(r.order);
    r.byType.clear();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        delete *it;
    s_active = nullptr;
}

} // namespace ui
