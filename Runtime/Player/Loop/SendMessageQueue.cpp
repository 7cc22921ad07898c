/*
 * Carries script messages from any thread to game objects. Enqueue stores them under a mutex;
 * delivery swaps the whole list out, then for each entry looks up the target by path and calls the
 * installed send function. A message that finds no object or no receiver is logged and dropped,
 * not retried. The SHA-1 helper at the end is independent of the queue.
 */
#include "Runtime/Player/Loop/SendMessageQueue.h"

#include <span>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "platform/foundation/Crypto.h"

namespace
{
SendScriptMessageFunction g_SendScriptMessage = nullptr;

// Walks up from the object, one path component (last first) per level.
bool PathMatches(Kovex::GameObject& gameObject, const std::vector<std::string>& components, bool fromRoot)
{
    Kovex::GameObject* current = &gameObject;
    Transform* parent = nullptr;
    for (size_t i = components.size(); i-- > 0;)
    {
        if (current == nullptr || components[i] != current->GetName())
            return false;
        auto* transform = dynamic_cast<Transform*>(current->GetTransform());
        parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? &parent->GetGameObject() : nullptr;
    }
    // Here parent is what lies above the object that matched the first component. For "/A/B" it
    // must be null, so an A below another object is refused, while "A/B" accepts it.
    return !fromRoot || parent == nullptr;
}
}

void SendMessageQueue::Enqueue(std::string path, std::string method, QueuedMessageValue argument)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.push_back(Entry{std::move(path), std::move(method), std::move(argument)});
}

size_t SendMessageQueue::GetCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries.size();
}

std::vector<SendMessageQueue::Entry> SendMessageQueue::TakeEntries()
{
    std::vector<Entry> taken;
    Mutex::AutoLock lock(m_Mutex);
    // The swap leaves the queue empty and keeps the lock brief, however many entries wait.
    taken.swap(m_Entries);
    return taken;
}

SendMessageQueue& GetSendMessageQueue()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static SendMessageQueue* queue = new SendMessageQueue();
    return *queue;
}

void SetSendScriptMessageFunction(SendScriptMessageFunction function)
{
    g_SendScriptMessage = function;
}

Kovex::GameObject* FindGameObjectForMessage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const bool fromRoot = path[0] == '/';
    std::vector<std::string> components;
    // "/A/B" starts at 1 and gives "A", then "B". Empty components are kept: "A/" gives "A" and
    // "", which matches only a child with an empty name.
    for (size_t start = fromRoot ? 1 : 0;;)
    {
        const size_t slash = path.find('/', start);
        components.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassGameObject, ids, true);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* gameObject = dynamic_cast<Kovex::GameObject*>(FindInstanceIDInMap(ids[i]));
        if (gameObject != nullptr && gameObject->IsActive() && PathMatches(*gameObject, components, fromRoot))
            return gameObject;
    }
    return nullptr;
}

// The entries are taken out under the queue's lock and delivered outside
// it, rather than delivered with the lock held: a script that queues a
// message while one is delivered would otherwise wait on the lock for ever.
// What it queues then is delivered on the next frame.
void DeliverQueuedSendMessages(SendMessageQueue& queue)
{
    std::vector<SendMessageQueue::Entry> entries = queue.TakeEntries();
    for (const SendMessageQueue::Entry& entry : entries)
    {
        // Looked up afresh for each entry, since an earlier message's script may have renamed,
        // deactivated or moved objects.
        Kovex::GameObject* target = FindGameObjectForMessage(entry.path);
        if (target == nullptr)
        {
            ConsolePrint("SendMessage: object %s not found!\n", entry.path.c_str());
            continue;
        }
        bool received = false;
        // With no function installed, received stays false and the message is logged as having no
        // receiver.
        if (g_SendScriptMessage != nullptr)
            received = g_SendScriptMessage(*target, entry.method.c_str(), entry.argument);
        if (!received)
            ConsolePrint("SendMessage: object %s does not have receiver for function %s!\n", entry.path.c_str(),
                         entry.method.c_str());
    }
}

std::string Sha1Hex(const void* bytes, size_t length)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    // The span views the caller's bytes without copying them.
    return Crypto::hexString(Crypto::sha1(std::span<const uint8_t>(data, length)), Crypto::HexCase::lower);
}
