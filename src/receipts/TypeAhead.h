#pragma once
// The type-ahead searches of the receipt windows: the typed text is a prefix of the field,
// matched literally (a typed * or ? is no wildcard), letter case ignored, Hungarian letters too.

#include "Recordset.h"

#include <QString>
#include <functional>
#include <initializer_list>

namespace receipts {

// Makes the first row, in the recordset's own order, whose field begins with text current.
// False, and the recordset stays where it was, when no row matches.
bool findPrefix(engine::Recordset& rs, const QString& field, const QString& text);

} // namespace receipts

namespace ui {
class DataControl;
class TextBox;
}
namespace engine {
class DbError;
}

namespace receipts {

// The quick-search boxes of one window. On every change of a box the boxes named as its siblings
// are emptied first; then the first row of the data control whose field begins with the box's
// text becomes current (an empty box moves nothing; no match, no message). The pointer is the
// hourglass meanwhile; an engine error goes to onError.
class QuickSearch {
public:
    void run(ui::TextBox& box, ui::DataControl& dc, const QString& field, std::initializer_list<ui::TextBox*> siblings,
             const std::function<void(const engine::DbError&)>& onError);

private:
    bool emptying_ = false;   // a box is emptying its siblings
};

} // namespace receipts
