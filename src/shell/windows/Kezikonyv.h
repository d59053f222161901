#pragma once
// The user manual as the manual window shows it: rich text made at build time from the section
// files of docs/kezikonyv (see kezikonyv/KezikonyvFormat.h).

#include <QString>

namespace Kezikonyv {
QString Html();
}
