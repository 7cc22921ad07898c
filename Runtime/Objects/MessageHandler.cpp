#include "Runtime/Objects/MessageHandler.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
std::vector<MessageIdentifier*>* g_RegisteredMessages;
MessageHandler* g_MessageHandler;

struct NameLess
{
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};

void BuildRegisteredList(void*)
{
    if (g_RegisteredMessages != nullptr)
        return;
    g_RegisteredMessages = new std::vector<MessageIdentifier*>();
    MessageIdentifier* const* table = GetMessageIdentifierTable();
    g_RegisteredMessages->assign(table, table + kRegisteredMessageCount);
}

void FreeRegisteredList(void*)
{
    delete g_RegisteredMessages;
    g_RegisteredMessages = nullptr;
}

InitCleanupRegistration g_RegisteredListRegistration(BuildRegisteredList, FreeRegisteredList);

void ReportMessageError(const std::string& text)
{
    ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, kLogError, 0);
}
}

void MessageData::SetData(float value)
{
    type = kMessageDataFloat;
    data = 0;
    std::memcpy(&data, &value, sizeof(value));
}

float MessageData::GetFloat() const
{
    float value;
    std::memcpy(&value, &data, sizeof(value));
    return value;
}

const std::vector<MessageIdentifier*>& GetRegisteredMessages()
{
    BuildRegisteredList(nullptr);
    return *g_RegisteredMessages;
}

// ---------------------------------------------------------------------------
// MessageForwarder

void MessageForwarder::AddCallback(int messageID, MessageCallback callback, int parameterType)
{
    if (messageID < 0)
        return;
    if (m_Callbacks.size() < static_cast<size_t>(messageID) + 1)
    {
        m_Callbacks.resize(messageID + 1, nullptr);
        m_ParameterTypes.resize(messageID + 1, 0);
    }
    m_Callbacks[messageID] = callback;
    m_ParameterTypes[messageID] = parameterType;
}

void MessageForwarder::SetGeneralCallbacks(MessageCallback general, CanHandleMessageCallback canHandle)
{
    m_GeneralCallback = general;
    m_CanHandleCallback = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    if (m_Callbacks.size() < base.m_Callbacks.size())
    {
        m_Callbacks.resize(base.m_Callbacks.size(), nullptr);
        m_ParameterTypes.resize(base.m_Callbacks.size(), 0);
    }
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
        if (m_Callbacks[i] == nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    if (m_GeneralCallback == nullptr)
    {
        m_GeneralCallback = base.m_GeneralCallback;
        m_CanHandleCallback = base.m_CanHandleCallback;
    }
}

MessageCallback MessageForwarder::GetCallback(int messageID) const
{
    return messageID >= 0 && static_cast<size_t>(messageID) < m_Callbacks.size() ? m_Callbacks[messageID] : nullptr;
}

int MessageForwarder::GetParameterType(int messageID) const
{
    return messageID >= 0 && static_cast<size_t>(messageID) < m_ParameterTypes.size() ? m_ParameterTypes[messageID] : 0;
}

bool MessageForwarder::HasCallback(const MessageIdentifier& message) const
{
    if (GetCallback(message.messageID) != nullptr)
        return true;
    return m_GeneralCallback != nullptr && (message.options & kMessageToScripts) != 0;
}

bool MessageForwarder::CanHandle(Object* receiver, const MessageIdentifier& message) const
{
    if (GetCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralCallback == nullptr || (message.options & kMessageToScripts) == 0)
        return false;
    if (m_CanHandleCallback == nullptr)
        return true;
    MessageData empty;
    return m_CanHandleCallback(receiver, message.messageID, empty);
}

void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    if (MessageCallback callback = GetCallback(messageID))
        callback(receiver, messageID, data);
    else if (m_GeneralCallback != nullptr)
        m_GeneralCallback(receiver, messageID, data);
}

// ---------------------------------------------------------------------------
// MessageHandler

