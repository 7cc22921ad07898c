// The managed legacy-network types over their internal calls. The public
// BitStream overloads pass the address of their argument; those without a
// maximum delta use 0.00001. A bool crosses as an int32 (1 or 0) and a
// player as its index.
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

#define PLAYER_KEY(name, args) "KovexEngine.NetworkPlayer::" name "(" args ")"
KOVEX_ICALL(kGetIPAddress, PLAYER_KEY("Internal_GetIPAddress", "System.Int32"), ZarvikString* (*)(int32_t));
KOVEX_ICALL(kGetPort, PLAYER_KEY("Internal_GetPort", "System.Int32"), int32_t (*)(int32_t));
KOVEX_ICALL(kGetExternalIP, PLAYER_KEY("Internal_GetExternalIP", ""), ZarvikString* (*)());
KOVEX_ICALL(kGetExternalPort, PLAYER_KEY("Internal_GetExternalPort", ""), int32_t (*)());
KOVEX_ICALL(kGetLocalIP, PLAYER_KEY("Internal_GetLocalIP", ""), ZarvikString* (*)());
KOVEX_ICALL(kGetLocalPort, PLAYER_KEY("Internal_GetLocalPort", ""), int32_t (*)());
KOVEX_ICALL(kGetPlayerIndex, PLAYER_KEY("Internal_GetPlayerIndex", ""), int32_t (*)());
KOVEX_ICALL(kGetGUID, PLAYER_KEY("Internal_GetGUID", "System.Int32"), ZarvikString* (*)(int32_t));
KOVEX_ICALL(kGetLocalGUID, PLAYER_KEY("Internal_GetLocalGUID", ""), ZarvikString* (*)());
#undef PLAYER_KEY

#define VIEW_ID_KEY(name, args) "KovexEngine.NetworkViewID::" name "(" args ")"
KOVEX_ICALL(kGetUnassigned, VIEW_ID_KEY("INTERNAL_get_unassigned", "KovexEngine.NetworkViewID&"),
            void (*)(NetworkViewID*));
KOVEX_ICALL(kIsMine, VIEW_ID_KEY("INTERNAL_CALL_Internal_IsMine", "KovexEngine.NetworkViewID&"),
            bool (*)(NetworkViewID*));
KOVEX_ICALL(kGetOwner,
            VIEW_ID_KEY("INTERNAL_CALL_Internal_GetOwner", "KovexEngine.NetworkViewID&,KovexEngine.NetworkPlayer&"),
            void (*)(NetworkViewID*, NetworkPlayer*));
KOVEX_ICALL(kViewIDGetString, VIEW_ID_KEY("INTERNAL_CALL_Internal_GetString", "KovexEngine.NetworkViewID&"),
            ZarvikString* (*)(NetworkViewID*));
KOVEX_ICALL(kCompare,
            VIEW_ID_KEY("INTERNAL_CALL_Internal_Compare", "KovexEngine.NetworkViewID&,KovexEngine.NetworkViewID&"),
            bool (*)(NetworkViewID*, NetworkViewID*));
#undef VIEW_ID_KEY

KOVEX_ICALL(kViewFind, "KovexEngine.NetworkView::INTERNAL_CALL_Find(KovexEngine.NetworkViewID&)",
            NetworkView* (*)(NetworkViewID*));
KOVEX_ICALL(kNullNetworkView, "KovexEngine.NetworkMessageInfo::NullNetworkView()", NetworkView* (*)());

#define STREAM_KEY(name, args) "KovexEngine.BitStream::" name "(" args ")"
KOVEX_ICALL(kSerializeb, STREAM_KEY("Serializeb", "System.Int32&"), void (*)(BitStream*, int32_t*));
KOVEX_ICALL(kSerializec, STREAM_KEY("Serializec", "System.Char&"), void (*)(BitStream*, char16_t*));
KOVEX_ICALL(kSerializes, STREAM_KEY("Serializes", "System.Int16&"), void (*)(BitStream*, int16_t*));
KOVEX_ICALL(kSerializei, STREAM_KEY("Serializei", "System.Int32&"), void (*)(BitStream*, int32_t*));
KOVEX_ICALL(kSerializef, STREAM_KEY("Serializef", "System.Single&,System.Single"), void (*)(BitStream*, float*, float));
KOVEX_ICALL(kSerializeq,
            STREAM_KEY("INTERNAL_CALL_Serializeq", "KovexEngine.BitStream,KovexEngine.Quaternion&,System.Single"),
            void (*)(BitStream*, Quaternion*, float));
