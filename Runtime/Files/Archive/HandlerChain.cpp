/*
 * Presents several handlers as one by passing each request down a list, newest first. Requests
 * follow one of three patterns: the first handler to answer true ends the search, or FindExisting
 * picks the handler that has the entry and only that one is asked, or, for Enumerate, each handler
 * contributes. Attach binds entries to the chain itself, so the choice is made anew on each call
 * and no result is remembered.
 */
#include "Runtime/Files/Archive/HandlerChain.h"

#include "Runtime/Files/FileSystemEntry.h"

// The first handler, newest first, for which the call answers true.
#define CHAIN_ANY(call)                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        for (size_t i = m_Handlers.size(); i-- > 0;)                                                                   \
        {                                                                                                              \
            FileSystemHandler* handler = m_Handlers[i];                                                                \
            if (handler->call)                                                                                         \
                return true;                                                                                           \
        }                                                                                                              \
        return false;                                                                                                  \
    } while (0)

HandlerChain::HandlerChain() = default;

// Later handlers take precedence: after pushing a disk and then an archive, index 1, the archive,
// is asked before index 0. Only the pointer is stored, so the handler must outlive its use through
// the chain.
void HandlerChain::PushHandler(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::FindExisting(FileSystemEntry& entry)
{
    // The test reads the index before lowering it, so two handlers give 1 and 0, and an empty list
    // ends at once without the unsigned index wrapping.
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    }
    return nullptr;
}

bool HandlerChain::Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags)
{
    // The macro returns on both outcomes, so nothing placed after it would run. The chain does not
    // record which handler accepted.
    CHAIN_ANY(Open(entry, mode, flags));
}

uint64_t HandlerChain::Size(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    // Zero stands for a missing entry as well as for an empty file.
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::IsOwner(const char* path)
{
    CHAIN_ANY(IsOwner(path));
}

EngineString HandlerChain::ToAbsolute(const char* path)
{
    const EngineString given(path != nullptr ? path : "");
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        // A handler signals that it recognised the path by changing it. A path that each handler
        // returns unchanged, such as one already absolute, falls out of the loop and is returned
        // as given.
        EngineString absolute = m_Handlers[i]->ToAbsolute(path);
        if (absolute != given)
            return absolute;
    }
    return given;
}

bool HandlerChain::IsAbsolute(const char* path)
{
    CHAIN_ANY(IsAbsolute(path));
}

void HandlerChain::Attach(FileSystemEntry& entry)
{
    // No inner handler is asked here, so binding succeeds even for a path that none of them has.
    entry.handler = this;
    entry.accessorHandler = this;
}

bool HandlerChain::GetParent(const char* path, EngineString& parent)
{
    CHAIN_ANY(GetParent(path, parent));
}

const char* HandlerChain::LastPathComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        // Null means that this handler has no answer and the next one is tried.
        if (const char* component = m_Handlers[i]->LastPathComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::IsDirectory(FileSystemEntry& entry)
{
    // Existence is settled first so that shadowing holds: if the newest handler has a file where
    // an older one has a directory of the same name, the answer is false. Asking for the first
    // true would let the older handler win.
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::ReservedEntryQuery(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->ReservedEntryQuery(entry);
}

bool HandlerChain::IsSymLink(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

DateTime HandlerChain::GetModificationTime(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    // A default DateTime is returned when no handler has the entry.
    return handler != nullptr ? handler->GetModificationTime(entry) : DateTime();
}

bool HandlerChain::IsLocked(FileSystemEntry& entry)
{
    CHAIN_ANY(IsLocked(entry));
}

bool HandlerChain::ReservedEntryQueryWithArgument(FileSystemEntry& entry, uint64_t argument)
{
    CHAIN_ANY(ReservedEntryQueryWithArgument(entry, argument));
}

bool HandlerChain::SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags)
{
    CHAIN_ANY(SetFlags(entry, mask, flags));
}

bool HandlerChain::CreateAsFile(FileSystemEntry& entry)
{
    CHAIN_ANY(CreateAsFile(entry));
}

bool HandlerChain::CreateAsDir(FileSystemEntry& entry)
{
    CHAIN_ANY(CreateAsDir(entry));
}

bool HandlerChain::Delete(FileSystemEntry& entry, bool recursive)
{
    // The search stops at the first success, so a copy held by an older handler survives and
    // becomes the visible one.
    CHAIN_ANY(Delete(entry, recursive));
}

bool HandlerChain::ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    CHAIN_ANY(ResolveSymLink(entry, target));
}

bool HandlerChain::Lock(FileSystemEntry& entry, uint32_t mode)
{
    CHAIN_ANY(Lock(entry, mode));
}

bool HandlerChain::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    // Both entries go to the same handler; the chain itself moves no data from one handler to
    // another.
    CHAIN_ANY(Copy(source, destination));
}

bool HandlerChain::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    CHAIN_ANY(Move(source, destination));
}

std::pair<uint64_t, uint64_t> HandlerChain::ReservedEntryPairQuery(FileSystemEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        const std::pair<uint64_t, uint64_t> answer = m_Handlers[i]->ReservedEntryPairQuery(entry);
        // A pair counts as an answer when either half is non-zero: {0, 5} is returned, while {0,
        // 0} passes the question on.
        if (answer.first != 0 || answer.second != 0)
            return answer;
    }
    return {0, 0};
}

bool HandlerChain::ExistsUnlessFlagged(FileSystemEntry& entry, bool flag)
{
    CHAIN_ANY(ExistsUnlessFlagged(entry, flag));
}

bool HandlerChain::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int* userWord,
                             uint32_t flags)
{
    // There is no early exit and the individual results are dropped. A name present in two
    // handlers can be listed twice, because the chain does not compare items.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        m_Handlers[i]->Enumerate(entry, out, recursive, userWord, flags);
    // Callers must look at the list itself, since false is returned even when items were added.
    return false;
}

bool HandlerChain::Exists(FileSystemEntry& entry)
{
    CHAIN_ANY(Exists(entry));
}
