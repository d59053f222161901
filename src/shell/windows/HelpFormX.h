#pragma once
// The one help viewer. A caller names its topic in SegedletKulcs and shows the window modally;
// the window takes the key when it becomes active.

#include "FormBase.h"

class QAction;
class QTextEdit;

class HelpFormX : public ui::FormBase {
    Q_OBJECT
public:
    HelpFormX();
    static HelpFormX& instance();

    void HNyom_Click();   // print
    void Hki_Click();     // back

    QTextEdit* RichTextBox1 = nullptr;
    QAction* HNyom = nullptr;
    QAction* Hki = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;
};
