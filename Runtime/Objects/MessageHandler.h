// The message registry: IDs for the named messages, per-class handler
// tables (inherited down the class hierarchy) and a class x message bit
// matrix, so that sending a message costs one bit test per component.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/MessageIdentifier.h"

class Object;

typedef void (*MessageCallback)(Object* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageCallback)(Object* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    void AddCallback(int messageID, MessageCallback callback, int parameterType);
    void SetGeneralCallbacks(MessageCallback general, CanHandleMessageCallback canHandle);
    void AddBaseMessages(const MessageForwarder& base);
    bool HasCallback(const MessageIdentifier& message) const;
    bool CanHandle(Object* receiver, const MessageIdentifier& message) const;
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;
    MessageCallback GetCallback(int messageID) const;
    int GetParameterType(int messageID) const;

private:
    std::vector<MessageCallback> m_Callbacks;
    std::vector<int> m_ParameterTypes;
    MessageCallback m_GeneralCallback = nullptr;
    CanHandleMessageCallback m_CanHandleCallback = nullptr;
};

class MessageHandler
{
public:
    void InitializeMessageIdentifiers();
    void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback callback,
                                 int parameterType);
    void RegisterAllMessagesCallback(int classID, MessageCallback general, CanHandleMessageCallback canHandle);
    void Initialize(std::vector<MessageForwarder>& table);

    bool HasMessageCallback(int classID, int messageID) const
    {
        if (messageID < 0 || classID < 0 || classID >= m_ClassCount || messageID >= m_MessageCount)
            return false;
        const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(m_ClassCount) * messageID;
        return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1u;
    }
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const;
    bool CanHandleNotificationMessage(Object* receiver, int classID, int messageID) const;

    const char* GetMessageName(int messageID) const;
    int GetMessageParameterType(int messageID) const;
    MessageIdentifier GetMessageIdentifier(int messageID) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // -1 for a name without an ID.
    int MessageNameToID(const std::string& name) const;

    std::vector<MessageForwarder>& GetRegistrationTable() { return m_Registration; }

private:
    std::vector<uint32_t> m_SupportedMessages;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageForwarder> m_Forwarders;
    std::vector<MessageIdentifier> m_Messages;
    std::map<std::string, int> m_NameToID;
    std::vector<MessageForwarder> m_Registration;
    int m_HighestComponentClassID = -2;
};

// The registered-message list, in declaration order.
const std::vector<MessageIdentifier*>& GetRegisteredMessages();
MessageHandler& GetMessageHandler();
void CreateMessageHandler();
void BuildMessageHandler();
void DestroyMessageHandler();

void SendMessageToObject(Object& target, const MessageIdentifier& message, MessageData& data);
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data);
