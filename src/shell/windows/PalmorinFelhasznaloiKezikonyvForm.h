#pragma once
// The user manual, carried by the window itself as rich text, with printing.

#include "FormBase.h"

class QPushButton;
class QTextEdit;

namespace ui { class Label; }

class PalmorinFelhasznaloiKezikonyvForm : public ui::FormBase {
    Q_OBJECT
public:
    PalmorinFelhasznaloiKezikonyvForm();
    static PalmorinFelhasznaloiKezikonyvForm& instance();

    void Command2_Click();   // print
    void Kilepes_Click();    // the exit routine

    QTextEdit* RichTextBox1 = nullptr;
    ui::Label* Label1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Kilepes = nullptr;
    // The file the manual is also delivered as, beside the program.
    static const QString RtfFajl;

protected:
    void Form_Load() override;

private:
    void GombSzin(QPushButton* gomb, const QColor& szin);
};
