// ReportDebugMessageOnce: the keys already reported live in a set that the
// registry's init pass creates and its cleanup pass destroys. Before the init
// pass (and after cleanup) every message is reported.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"

#include <new>
#include <set>
#include <string>

namespace
{
// Keeps the set's nodes and texts on the Utility label with the set itself.
template <class T>
struct UtilityAllocator
{
    typedef T value_type;
    UtilityAllocator() = default;
    template <class U>
    UtilityAllocator(const UtilityAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        void* memory =
            MallocWithLabel(count * sizeof(T), alignof(T), MemLabel::Utility, kAllocateOptionNone, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { FreeWithLabel(pointer, MemLabel::Utility); }

    template <class U>
    bool operator==(const UtilityAllocator<U>&) const
    {
        return true;
    }
};

typedef std::basic_string<char, std::char_traits<char>, UtilityAllocator<char>> UtilityString;

struct ReportedMessage
{
    UtilityString text;
    int mode;
    int instanceID;
};

// Instance ID, then mode, then the text's bytes (a common prefix puts the
// shorter text first).
struct ReportedMessageOrder
{
    bool operator()(const ReportedMessage& a, const ReportedMessage& b) const
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.text.compare(b.text) < 0;
    }
};

typedef std::set<ReportedMessage, ReportedMessageOrder, UtilityAllocator<ReportedMessage>> ReportedMessageSet;

RuntimeStatic<ReportedMessageSet> s_LogMessages(MemLabel::Utility, "LogMessages", "", kRuntimeStaticCreateInInitPass);
}

void ReportDebugMessageOnce(const char* message, int mode, int instanceID)
{
    message = message ? message : "";
    if (ReportedMessageSet* reported = s_LogMessages.GetIfCreated())
    {
        try
        {
            if (!reported->insert(ReportedMessage{UtilityString(message), mode, instanceID}).second)
                return;
        }
        catch (const std::bad_alloc&)
        {
            // Out of memory for the key: report anyway rather than lose it.
        }
    }
    ReportDebugMessage(message, 0, "", 0, mode, instanceID);
}

void ClearReportOnceSet()
{
    if (ReportedMessageSet* reported = s_LogMessages.GetIfCreated())
        reported->clear();
}
