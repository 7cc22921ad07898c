/*
 * Keeps a process-wide table from name to native function, with one mutex guarding both
 * registration and lookup.
 */
#include "scripts/app/NativeEntries.h"

#include <map>
#include <mutex>
#include <string>

namespace AppScripts
{
namespace
{
struct EntryTable
{
    std::mutex lock;
    std::map<std::string, void*> functions;
};

EntryTable& Entries()
{
    // Created on first use and never deleted, so it is usable during static initialisation and
    // still there at exit.
    static EntryTable* table = new EntryTable();
    return *table;
}
}

void RegisterNativeEntry(const char* name, void* function)
{
    EntryTable& table = Entries();
    std::lock_guard guard(table.lock);
    table.functions[name] = function;
}

void* FindNativeEntry(const char* name)
{
    EntryTable& table = Entries();
    std::lock_guard guard(table.lock);
    auto found = table.functions.find(name);
    return found == table.functions.end() ? nullptr : found->second;
}
}
