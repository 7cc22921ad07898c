/*
 * Builds the type name of an object reference, such as "PPtr<Mesh>" for "Mesh", as a pointer that
 * stays valid.
 */
#include "Runtime/Objects/PPtr.h"

#include <deque>
#include <mutex>
#include <string>

#include "Runtime/Serialize/CommonStringTable.h"

const char* MakePPtrTypeString(const char* className)
{
    const std::string name = std::string("PPtr<") + className + ">";
    if (const char* common = FindCommonString(name.c_str()))
        return common;
    // Kept for the whole run: type trees hold the pointer.
    static std::mutex mutex;
    // A deque does not move its elements on push_back, so pointers handed out earlier survive.
    static std::deque<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    names.push_back(name);
    return names.back().c_str();
}
