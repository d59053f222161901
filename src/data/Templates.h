#pragma once
// The empty database files that an update delivers (the folder "Data" beside the programs),
// and a ready-made warehouse for a first look at the program.

#include "Schema.h"

#include <QString>

namespace data {

// Creates one database file at path from its declaration (the file must not exist yet), with
// the rows that come with the database when withSeedRows is set.
void createDatabaseFile(const FileDef& def, const QString& path, bool withSeedRows = true);

// Writes every database file into folder (created when missing), freshly structured and
// empty except for the rows that come with the database. Files of the same names are
// replaced only once all new files have been written. Throws engine::DbError.
void buildTemplates(const QString& folder);

// True when folder holds any of the database files of a warehouse.
bool holdsWarehouseFiles(const QString& folder);

// Makes folder a ready warehouse: copies the template files into it and adds a small sample
// (a lift with the components of its material norm, their receipts, suppliers, customers,
// tariff numbers and the operating firm). Never overwrites: throws engine::DbError when folder
// already holds a database file or a template is missing.
void buildSampleWarehouse(const QString& folder, const QString& templatesFolder);

} // namespace data
