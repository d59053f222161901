#pragma once
// For tests only: what a grid has read, to show that it reads only the rows on screen.

#include "DataGrid.h"

namespace ui::test_access {

struct GridAccess {
    static int rowsRead(const RecordsetModel& m) { return int(m.rowsRead_.size()); }
};

// Rows whose cells the grid read since its rows were last read again.
inline int rowsRead(const DataGrid& grid)
{
    return GridAccess::rowsRead(*grid.model());
}

} // namespace ui::test_access
