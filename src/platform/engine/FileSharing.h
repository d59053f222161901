#pragma once
// Workstations of several user accounts share the warehouse folder. What a program creates in
// it (lock files, journals, printed pages) must stay open to the others: what the folder grants
// its group, a new file grants too, whatever file-creation mask the account started with. A
// folder private to its owner keeps the account's mask as it is.
#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace engine {

inline void shareNewFilesAsFolder(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return;
    const mode_t mask = ::umask(0);
    ::umask(mask & ~(st.st_mode & 0070));
}

} // namespace engine