void MessageHandler::InitializeMessageIdentifiers()
{
    std::map<std::string, MessageIdentifier*, NameLess> byName;
    const std::vector<MessageIdentifier*>& registered = GetRegisteredMessages();
    for (MessageIdentifier* message : registered)
    {
        if (message->options & kMessageOutsideTable)
            continue;
        auto inserted = byName.insert({message->messageName, message});
        if (inserted.second)
            continue;
        const MessageIdentifier& first = *inserted.first->second;
        const bool sameScriptType =
            (first.scriptParameterTypeName == nullptr) == (message->scriptParameterTypeName == nullptr) &&
            (first.scriptParameterTypeName == nullptr ||
             std::strcmp(first.scriptParameterTypeName, message->scriptParameterTypeName) == 0);
        const std::string conflict = std::string("There are conflicting definitions of the message: ") +
                                     message->messageName +
                                     ". The parameter of one message has to be the same across all definitions of "
                                     "that message.";
        if (first.parameterType != message->parameterType)
            ReportMessageError(conflict);
        if (!sameScriptType)
            ReportMessageError(conflict);
        if (first.options != message->options)
            ReportMessageError(std::string("There are conflicting options of the message: ") + message->messageName);
    }

    m_Messages.clear();
    m_NameToID.clear();
    int id = 0;
    for (auto& entry : byName)
    {
        MessageIdentifier copy = *entry.second;
        copy.messageID = id;
        m_Messages.push_back(copy);
        m_NameToID[entry.first] = id;
        ++id;
    }
    for (MessageIdentifier* message : registered)
    {
        auto found = m_NameToID.find(message->messageName);
        if ((message->options & kMessageOutsideTable) == 0 && found != m_NameToID.end())
            message->messageID = found->second;
    }
}

void MessageHandler::RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback callback,
                                             int parameterType)
{
    if (classID < 0 || message.messageID < 0)
        return;
    if (m_HighestComponentClassID == -2)
        m_HighestComponentClassID = GetHighestDerivedClassID(kClassComponent);
    const size_t size = static_cast<size_t>(std::max(classID, m_HighestComponentClassID)) + 1;
    if (m_Registration.size() < size)
        m_Registration.resize(size);
    m_Registration[classID].AddCallback(message.messageID, callback, parameterType);
}

void MessageHandler::RegisterAllMessagesCallback(int classID, MessageCallback general,
                                                 CanHandleMessageCallback canHandle)
{
    if (classID < 0)
        return;
    if (m_HighestComponentClassID == -2)
        m_HighestComponentClassID = GetHighestDerivedClassID(kClassComponent);
    const size_t size = static_cast<size_t>(std::max(classID, m_HighestComponentClassID)) + 1;
    if (m_Registration.size() < size)
        m_Registration.resize(size);
    m_Registration[classID].SetGeneralCallbacks(general, canHandle);
}