KOVEX_ICALL(kSerializev,
            STREAM_KEY("INTERNAL_CALL_Serializev", "KovexEngine.BitStream,KovexEngine.Vector3&,System.Single"),
            void (*)(BitStream*, Vector3*, float));
KOVEX_ICALL(kSerializen, STREAM_KEY("INTERNAL_CALL_Serializen", "KovexEngine.BitStream,KovexEngine.NetworkViewID&"),
            void (*)(BitStream*, NetworkViewID*));
KOVEX_ICALL(kIsReading, STREAM_KEY("get_isReading", ""), bool (*)(BitStream*));
KOVEX_ICALL(kIsWriting, STREAM_KEY("get_isWriting", ""), bool (*)(BitStream*));
KOVEX_ICALL(kSerializeString, STREAM_KEY("Serialize", "System.String&"), void (*)(BitStream*, ZarvikString**));
#undef STREAM_KEY

// A script error without a context object, through Debug.LogError.
void LogScriptError(const char* message)
{
    Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message)), nullptr);
}

bool IsLocal(const NetworkPlayer* player)
{
    return player->m_Index == kGetPlayerIndex.Get()();
}

template <class T>
T* Unboxed(ZarvikObject* object)
{
    if (object == nullptr || ZarvikIsInstClass(object, T::zarvik_class) == nullptr)
        return nullptr;
    return static_cast<T*>(zarvik_object_unbox(object));
}

void ctor(ZarvikObject*, const ZarvikMethod*) {}
}

void NetworkPlayer_ctor(NetworkPlayer* self, ZarvikString*, int32_t, const ZarvikMethod*)
{
    LogScriptError(kNetworkPlayerCtorError);
    self->m_Index = 0;
}

ZarvikString* NetworkPlayer_get_ipAddress(NetworkPlayer* self, const ZarvikMethod*)
{
    return IsLocal(self) ? kGetLocalIP.Get()() : kGetIPAddress.Get()(self->m_Index);
}

int32_t NetworkPlayer_get_port(NetworkPlayer* self, const ZarvikMethod*)
{
    return IsLocal(self) ? kGetLocalPort.Get()() : kGetPort.Get()(self->m_Index);
}

ZarvikString* NetworkPlayer_get_guid(NetworkPlayer* self, const ZarvikMethod*)
{
    return IsLocal(self) ? kGetLocalGUID.Get()() : kGetGUID.Get()(self->m_Index);
}

ZarvikString* NetworkPlayer_get_externalIP(NetworkPlayer*, const ZarvikMethod*)
{
    return kGetExternalIP.Get()();
}

