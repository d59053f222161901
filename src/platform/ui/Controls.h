#pragma once
// The plain controls of the windows, as the windows were written against them: text boxes with
// key filters and the focus colour, labels that size themselves to their caption, date pickers.
// Constructed with the window (or a frame of it) as parent; a FormBase parent puts the control
// into the window's client area.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <functional>

namespace ui {

// The parent a control goes into: the client area of a window, any other widget as it is.
QWidget* controlParent(QWidget* parent);

// Which typed characters a box lets through. A refused character is dropped with a beep.
// Keys are character codes as a key press delivers them: backspace is 8, Enter 13.
class KeyFilter {
public:
    KeyFilter() = default;   // lets everything through
    // extra: the characters allowed besides the digits (when digits) and backspace (when backspace).
    KeyFilter(const QString& extra, bool digits, bool backspace);

    static KeyFilter digits();        // 0-9, backspace
    static KeyFilter digitsOnly();    // 0-9 (backspace refused as well)
    static KeyFilter decimal();       // 0-9, the decimal comma, backspace
    static KeyFilter decimalMinus();  // 0-9, the decimal comma, the minus sign, backspace
    static KeyFilter digitsMinus();   // 0-9, the minus sign, backspace
    static KeyFilter yesNo();         // I, i, N, n, backspace

    bool isActive() const { return active_; }
    bool accepts(int key) const;
    // The key itself when accepted; 0, after a beep, when refused.
    int apply(int key) const;

private:
    bool active_ = false;
    QString extra_;
    bool digits_ = false;
    bool backspace_ = false;
};

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);

    void setKeyFilter(const KeyFilter& f) { filter_ = f; }
    const KeyFilter& keyFilter() const { return filter_; }
    // Light cyan while the box has the focus, the window colour after it.
    void setFocusColour(bool on) { focusColour_ = on; }
    // Colours the box by hand, for handlers that colour it only when a check passes.
    void highlight(bool on);
    // Runs for every typed character before the key filter; setting key to 0 drops it,
    // another code types that character instead.
    void setKeyPress(std::function<void(int& key)> handler) { keyPress_ = std::move(handler); }

signals:
    void changed();        // every change of the text, typed or set by code
    void gotFocus();
    void lostFocus();
    void clicked();
    void dblClicked();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    KeyFilter filter_;
    bool focusColour_ = false;
    std::function<void(int&)> keyPress_;
};

// A label: plain text, optionally sized to its caption. A sized label keeps its left edge when
// left-aligned, its right edge when right-aligned and its centre when centred.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent, const QString& caption = {});
    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }
    // The caption; a sized label follows it. (Hides QLabel::setText on purpose.)
    void setText(const QString& caption);

signals:
    void clicked();
    void dblClicked();

protected:
    void changeEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void fitToText();
    bool autoSize_ = false;
};

// A combo box that takes typed text as well as a choice from its list; a choice is a click.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent, bool editable = true);
signals:
    void clicked();        // an entry was chosen from the list
    void changed();        // the text changed, typed or set
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent, const QString& caption = {});
};

// A date picker with a drop-down calendar, in the Hungarian short date format. It can stand
// empty (no date shown) until a date is picked, typed or set.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent);
    // Shows no date.
    void clear() override;
    bool isEmpty() const;
    // The date shown, or today's date while the box is empty.
    QDate dateOrToday() const;
signals:
    void changed();

protected:
    void stepBy(int steps) override;
    void mousePressEvent(QMouseEvent* e) override;
};

} // namespace ui
