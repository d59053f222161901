#pragma once
// The columns of a grid that shows a table's fields in table order, each headed by its name.

#include "DataGrid.h"
#include "Schema.h"

#include <vector>

namespace issues {

// The first count fields of the table (every field when count is 0).
inline std::vector<ui::GridColumn> tablaOszlopai(const char* file, const QString& table, int count = 0, bool readOnly = true)
{
    std::vector<ui::GridColumn> out;
    if (const data::TableDef* t = data::table(QString::fromUtf8(file), table)) {
        const QStringList names = t->columnNames();
        for (int i = 0; i < names.size() && (count == 0 || i < count); ++i)
            out.push_back({names[i], {}, 0, readOnly});
    }
    return out;
}

} // namespace issues
