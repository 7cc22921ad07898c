// The number of threads this process runs now, for tests that check every
// engine thread is joined at shutdown.
#pragma once

#include <dirent.h>

inline int ProcessThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}