void MessageHandler::Initialize(std::vector<MessageForwarder>& table)
{
    m_Forwarders = table;
    m_MessageCount = static_cast<int>(m_NameToID.size());
    m_ClassCount = static_cast<int>(m_Forwarders.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * m_MessageCount;
    m_SupportedMessages.assign((bits + 31) / 32, 0);
    for (int i = 0; i < m_ClassCount; ++i)
    {
        for (int j = 0; j < m_MessageCount; ++j)
        {
            bool supported = m_Forwarders[i].HasCallback(m_Messages[j]);
            const int registeredType = m_Forwarders[i].GetParameterType(j);
            if (supported && registeredType != 0 && registeredType != m_Messages[j].parameterType)
            {
                char message[4096];
                std::snprintf(message, sizeof(message),
                              "The message: %s in the class with classID: %d uses a parameter type that is different "
                              "from the message's parameter type: %d != %d.",
                              m_Messages[j].messageName, i, registeredType, m_Messages[j].parameterType);
                ReportMessageError(message);
                supported = false;
            }
            if (supported)
            {
                const size_t bit = static_cast<size_t>(i) + static_cast<size_t>(m_ClassCount) * j;
                m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

void MessageHandler::HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
{
    if (classID >= 0 && classID < m_ClassCount)
        m_Forwarders[classID].HandleMessage(receiver, messageID, data);
}

bool MessageHandler::CanHandleNotificationMessage(Object* receiver, int classID, int messageID) const
{
    if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
        return false;
    return m_Forwarders[classID].CanHandle(receiver, m_Messages[messageID]);
}

const char* MessageHandler::GetMessageName(int messageID) const
{
    return messageID >= 0 && messageID < m_MessageCount ? m_Messages[messageID].messageName : "";
}

int MessageHandler::GetMessageParameterType(int messageID) const
{
    return messageID >= 0 && messageID < m_MessageCount ? m_Messages[messageID].parameterType : 0;
}

MessageIdentifier MessageHandler::GetMessageIdentifier(int messageID) const
{
    if (messageID >= 0 && messageID < m_MessageCount)
        return m_Messages[messageID];
    return MessageIdentifier("", 0, 0, nullptr);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    auto found = m_NameToID.find(name);
    return found != m_NameToID.end() ? found->second : -1;
}

// ---------------------------------------------------------------------------
// The global handler

MessageHandler& GetMessageHandler()
{
    if (g_MessageHandler == nullptr)
        CreateMessageHandler();
    return *g_MessageHandler;
}

void CreateMessageHandler()
{
    if (g_MessageHandler != nullptr)
        return;
    g_MessageHandler = KOVEX_NEW(MessageHandler, MemLabel::Permanent)();
    g_MessageHandler->InitializeMessageIdentifiers();
}

void BuildMessageHandler()
{
    MessageHandler& handler = GetMessageHandler();
    std::vector<MessageForwarder>& table = handler.GetRegistrationTable();
    int highest = GetHighestDerivedClassID(kClassObject);
    if (table.size() < static_cast<size_t>(highest + 1))
        table.resize(highest + 1);
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
    {
        if (Object::ClassIDToRTTI(i) == nullptr)
            continue;
        for (int base = GetSuperClassID(i); base != 0; base = GetSuperClassID(base))
            if (base < static_cast<int>(table.size()))
                table[i].AddBaseMessages(table[base]);
    }
    handler.Initialize(table);
    table.clear();
}

void DestroyMessageHandler()
{
    KOVEX_DELETE(g_MessageHandler, MemLabel::Permanent);
    g_MessageHandler = nullptr;
}

// ---------------------------------------------------------------------------
// Send paths

namespace Kovex
{
void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (g_MessageHandler == nullptr)
        return;
    // Size and entries are read afresh each step: a handler may add or
    // remove components.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        const ComponentPair entry = m_Components[i];
        if (entry.component != nullptr && g_MessageHandler->HasMessageCallback(entry.classID, message.messageID))
            g_MessageHandler->HandleMessage(entry.component, entry.classID, message.messageID, data);
    }
}

void GameObject::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    if (g_MessageHandler == nullptr)
        return false;
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        const ComponentPair entry = m_Components[i];
        if (entry.component != nullptr && g_MessageHandler->HasMessageCallback(entry.classID, message.messageID) &&
            g_MessageHandler->CanHandleNotificationMessage(entry.component, entry.classID, message.messageID))
            return true;
    }
    return false;
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}
}

void SendMessageToObject(Object& target, const MessageIdentifier& message, MessageData& data)
{
    const int classID = target.GetClassIDBits();
    if (g_MessageHandler != nullptr && g_MessageHandler->HasMessageCallback(classID, message.messageID))
        g_MessageHandler->HandleMessage(&target, classID, message.messageID, data);
}

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassGameObject, ids, false);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Kovex::GameObject* gameObject = dynamic_cast<Kovex::GameObject*>(FindInstanceIDInMap(ids[i]));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}
