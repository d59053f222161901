#pragma once
// The article window's change of other tables: the description rename writes the article's new
// description into the receipt and issue lines that still carry the old one.

#include "Database.h"

#include <QString>
#include <memory>

namespace articles {

struct RenameCounts {
    int bevet = 0;   // receipt lines changed
    int kivet = 0;   // issue lines changed
};

// Sets MEGNEVEZES to newDescription in every line of BEVET and KIVET (in vixrakt) whose
// MEGNEVEZES and ARUKOD equal oldDescription and oldGoodsCode as whole texts, letter case and
// blanks included (a Null never matches). One statement per table inside one all-or-nothing
// transaction: either every matching line changes or none does. Throws engine::DbError (Locked
// when another user holds a matching line or the file) and then nothing has changed.
RenameCounts renameInMovements(const std::shared_ptr<engine::Database>& vixrakt, const QString& oldDescription,
                               const QString& oldGoodsCode, const QString& newDescription);

} // namespace articles
