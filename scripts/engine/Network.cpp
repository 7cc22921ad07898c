// The hand-written members of the managed legacy-network types; their
// tables list the rest. The BitStream overloads without a maximum delta use
// 0.00001. A bool crosses as an int32 (1 or 0) and a player as its index.
#include "scripts/engine/Network.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
namespace
{
constexpr float kDefaultMaxDelta = 0.00001f;

// A script error without a context object, through Debug.LogError.
void LogScriptError(const char* message)
{
    Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message)), nullptr);
}

bool IsLocal(const NetworkPlayer* player)
{
    return player->m_Index == NetworkPlayer_Internal_GetPlayerIndex();
}

template <class T>
T* Unboxed(ZarvikObject* object)
{
    if (object == nullptr || ZarvikIsInstClass(object, T::zarvik_class) == nullptr)
        return nullptr;
    return static_cast<T*>(zarvik_object_unbox(object));
}
}

#include "scripts/engine/BitStream.bindings.inc"
#include "scripts/engine/HostData.bindings.inc"
#include "scripts/engine/NetworkMessageInfo.bindings.inc"
#include "scripts/engine/NetworkPlayer.bindings.inc"
#include "scripts/engine/NetworkView.bindings.inc"
#include "scripts/engine/NetworkViewID.bindings.inc"

void NetworkPlayer_ctor(NetworkPlayer* self, ZarvikString*, int32_t, const ZarvikMethod*)
{
    LogScriptError(kNetworkPlayerCtorError);
    self->m_Index = 0;
}

ZarvikString* NetworkPlayer_get_ipAddress(NetworkPlayer* self, const ZarvikMethod*)
{
    return IsLocal(self) ? NetworkPlayer_Internal_GetLocalIP() : NetworkPlayer_Internal_GetIPAddress(self->m_Index);
}

int32_t NetworkPlayer_get_port(NetworkPlayer* self, const ZarvikMethod*)
{
    return IsLocal(self) ? NetworkPlayer_Internal_GetLocalPort() : NetworkPlayer_Internal_GetPort(self->m_Index);
}

ZarvikString* NetworkPlayer_get_guid(NetworkPlayer* self, const ZarvikMethod*)
{
    return IsLocal(self) ? NetworkPlayer_Internal_GetLocalGUID() : NetworkPlayer_Internal_GetGUID(self->m_Index);
}

NetworkPlayer NetworkPlayer_get_unassigned(ZarvikObject*, const ZarvikMethod*)
{
    return NetworkPlayer{-1};
}

int32_t NetworkPlayer_GetHashCode(NetworkPlayer* self, const ZarvikMethod*)
{
    return self->m_Index;
}

bool NetworkPlayer_Equals(NetworkPlayer* self, ZarvikObject* other, const ZarvikMethod*)
{
    const NetworkPlayer* player = Unboxed<NetworkPlayer>(other);
    return player != nullptr && player->m_Index == self->m_Index;
}

ZarvikString* NetworkPlayer_ToString(NetworkPlayer* self, const ZarvikMethod*)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", self->m_Index);
    return zarvik_string_new(text);
}

bool NetworkPlayer_op_Equality(ZarvikObject*, NetworkPlayer a, NetworkPlayer b, const ZarvikMethod*)
{
    return a.m_Index == b.m_Index;
}

bool NetworkPlayer_op_Inequality(ZarvikObject*, NetworkPlayer a, NetworkPlayer b, const ZarvikMethod*)
{
    return a.m_Index != b.m_Index;
}

int32_t NetworkViewID_GetHashCode(NetworkViewID* self, const ZarvikMethod*)
{
    return self->m_LevelPrefix ^ self->m_ID ^ self->m_Type;
}

bool NetworkViewID_Equals(NetworkViewID* self, ZarvikObject* other, const ZarvikMethod*)
{
    NetworkViewID* viewID = Unboxed<NetworkViewID>(other);
    return viewID != nullptr && NetworkViewID_Internal_Compare(self, viewID);
}

bool NetworkViewID_op_Inequality(ZarvikObject*, NetworkViewID a, NetworkViewID b, const ZarvikMethod*)
{
    return !NetworkViewID_Internal_Compare(&a, &b);
}

double NetworkMessageInfo_get_timestamp(NetworkMessageInfo* self, const ZarvikMethod*)
{
    return self->m_TimeStamp;
}

NetworkPlayer NetworkMessageInfo_get_sender(NetworkMessageInfo* self, const ZarvikMethod*)
{
    return self->m_Sender;
}

NetworkView* NetworkMessageInfo_get_networkView(NetworkMessageInfo* self, const ZarvikMethod*)
{
    NetworkViewID unassigned = NetworkViewID_get_unassigned(nullptr, nullptr);
    if (!NetworkViewID_Internal_Compare(&self->m_ViewID, &unassigned))
        return NetworkView_Find(nullptr, self->m_ViewID, nullptr);
    LogScriptError(kNoNetworkViewError);
    return NetworkMessageInfo_NullNetworkView();
}

void BitStream_SerializeBool(BitStream* self, bool* value, const ZarvikMethod*)
{
    int32_t word = *value ? 1 : 0;
    BitStream_Serializeb(self, &word);
    *value = word != 0;
}

void BitStream_SerializePlayer(BitStream* self, NetworkPlayer* value, const ZarvikMethod*)
{
    int32_t index = value->m_Index;
    BitStream_SerializeInt(self, &index, nullptr);
    value->m_Index = index;
}

#define HOST_PROPERTY(type, field, name)                                                                               \
    type HostData_get_##name(HostData* self, const ZarvikMethod*)                                                      \
    {                                                                                                                  \
        return zarvik::NullCheck(self)->field;                                                                         \
    }                                                                                                                  \
    void HostData_set_##name(HostData* self, type value, const ZarvikMethod*)                                          \
    {                                                                                                                  \
        zarvik::NullCheck(self)->field = value;                                                                        \
    }
HOST_PROPERTY(bool, m_UseNat, useNat)
HOST_PROPERTY(ZarvikString*, m_GameType, gameType)
HOST_PROPERTY(ZarvikString*, m_GameName, gameName)
HOST_PROPERTY(int32_t, m_ConnectedPlayers, connectedPlayers)
HOST_PROPERTY(int32_t, m_PlayerLimit, playerLimit)
HOST_PROPERTY(ZarvikArray*, m_IP, ip)
HOST_PROPERTY(int32_t, m_Port, port)
HOST_PROPERTY(bool, m_PasswordProtected, passwordProtected)
HOST_PROPERTY(ZarvikString*, m_Comment, comment)
HOST_PROPERTY(ZarvikString*, m_GUID, guid)
#undef HOST_PROPERTY

void RegisterNetworkTypes(ZarvikImage* image)
{
    RegisterNetworkPlayer(image);
    RegisterNetworkViewID(image);
    DeclareNetworkViewClass(image);
    RegisterNetworkViewMethods();
    RegisterNetworkMessageInfo(image);
    DeclareBitStreamClass(image);
    RegisterBitStreamMethods();
    DeclareHostDataClass(image);
    RegisterHostDataMethods();
}
}
