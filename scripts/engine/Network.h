// The managed side of the legacy network layer: the value types
// NetworkPlayer, NetworkViewID and NetworkMessageInfo, the BitStream that
// "OnSerializeNetworkView" packs and unpacks state with, NetworkView's
// lookup by view ID and the master server's host record. Everything reaches
// the network manager through internal calls; the native bodies live with
// the network layer.
#pragma once

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
// A player index; -1 is no player, -2 the server as a client sees it.
struct NetworkPlayer
{
    int32_t m_Index;
    static inline ZarvikClass* zarvik_class;
};

// The 12 bytes of the native view ID, passed to native code by address.
struct NetworkViewID
{
    int32_t m_LevelPrefix;
    int32_t m_ID;
    int32_t m_Type;
    static inline ZarvikClass* zarvik_class;
};

struct NetworkMessageInfo
{
    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;
    static inline ZarvikClass* zarvik_class;
};

// The native state packer while a script serialization runs, else null.
struct BitStream : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct NetworkView : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct HostData : ZarvikObject
{
    bool m_UseNat;
    ZarvikString* m_GameType;
    ZarvikString* m_GameName;
    int32_t m_ConnectedPlayers;
    int32_t m_PlayerLimit;
    ZarvikArray* m_IP;
    int32_t m_Port;
    bool m_PasswordProtected;
    ZarvikString* m_Comment;
    ZarvikString* m_GUID;
    static inline ZarvikClass* zarvik_class;
};

// The fixed texts the managed members log as errors.
inline constexpr const char* kNetworkPlayerCtorError =
    "NetworkPlayer(string ip, int port) cannot be used; network players are made by the network manager";
inline constexpr const char* kNoNetworkViewError = "No NetworkView is assigned to this NetworkMessageInfo object. Note "
                                                   "that this is expected in OnNetworkInstantiate().";

void RegisterNetworkTypes(ZarvikImage* image);
}

// The members of the network types (their .bindings tables).
#include "scripts/engine/BitStream.bindings.h"
#include "scripts/engine/HostData.bindings.h"
#include "scripts/engine/NetworkMessageInfo.bindings.h"
#include "scripts/engine/NetworkPlayer.bindings.h"
#include "scripts/engine/NetworkView.bindings.h"
#include "scripts/engine/NetworkViewID.bindings.h"
