// The program's Hungarian text comparison as a loadable extension of the sqlite3 tool, so that
// an administrator can compare, sort and write the text columns of a warehouse file (whose
// columns and indexes name the collation HU) with the same results as the program:
//
//     sqlite3 vixrakt.kmx
//     sqlite> .load /path/to/bin/palmorin_hu
//
// Only the collation is registered: the tool's own LIKE, upper() and lower() stay as they are.
#include "Collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int collateHu(void*, int la, const void* a, int lb, const void* b)
{
    return engine::huCompare(std::string_view(static_cast<const char*>(a), size_t(la)),
                             std::string_view(static_cast<const char*>(b), size_t(lb)));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_palmorinhu_init(sqlite3* db, char** errorMessage,
                                                                              const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)errorMessage;
    return sqlite3_create_collation_v2(db, "HU", SQLITE_UTF8, nullptr, collateHu, nullptr);
}
