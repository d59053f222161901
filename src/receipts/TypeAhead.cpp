#include "TypeAhead.h"

#include "Controls.h"
#include "DataControl.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Module1.h"

namespace receipts {

bool findPrefix(engine::Recordset& rs, const QString& field, const QString& text)
{
    // The engine's pattern knows only * and ? as special characters: both stand for one
    // character of the candidate here, and the candidates are then checked literally.
    QString pattern = text;
    pattern.replace(QLatin1Char('*'), QLatin1Char('?'));
    pattern += QLatin1Char('*');
    const int fi = rs.fieldIndex(field);
    if (fi < 0)
        return false;
    const engine::Criteria like{{field, engine::Compare::Like, engine::Value(pattern)}};
    for (int row = rs.matchFrom(like, 0, true); row >= 0; row = rs.matchFrom(like, row + 1, true)) {
        if (!Funcs::NullSzovegText(rs.valueAt(row, fi)).startsWith(text, Qt::CaseInsensitive))
            continue;
        rs.setAbsolutePosition(row);
        return true;
    }
    return false;
}


void QuickSearch::run(ui::TextBox& box, ui::DataControl& dc, const QString& field, std::initializer_list<ui::TextBox*> siblings,
                      const std::function<void(const engine::DbError&)>& onError)
{
    // Emptying a sibling is a change of that box too; its own search must not run then, or it
    // would empty this box again and lose the character just typed.
    if (emptying_)
        return;
    emptying_ = true;
    for (ui::TextBox* s : siblings)
        s->clear();
    emptying_ = false;
    const QString text = box.text();
    if (text.isEmpty() || !dc.isOpen())
        return;
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    ui::dbStep([&] { findPrefix(dc.rs(), field, text); }, {.arrow = false, .beep = false, .report = onError});
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

} // namespace receipts
