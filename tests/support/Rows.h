#pragma once
// A row added to a table of a warehouse file the way a window adds one: through a recordset, so
// that the engine fills defaults and converts each value to its column.
#include "Database.h"
#include "Recordset.h"

#include <QString>
#include <utility>
#include <vector>

namespace support {

using Fields = std::vector<std::pair<QString, engine::Value>>;

inline void insertRow(const QString& file, const QString& table, const Fields& fields)
{
    auto rs = engine::Database::open(file)->openRecordset(table);
    rs->addNew();
    for (const auto& [name, value] : fields)
        rs->setValue(name, value);
    rs->update();
}

} // namespace support
