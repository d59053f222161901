#pragma once
// What tests reach of the migration run beyond its interface.
#include <QString>
#include <functional>

namespace maintenance::test_hooks {

// Called after each piece of a backup copy with the bytes written so far. False ends the copy
// there, as a source that ended early would; a throw stands for the process being killed.
extern std::function<bool(const QString& cel, qint64 irt)> mentesMasolas;

} // namespace maintenance::test_hooks
