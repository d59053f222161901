#include "Controls.h"

#include <QCalendarWidget>

#include "Dialogs.h"
#include "Format.h"
#include "FormBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

QWidget* controlParent(QWidget* parent)
{
    if (auto* form = qobject_cast<FormBase*>(parent))
        return form->client();
    return parent;
}

// --- KeyFilter ---------------------------------------------------------------------------

KeyFilter::KeyFilter(const QString& extra, bool digits, bool backspace)
    : active_(true)
    , extra_(extra)
    , digits_(digits)
    , backspace_(backspace)
{
}

KeyFilter KeyFilter::digits() { return KeyFilter({}, true, true); }
KeyFilter KeyFilter::digitsOnly() { return KeyFilter({}, true, false); }
KeyFilter KeyFilter::decimal() { return KeyFilter(QStringLiteral(","), true, true); }
KeyFilter KeyFilter::decimalMinus() { return KeyFilter(QStringLiteral(",-"), true, true); }
KeyFilter KeyFilter::digitsMinus() { return KeyFilter(QStringLiteral("-"), true, true); }
KeyFilter KeyFilter::yesNo() { return KeyFilter(QStringLiteral("IiNn"), false, true); }

bool KeyFilter::accepts(int key) const
{
    if (!active_)
        return true;
    if (key == 8)
        return backspace_;
    if (digits_ && key >= '0' && key <= '9')
        return true;
    if (key <= 0 || key > 0xFFFF)
        return false;
    return extra_.contains(QChar(char16_t(key)));
}

int KeyFilter::apply(int key) const
{
    if (key == 0 || accepts(key))
        return key;
    dialogs().beep();
    return 0;
}

// --- TextBox -----------------------------------------------------------------------------

TextBox::TextBox(QWidget* parent)
    : QLineEdit(controlParent(parent))
{
    connect(this, &QLineEdit::textChanged, this, &TextBox::changed);
}

void TextBox::highlight(bool on)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, on ? focusColour() : QApplication::palette().color(QPalette::Base));
    setPalette(p);
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    const QString text = e->text();
    // Navigation, Delete, function keys and Alt's keys type no character. A character reaching
    // the box is typed through its key filter, whatever modifier came with it (AltGr).
    if (text.size() != 1 || text.at(0) == QChar(0x7F) || ((e->modifiers() & Qt::AltModifier) && !text.at(0).isPrint())) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int original = text.at(0).unicode();
    // Enter and Esc belong to the window's default and cancel buttons where it has them.
    if (auto* form = qobject_cast<FormBase*>(window())) {
        if (((original == '\r' || original == '\n') && form->defaultButton()) || (original == 27 && form->cancelButton())) {
            e->ignore();
            return;
        }
    }
    int key = original;
    if (keyPress_)
        keyPress_(key);
    if (key != 0)
        key = filter_.apply(key);
    if (key == 0) {
        e->accept();
        return;
    }
    if (key == original) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QKeyEvent changedKey(e->type(), Qt::Key_unknown, Qt::NoModifier, QString(QChar(char16_t(key))));
    QLineEdit::keyPressEvent(&changedKey);
    e->setAccepted(changedKey.isAccepted());
}

void TextBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (focusColour_)
        highlight(true);
    emit gotFocus();
}

void TextBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (focusColour_)
        highlight(false);
    emit lostFocus();
}

void TextBox::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    emit dblClicked();
}

// --- Label -------------------------------------------------------------------------------

Label::Label(QWidget* parent, const QString& caption)
    : QLabel(controlParent(parent))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);   // a caption stands at the top of its label
    QLabel::setText(caption);
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    // The label's place is its left edge: it takes its caption's size from there, and keeps
    // the edge its alignment names when the caption changes later.
    if (on)
        resize(sizeHint().expandedTo(QSize(1, 1)));
}

void Label::setText(const QString& caption)
{
    QLabel::setText(caption);
    if (autoSize_)
        fitToText();
}

void Label::fitToText()
{
    const QRect old = geometry();
    const QSize hint = sizeHint().expandedTo(QSize(1, 1));
    QRect r(old.topLeft(), hint);
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignRight)
        r.moveRight(old.right());
    else if (a & Qt::AlignHCenter)
        r.moveLeft(old.center().x() - hint.width() / 2);
    setGeometry(r);
}

void Label::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    // A bold or larger font set after the caption would otherwise cut its end.
    if (autoSize_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange))
        fitToText();
}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    emit dblClicked();
}

// --- ComboBox, CheckBox, DatePicker -----------------------------------------------------------

ComboBox::ComboBox(QWidget* parent, bool editable)
    : QComboBox(controlParent(parent))
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, &ComboBox::clicked);
    connect(this, &QComboBox::currentTextChanged, this, &ComboBox::changed);
}

CheckBox::CheckBox(QWidget* parent, const QString& caption)
    : QCheckBox(caption, controlParent(parent))
{
}

DatePicker::DatePicker(QWidget* parent)
    : QDateEdit(controlParent(parent))
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy. MM. dd."));
    setDate(QDate::currentDate());
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::changed);
}

// Empty is the day below the designed range, shown as a blank: a date box offers no other way
// to show no date.
void DatePicker::clear()
{
    if (specialValueText().isEmpty()) {
        setMinimumDate(minimumDate().addDays(-1));
        setSpecialValueText(QStringLiteral(" "));
    }
    setDate(minimumDate());
}

bool DatePicker::isEmpty() const
{
    return !specialValueText().isEmpty() && date() == minimumDate();
}

QDate DatePicker::dateOrToday() const
{
    return isEmpty() ? QDate::currentDate() : date();
}

void DatePicker::stepBy(int steps)
{
    // Stepping an empty box starts from today, not from the bottom of the range.
    if (isEmpty())
        setDate(QDate::currentDate());
    else
        QDateEdit::stepBy(steps);
}

void DatePicker::mousePressEvent(QMouseEvent* e)
{
    const bool empty = isEmpty();
    QDateEdit::mousePressEvent(e);
    // The calendar of an empty box opens on this month, with no day chosen yet.
    if (empty && calendarWidget() && calendarWidget()->isVisible())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

} // namespace ui