int32_t NetworkPlayer_get_externalPort(NetworkPlayer*, const ZarvikMethod*)
{
    return kGetExternalPort.Get()();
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

NetworkViewID NetworkViewID_get_unassigned(ZarvikObject*, const ZarvikMethod*)
{
    NetworkViewID value{};
    kGetUnassigned.Get()(&value);
    return value;
}

bool NetworkViewID_get_isMine(NetworkViewID* self, const ZarvikMethod*)
{
    return kIsMine.Get()(self);
}

NetworkPlayer NetworkViewID_get_owner(NetworkViewID* self, const ZarvikMethod*)
{
    NetworkPlayer owner{};
    kGetOwner.Get()(self, &owner);
    return owner;
}

ZarvikString* NetworkViewID_ToString(NetworkViewID* self, const ZarvikMethod*)
{
    return kViewIDGetString.Get()(self);
}

int32_t NetworkViewID_GetHashCode(NetworkViewID* self, const ZarvikMethod*)
{
    return self->m_LevelPrefix ^ self->m_ID ^ self->m_Type;
}

bool NetworkViewID_Equals(NetworkViewID* self, ZarvikObject* other, const ZarvikMethod*)
{
    NetworkViewID* viewID = Unboxed<NetworkViewID>(other);
    return viewID != nullptr && kCompare.Get()(self, viewID);
}

bool NetworkViewID_op_Equality(ZarvikObject*, NetworkViewID a, NetworkViewID b, const ZarvikMethod*)
{
    return kCompare.Get()(&a, &b);
}

bool NetworkViewID_op_Inequality(ZarvikObject*, NetworkViewID a, NetworkViewID b, const ZarvikMethod*)
{
    return !kCompare.Get()(&a, &b);
}

NetworkView* NetworkView_Find(ZarvikObject*, NetworkViewID viewID, const ZarvikMethod*)
{
    return kViewFind.Get()(&viewID);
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
    if (!kCompare.Get()(&self->m_ViewID, &unassigned))
        return kViewFind.Get()(&self->m_ViewID);
    LogScriptError(kNoNetworkViewError);
    return kNullNetworkView.Get()();
}

void BitStream_SerializeBool(BitStream* self, bool* value, const ZarvikMethod*)
{
    int32_t word = *value ? 1 : 0;
    kSerializeb.Get()(self, &word);
    *value = word != 0;
}

void BitStream_SerializeChar(BitStream* self, char16_t* value, const ZarvikMethod*)
{
    kSerializec.Get()(self, value);
}

void BitStream_SerializeShort(BitStream* self, int16_t* value, const ZarvikMethod*)
{
    kSerializes.Get()(self, value);
}

void BitStream_SerializeInt(BitStream* self, int32_t* value, const ZarvikMethod*)
{
    kSerializei.Get()(self, value);
}

void BitStream_SerializeFloat(BitStream* self, float* value, const ZarvikMethod*)
{
    kSerializef.Get()(self, value, kDefaultMaxDelta);
}

void BitStream_SerializeFloatDelta(BitStream* self, float* value, float maxDelta, const ZarvikMethod*)
{
    kSerializef.Get()(self, value, maxDelta);
}

void BitStream_SerializeQuaternion(BitStream* self, Quaternion* value, const ZarvikMethod*)
{
    kSerializeq.Get()(self, value, kDefaultMaxDelta);
}

void BitStream_SerializeQuaternionDelta(BitStream* self, Quaternion* value, float maxDelta, const ZarvikMethod*)
{
    kSerializeq.Get()(self, value, maxDelta);
}

void BitStream_SerializeVector3(BitStream* self, Vector3* value, const ZarvikMethod*)
{
    kSerializev.Get()(self, value, kDefaultMaxDelta);
}

void BitStream_SerializeVector3Delta(BitStream* self, Vector3* value, float maxDelta, const ZarvikMethod*)
{
    kSerializev.Get()(self, value, maxDelta);
}

void BitStream_SerializePlayer(BitStream* self, NetworkPlayer* value, const ZarvikMethod*)
{
    int32_t index = value->m_Index;
    kSerializei.Get()(self, &index);
    value->m_Index = index;
}

void BitStream_SerializeViewID(BitStream* self, NetworkViewID* value, const ZarvikMethod*)
{
    kSerializen.Get()(self, value);
}

void BitStream_SerializeString(BitStream* self, ZarvikString** value, const ZarvikMethod*)
{
    kSerializeString.Get()(self, value);
}

bool BitStream_get_isReading(BitStream* self, const ZarvikMethod*)
{
    return kIsReading.Get()(self);
}

bool BitStream_get_isWriting(BitStream* self, const ZarvikMethod*)
{
    return kIsWriting.Get()(self);
}

namespace
{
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
}

void RegisterNetworkTypes(ZarvikImage* image)
{
    zarvik::ClassDef<NetworkPlayer>(image, "KovexEngine", "NetworkPlayer")
        .field("m_Index", &NetworkPlayer::m_Index, kZarvikFieldPrivate)
        .method<&NetworkPlayer_ctor>(".ctor")
        .method<&NetworkPlayer_get_ipAddress>("get_ipAddress")
        .method<&NetworkPlayer_get_port>("get_port")
        .method<&NetworkPlayer_get_guid>("get_guid")
        .method<&NetworkPlayer_get_externalIP>("get_externalIP")
        .method<&NetworkPlayer_get_externalPort>("get_externalPort")
        .static_method<&NetworkPlayer_get_unassigned>("get_unassigned")
        .virtual_method<&NetworkPlayer_GetHashCode>("GetHashCode")
        .virtual_method<&NetworkPlayer_Equals>("Equals")
        .virtual_method<&NetworkPlayer_ToString>("ToString")
        .static_method<&NetworkPlayer_op_Equality>("op_Equality")
        .static_method<&NetworkPlayer_op_Inequality>("op_Inequality")
        .done();
    zarvik::ClassDef<NetworkViewID>(image, "KovexEngine", "NetworkViewID")
        .field("m_LevelPrefix", &NetworkViewID::m_LevelPrefix, kZarvikFieldPrivate)
        .field("m_ID", &NetworkViewID::m_ID, kZarvikFieldPrivate)
        .field("m_Type", &NetworkViewID::m_Type, kZarvikFieldPrivate)
        .static_method<&NetworkViewID_get_unassigned>("get_unassigned")
        .method<&NetworkViewID_get_isMine>("get_isMine")
        .method<&NetworkViewID_get_owner>("get_owner")
        .virtual_method<&NetworkViewID_ToString>("ToString")
        .virtual_method<&NetworkViewID_GetHashCode>("GetHashCode")
        .virtual_method<&NetworkViewID_Equals>("Equals")
        .static_method<&NetworkViewID_op_Equality>("op_Equality")
        .static_method<&NetworkViewID_op_Inequality>("op_Inequality")
        .done();
    zarvik::ClassDef<NetworkView>(image, "KovexEngine", "NetworkView", Behaviour::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&ctor>(".ctor")
        .static_method<&NetworkView_Find>("Find")
        .done();
    zarvik::ClassDef<NetworkMessageInfo>(image, "KovexEngine", "NetworkMessageInfo")
        .field("m_TimeStamp", &NetworkMessageInfo::m_TimeStamp, kZarvikFieldPrivate)
        .field("m_Sender", &NetworkMessageInfo::m_Sender, kZarvikFieldPrivate)
        .field("m_ViewID", &NetworkMessageInfo::m_ViewID, kZarvikFieldPrivate)
        .method<&NetworkMessageInfo_get_timestamp>("get_timestamp")
        .method<&NetworkMessageInfo_get_sender>("get_sender")
        .method<&NetworkMessageInfo_get_networkView>("get_networkView")
        .done();
    zarvik::ClassDef<BitStream>(image, "KovexEngine", "BitStream")
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &BitStream::m_Ptr, kZarvikFieldPrivate)
        .method<&ctor>(".ctor")
        .method<&BitStream_SerializeBool>("Serialize")
        .method<&BitStream_SerializeChar>("Serialize")
        .method<&BitStream_SerializeShort>("Serialize")
        .method<&BitStream_SerializeInt>("Serialize")
        .method<&BitStream_SerializeFloat>("Serialize")
        .method<&BitStream_SerializeFloatDelta>("Serialize")
        .method<&BitStream_SerializeQuaternion>("Serialize")
        .method<&BitStream_SerializeQuaternionDelta>("Serialize")
        .method<&BitStream_SerializeVector3>("Serialize")
        .method<&BitStream_SerializeVector3Delta>("Serialize")
        .method<&BitStream_SerializePlayer>("Serialize")
        .method<&BitStream_SerializeViewID>("Serialize")
        .method<&BitStream_SerializeString>("Serialize")
        .method<&BitStream_get_isReading>("get_isReading")
        .method<&BitStream_get_isWriting>("get_isWriting")
        .done();
    zarvik::ClassDef<HostData>(image, "KovexEngine", "HostData")
        .field("m_UseNat", &HostData::m_UseNat, kZarvikFieldPrivate)
        .field("m_GameType", &HostData::m_GameType, kZarvikFieldPrivate)
        .field("m_GameName", &HostData::m_GameName, kZarvikFieldPrivate)
        .field("m_ConnectedPlayers", &HostData::m_ConnectedPlayers, kZarvikFieldPrivate)
        .field("m_PlayerLimit", &HostData::m_PlayerLimit, kZarvikFieldPrivate)
        .typed_field("m_IP", &HostData::m_IP, &zarvik_array_class_get(zarvik::corlib().string, 1)->byval_arg,
                     kZarvikFieldPrivate)
        .field("m_Port", &HostData::m_Port, kZarvikFieldPrivate)
        .field("m_PasswordProtected", &HostData::m_PasswordProtected, kZarvikFieldPrivate)
        .field("m_Comment", &HostData::m_Comment, kZarvikFieldPrivate)
        .field("m_GUID", &HostData::m_GUID, kZarvikFieldPrivate)
        .method<&ctor>(".ctor")
        .method<&HostData_get_useNat>("get_useNat")
        .method<&HostData_set_useNat>("set_useNat")
        .method<&HostData_get_gameType>("get_gameType")
        .method<&HostData_set_gameType>("set_gameType")
        .method<&HostData_get_gameName>("get_gameName")
        .method<&HostData_set_gameName>("set_gameName")
        .method<&HostData_get_connectedPlayers>("get_connectedPlayers")
        .method<&HostData_set_connectedPlayers>("set_connectedPlayers")
        .method<&HostData_get_playerLimit>("get_playerLimit")
        .method<&HostData_set_playerLimit>("set_playerLimit")
        .method<&HostData_get_ip>("get_ip")
        .method<&HostData_set_ip>("set_ip")
        .method<&HostData_get_port>("get_port")
        .method<&HostData_set_port>("set_port")
        .method<&HostData_get_passwordProtected>("get_passwordProtected")
        .method<&HostData_set_passwordProtected>("set_passwordProtected")
        .method<&HostData_get_comment>("get_comment")
        .method<&HostData_set_comment>("set_comment")
        .method<&HostData_get_guid>("get_guid")
        .method<&HostData_set_guid>("set_guid")
        .done();
}
}
