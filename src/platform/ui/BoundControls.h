#pragma once
// Controls bound to a field of a data control's current row. Each shows the field when the
// row changes; what it shows differently (typed, or set by code as the windows do) is written
// into the row by the data control. A maximum length cuts what a box takes, a shown value too.

#include "Controls.h"
#include "DataControl.h"

namespace ui {

class BoundText : public TextBox, public Binding {
    Q_OBJECT
public:
    BoundText(QWidget* parent, DataControl& dc, const QString& field);

protected:
    void showValue(const engine::Value& v) override;
    QString shownText() const override { return text(); }
    bool valueFor(engine::FieldType t, engine::Value& out) const override;
    void limitTo(int width) override;
};

class BoundLabel : public Label, public Binding {
    Q_OBJECT
public:
    BoundLabel(QWidget* parent, DataControl& dc, const QString& field);

protected:
    void showValue(const engine::Value& v) override;
    QString shownText() const override { return text(); }
    bool valueFor(engine::FieldType t, engine::Value& out) const override;
};

// A check box on a yes/no field: ticked is true; a Null shows unticked.
class BoundCheck : public CheckBox, public Binding {
    Q_OBJECT
public:
    BoundCheck(QWidget* parent, DataControl& dc, const QString& field, const QString& caption = {});

protected:
    void showValue(const engine::Value& v) override;
    QString shownText() const override;
    bool valueFor(engine::FieldType t, engine::Value& out) const override;
};

// A combo box that stores the text of the chosen or typed entry.
class BoundCombo : public ComboBox, public Binding {
    Q_OBJECT
public:
    BoundCombo(QWidget* parent, DataControl& dc, const QString& field);

protected:
    void showValue(const engine::Value& v) override;
    QString shownText() const override { return currentText(); }
    bool valueFor(engine::FieldType t, engine::Value& out) const override;
    void limitTo(int width) override;
};

// A date picker on a date field. A Null shows an empty box, which stores Null; a date is
// written once the person (or code) picks one.
class BoundDate : public DatePicker, public Binding {
    Q_OBJECT
public:
    BoundDate(QWidget* parent, DataControl& dc, const QString& field);

protected:
    void showValue(const engine::Value& v) override;
    QString shownText() const override { return isEmpty() ? QString() : date().toString(Qt::ISODate); }
    bool valueFor(engine::FieldType t, engine::Value& out) const override;
};

} // namespace ui
