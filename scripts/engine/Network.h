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

void NetworkPlayer_ctor(NetworkPlayer* self, ZarvikString* ip, int32_t port, const ZarvikMethod*);
ZarvikString* NetworkPlayer_get_ipAddress(NetworkPlayer* self, const ZarvikMethod*);
int32_t NetworkPlayer_get_port(NetworkPlayer* self, const ZarvikMethod*);
ZarvikString* NetworkPlayer_get_guid(NetworkPlayer* self, const ZarvikMethod*);
ZarvikString* NetworkPlayer_get_externalIP(NetworkPlayer* self, const ZarvikMethod*);
int32_t NetworkPlayer_get_externalPort(NetworkPlayer* self, const ZarvikMethod*);
NetworkPlayer NetworkPlayer_get_unassigned(ZarvikObject*, const ZarvikMethod*);
int32_t NetworkPlayer_GetHashCode(NetworkPlayer* self, const ZarvikMethod*);
bool NetworkPlayer_Equals(NetworkPlayer* self, ZarvikObject* other, const ZarvikMethod*);
ZarvikString* NetworkPlayer_ToString(NetworkPlayer* self, const ZarvikMethod*);
bool NetworkPlayer_op_Equality(ZarvikObject*, NetworkPlayer a, NetworkPlayer b, const ZarvikMethod*);
bool NetworkPlayer_op_Inequality(ZarvikObject*, NetworkPlayer a, NetworkPlayer b, const ZarvikMethod*);

NetworkViewID NetworkViewID_get_unassigned(ZarvikObject*, const ZarvikMethod*);
bool NetworkViewID_get_isMine(NetworkViewID* self, const ZarvikMethod*);
NetworkPlayer NetworkViewID_get_owner(NetworkViewID* self, const ZarvikMethod*);
ZarvikString* NetworkViewID_ToString(NetworkViewID* self, const ZarvikMethod*);
int32_t NetworkViewID_GetHashCode(NetworkViewID* self, const ZarvikMethod*);
bool NetworkViewID_Equals(NetworkViewID* self, ZarvikObject* other, const ZarvikMethod*);
bool NetworkViewID_op_Equality(ZarvikObject*, NetworkViewID a, NetworkViewID b, const ZarvikMethod*);
bool NetworkViewID_op_Inequality(ZarvikObject*, NetworkViewID a, NetworkViewID b, const ZarvikMethod*);

NetworkView* NetworkView_Find(ZarvikObject*, NetworkViewID viewID, const ZarvikMethod*);

double NetworkMessageInfo_get_timestamp(NetworkMessageInfo* self, const ZarvikMethod*);
NetworkPlayer NetworkMessageInfo_get_sender(NetworkMessageInfo* self, const ZarvikMethod*);
NetworkView* NetworkMessageInfo_get_networkView(NetworkMessageInfo* self, const ZarvikMethod*);

void BitStream_SerializeBool(BitStream* self, bool* value, const ZarvikMethod*);
void BitStream_SerializeChar(BitStream* self, char16_t* value, const ZarvikMethod*);
void BitStream_SerializeShort(BitStream* self, int16_t* value, const ZarvikMethod*);
void BitStream_SerializeInt(BitStream* self, int32_t* value, const ZarvikMethod*);
void BitStream_SerializeFloat(BitStream* self, float* value, const ZarvikMethod*);
void BitStream_SerializeFloatDelta(BitStream* self, float* value, float maxDelta, const ZarvikMethod*);
void BitStream_SerializeQuaternion(BitStream* self, Quaternion* value, const ZarvikMethod*);
void BitStream_SerializeQuaternionDelta(BitStream* self, Quaternion* value, float maxDelta, const ZarvikMethod*);
void BitStream_SerializeVector3(BitStream* self, Vector3* value, const ZarvikMethod*);
void BitStream_SerializeVector3Delta(BitStream* self, Vector3* value, float maxDelta, const ZarvikMethod*);
void BitStream_SerializePlayer(BitStream* self, NetworkPlayer* value, const ZarvikMethod*);
void BitStream_SerializeViewID(BitStream* self, NetworkViewID* value, const ZarvikMethod*);
void BitStream_SerializeString(BitStream* self, ZarvikString** value, const ZarvikMethod*);
bool BitStream_get_isReading(BitStream* self, const ZarvikMethod*);
bool BitStream_get_isWriting(BitStream* self, const ZarvikMethod*);

void RegisterNetworkTypes(ZarvikImage* image);
}
