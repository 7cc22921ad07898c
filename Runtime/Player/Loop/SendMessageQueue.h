// Script messages addressed to game objects by name: any thread queues one,
// the player loop delivers the queue once per frame to the scripts of the
// first active game object whose path matches. Also the SHA-1 text the
// download cache names its files with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"

struct ZarvikObject;
namespace Kovex
{
class GameObject;
}

// A message's argument: 2 integer, 3 float, 4 UTF-8 string, 5 array of
// values; any other type is no argument.
struct QueuedMessageValue
{
    enum : int32_t
    {
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int32_t type = 0;
    int32_t integer = 0;
    float real = 0.0f;
    std::string string;
    std::vector<QueuedMessageValue> array;
};

class SendMessageQueue
{
public:
    struct Entry
    {
        std::string path;
        std::string method;
        QueuedMessageValue argument;
    };

    void Enqueue(std::string path, std::string method, QueuedMessageValue argument);
    size_t GetCount();

    // The queue is moved out under the lock and delivered without it, so a
    // script may queue further messages while it receives one; they are
    // delivered by the next call.
    std::vector<Entry> TakeEntries();

private:
    Mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

// Created on first use.
SendMessageQueue& GetSendMessageQueue();
void DeliverQueuedSendMessages(SendMessageQueue& queue);

// The first active game object matching the path: "/A/B" must start at a
// root object named A, "A/B" may start anywhere; an empty path finds none.
Kovex::GameObject* FindGameObjectForMessage(const std::string& path);

// The managed form of an argument; values nested deeper than 10 levels
// (the argument itself is level 1) become null. In its own library
// (kovex_player_message_values), on the managed runtime.
ZarvikObject* QueuedMessageValueToManaged(const QueuedMessageValue& value, int depth = 1);

// Converts the argument (QueuedMessageValueToManaged) and sends the message
// by method name to a game object's script behaviours, answering whether any
// of them has the method. The scripting bridge installs it; without it no
// object has a receiver.
typedef bool (*SendScriptMessageFunction)(Kovex::GameObject& target, const char* method,
                                          const QueuedMessageValue& argument);
void SetSendScriptMessageFunction(SendScriptMessageFunction function);

// 40 lower-case hexadecimal digits of the SHA-1 digest of the bytes.
std::string Sha1Hex(const void* bytes, size_t length);
