// The identity of a network view on every peer: a level prefix, an ID and a
// type (1: stored with the scene, 0: allocated at run time from a batch).
// The all-zero value is unassigned. On the wire it takes the first compact
// form that fits (16 or 32 bits); as text it reads "SceneID: n Level
// Prefix: p" or "AllocatedID: n".
#pragma once

#include <cstdint>
#include <string>

namespace netkit
{
class BitStream;
}

struct NetworkViewID
{
    enum Type : uint32_t
    {
        kAllocatedID = 0,
        kSceneID = 1,
    };

    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocatedID;

    static NetworkViewID GetUnassigned() { return NetworkViewID(); }
    static NetworkViewID SceneID(uint32_t id)
    {
        NetworkViewID value;
        value.m_ID = id;
        value.m_Type = kSceneID;
        return value;
    }
    static NetworkViewID AllocatedID(uint32_t id)
    {
        NetworkViewID value;
        value.m_ID = id;
        return value;
    }

    bool IsSceneID() const { return m_Type == kSceneID; }
    bool IsUnassigned() const { return m_LevelPrefix == 0 && m_ID == 0 && m_Type == 0; }
    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    std::string ToString() const;

    // Writes the compact form; false (nothing written) when the ID fits none.
    bool Write(netkit::BitStream& stream) const;
    // Reads the compact form; false (the ID cleared) when the stream ends.
    bool Read(netkit::BitStream& stream);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
    static const char* GetTypeString() { return "NetworkViewID"; }
};
static_assert(sizeof(NetworkViewID) == 12);
