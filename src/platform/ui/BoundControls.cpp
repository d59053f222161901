#include "BoundControls.h"

#include "Database.h"
#include "Format.h"

#include <QLineEdit>


namespace ui {

namespace {

// A typed text as the value of a field of type t. A number the field would not hold as typed
// (see heldExactly) is no value of it, as a text that is no number is not.
bool typedValue(const QString& text, const QString& field, engine::FieldType t, engine::Value& out)
{
    if (holdsNumber(t) && !heldExactly(text, figureOfField(field)))
        return false;
    return parseForField(text, t, out);
}

} // namespace

// A value shown by a bound control is set as the window sets it: the control's change events
// run (a window's handlers follow the row), but the control counts as unchanged.

BoundText::BoundText(QWidget* parent, DataControl& dc, const QString& field)
    : TextBox(parent)
    , Binding(dc, field)
{
}

void BoundText::showValue(const engine::Value& v)
{
    setText(ui::displayText(v));
    setCursorPosition(0);
}

bool BoundText::valueFor(engine::FieldType t, engine::Value& out) const
{
    return typedValue(text(), dataField(), t, out);
}

void BoundText::limitTo(int width)
{
    if (width < maxLength())
        setMaxLength(width);
}

BoundLabel::BoundLabel(QWidget* parent, DataControl& dc, const QString& field)
    : Label(parent)
    , Binding(dc, field)
{
}

void BoundLabel::showValue(const engine::Value& v)
{
    setText(ui::displayText(v));
}

bool BoundLabel::valueFor(engine::FieldType t, engine::Value& out) const
{
    return parseForField(text(), t, out);
}

BoundCheck::BoundCheck(QWidget* parent, DataControl& dc, const QString& field, const QString& caption)
    : CheckBox(parent, caption)
    , Binding(dc, field)
{
}

void BoundCheck::showValue(const engine::Value& v)
{
    setChecked(!v.isNullOrEmpty() && v.asBool());
}

QString BoundCheck::shownText() const
{
    return isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

bool BoundCheck::valueFor(engine::FieldType t, engine::Value& out) const
{
    if (t == engine::FieldType::Text || t == engine::FieldType::Memo)
        out = engine::Value(isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    else
        out = engine::Value(isChecked());
    return true;
}

BoundCombo::BoundCombo(QWidget* parent, DataControl& dc, const QString& field)
    : ComboBox(parent, true)
    , Binding(dc, field)
{
}

void BoundCombo::showValue(const engine::Value& v)
{
    const QString t = ui::displayText(v);
    const int i = findText(t, Qt::MatchExactly);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(t);
    else
        setCurrentIndex(-1);
}

bool BoundCombo::valueFor(engine::FieldType t, engine::Value& out) const
{
    return typedValue(currentText(), dataField(), t, out);
}

void BoundCombo::limitTo(int width)
{
    if (lineEdit() && width < lineEdit()->maxLength())
        lineEdit()->setMaxLength(width);
}

BoundDate::BoundDate(QWidget* parent, DataControl& dc, const QString& field)
    : DatePicker(parent)
    , Binding(dc, field)
{
}

void BoundDate::showValue(const engine::Value& v)
{
    if (v.isDate())
        setDate(v.asDateTime().date());
    else
        clear();
}

bool BoundDate::valueFor(engine::FieldType t, engine::Value& out) const
{
    if (isEmpty())
        out = engine::Value::null();
    else if (t == engine::FieldType::Text || t == engine::FieldType::Memo)
        out = engine::Value(dateText(QDateTime(date(), QTime(0, 0))));
    else
        out = engine::Value(date());
    return true;
}

} // namespace ui
