#pragma once
// One byte of a file as a byte-range lock request: the locks the engine takes beside SQLite's
// (the warehouse's, the writers' queue) are each one byte.
#include <fcntl.h>

namespace engine {

inline struct flock byteAt(off_t at, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return fl;
}

} // namespace engine
