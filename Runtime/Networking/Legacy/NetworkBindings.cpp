/*
 * Connects managed networking classes to the native network manager, views and state packer. Calls
 * from scripts enter through small functions that find the manager or unwrap the packer held by a
 * managed BitStream. In the other direction, two hooks let native code run a script's state
 * serialization and its remote procedure calls, with arguments decoded from the network stream. A
 * static initializer enters the registrar, which installs the call table and the hooks. Managed
 * BitStream objects only borrow their packer, so the pointer must be cleared before the packer
 * goes away.
 */
#include "Runtime/Networking/Legacy/NetworkBindings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkUtility.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Objects/GameObject.h"
#include "platform/netkit/BitStream.h"
#include "platform/zarvik/Metadata.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// The managed BitStream: the packer in its one field.
struct ManagedBitStream : ZarvikObject
{
    // Borrowed, not owned. It is null once the call the stream was made for has ended. The field's
    // place must match the managed class, because the object is reached by a plain cast.
    NetworkStatePacker* m_Ptr;
};

// A null stream and a stream whose packer was already cleared are treated alike: both raise a null
// reference exception in the script. The dereference after it relies on the raise not returning.
NetworkStatePacker& PackerOf(ScriptingObjectPtr self)
{
    NetworkStatePacker* packer = self != nullptr ? static_cast<ManagedBitStream*>(self)->m_Ptr : nullptr;
    if (packer == nullptr)
        RaiseNullReferenceException("CHECK_PTR");
    return *packer;
}

// The length is passed explicitly, so the text need not end at its first zero character.
ScriptingStringPtr Text(const std::string& text)
{
    return scripting_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
}

// The managed view ID's three int32 fields are the native ID's.
static_assert(sizeof(NetworkViewID) == 12);

// Without a network manager the player queries return neutral values instead of raising: an empty
// address, port 0, index -1 and the GUID text "0".
ScriptingStringPtr NetworkPlayer_Internal_GetIPAddress(int32_t player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager ? manager->PlayerIPAddress(player) : std::string());
}

int32_t NetworkPlayer_Internal_GetPort(int32_t player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->PlayerPort(player) : 0;
}

ScriptingStringPtr NetworkPlayer_Internal_GetExternalIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager ? manager->ExternalIPAddress() : std::string());
}

int32_t NetworkPlayer_Internal_GetExternalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->ExternalPort() : 0;
}

// Asks for the machine's address directly, so it works without a network manager, unlike the
// external address.
ScriptingStringPtr NetworkPlayer_Internal_GetLocalIP()
{
    return Text(GetLocalIP());
}

int32_t NetworkPlayer_Internal_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->LocalPort() : 0;
}

int32_t NetworkPlayer_Internal_GetPlayerIndex()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->OwnPlayerIndex() : -1;
}

ScriptingStringPtr NetworkPlayer_Internal_GetGUID(int32_t player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager ? manager->PlayerGUIDText(player) : std::string("0"));
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalGUID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager ? manager->LocalGUIDText() : std::string("0"));
}

void NetworkViewID_INTERNAL_get_unassigned(NetworkViewID* value)
{
    *value = NetworkViewID::GetUnassigned();
}

// Without a manager no view ID counts as the caller's own.
bool NetworkViewID_Internal_IsMine(const NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->IsViewIDMine(*viewID);
}

void NetworkViewID_Internal_GetOwner(const NetworkViewID* viewID, int32_t* player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    *player = manager ? manager->OwnerOfViewID(*viewID) : -1;
}

ScriptingStringPtr NetworkViewID_Internal_GetString(const NetworkViewID* viewID)
{
    return Text(viewID->ToString());
}

bool NetworkViewID_Internal_Compare(const NetworkViewID* a, const NetworkViewID* b)
{
    return *a == *b;
}

// An unknown ID or a missing manager gives null; a view that is found gets its managed wrapper
// made if it has none yet.
ScriptingObjectPtr NetworkView_Find(const NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    NetworkView* view = manager ? manager->FindNetworkView(*viewID) : nullptr;
    return view ? GetOrCreateScriptingWrapper(view) : nullptr;
}

ScriptingObjectPtr NetworkMessageInfo_NullNetworkView()
{
    ClassIDToScriptingClassGlobal(NetworkView::kClassID);
    return nullptr;
}

// The Serialize functions serve both directions: the packer writes the value or overwrites it,
// depending on how it was made. Here the managed side passes a 32-bit integer, which comes back as
// 0 or 1, so a written 5 returns as 1.
void BitStream_Serializeb(ScriptingObjectPtr self, int32_t* value)
{
    NetworkStatePacker& packer = PackerOf(self);
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}

// The managed char is 16 bits; one byte of it travels.
void BitStream_Serializec(ScriptingObjectPtr self, uint16_t* value)
{
    NetworkStatePacker& packer = PackerOf(self);
    // The upper byte is lost, for the caller as well: writing 0x0141 sends 0x41 and leaves 0x41 in
    // the script's variable.
    uint8_t byte = static_cast<uint8_t>(*value);
    packer.Serialize(byte);
    *value = byte;
}

void BitStream_Serializes(ScriptingObjectPtr self, int16_t* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_Serializen(ScriptingObjectPtr self, NetworkViewID* value)
{
    PackerOf(self).Serialize(*value);
}

bool BitStream_get_isReading(ScriptingObjectPtr self)
{
    return PackerOf(self).IsReading();
}

bool BitStream_get_isWriting(ScriptingObjectPtr self)
{
    return PackerOf(self).IsWriting();
}

// Strings need separate branches, because reading has to create a new managed string while writing
// has to convert the existing one to UTF-8.
void BitStream_SerializeString(ScriptingObjectPtr self, ScriptingStringPtr* value)
{
    NetworkStatePacker& packer = PackerOf(self);
    if (packer.IsReading())
    {
        std::string text;
        packer.Serialize(text);
        *value = Text(text);
        return;
    }
    std::string text;
    // A null string is written as an empty one, so the receiver gets an empty string and can't
    // tell the two apart.
    if (*value != nullptr)
    {
        const EngineString utf8 = ScriptingStringToUTF8(*value);
        text.assign(utf8.c_str(), utf8.size());
    }
    packer.Serialize(text);
}

// The managed NetworkMessageInfo: the time stamp, the sender's index and the
// view ID, as the native record lays them out.
static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, sender) == 8 &&
              offsetof(NetworkMessageInfo, viewID) == 12);

// "OnSerializeNetworkView" of a script: a managed BitStream made without its
// constructor holds the packer for the call and lets go of it afterwards.
bool SerializeScriptState(MonoBehaviour& behaviour, NetworkStatePacker& packer, const NetworkMessageInfo& info)
{
    MonoScriptCache* cache = behaviour.GetScriptCache();
    ScriptingMethodPtr method = cache != nullptr ? cache->GetMethod(kSerializeNetView) : nullptr;
    ScriptingObjectPtr instance = behaviour.GetInstance();
    // False means that no script code ran, either because the class has no such method or because
    // the script has no instance.
    if (method == nullptr || instance == nullptr)
        return false;
    ScriptingObjectPtr stream = NewManagedBitStream(packer);
    if (stream == nullptr)
        return false;
    // The invocation is given an address to a struct, so it gets a local copy and the caller's
    // constant record stays untouched.
    NetworkMessageInfo managedInfo = info;
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    invocation.arguments.AddObject(stream);
    invocation.arguments.AddStruct(&managedInfo);
    invocation.AdjustArgumentCount();
    invocation.Invoke();
    // The script may have stored the stream object. With the pointer cleared, a later use raises
    // an exception in PackerOf instead of reaching a packer that no longer exists.
    ClearManagedBitStream(stream);
    return true;
}

// Script remote procedure calls: the method found by name on the script's
// class, its arguments read one per parameter from the call's stream.
enum class ArgumentKind
{
    kBool,
    kInt,
    kFloat,
    kString,
    kPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    kInfo,
    kUnsupported,
};

// Recognizes the supported struct types by comparing class pointers. The null test must come
// first: a lookup below that failed would leave a null pointer, which a null class would match.
ArgumentKind KindOfClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return ArgumentKind::kUnsupported;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // Looked up on the first call and kept for all later ones.
    static ScriptingClassPtr player = FindEngineScriptingClass("NetworkPlayer");
    static ScriptingClassPtr viewID = FindEngineScriptingClass("NetworkViewID");
    static ScriptingClassPtr info = FindEngineScriptingClass("NetworkMessageInfo");
    if (klass == player)
        return ArgumentKind::kPlayer;
    if (klass == viewID)
        return ArgumentKind::kViewID;
    if (klass == info)
        return ArgumentKind::kInfo;
    if (klass == core.vector3)
        return ArgumentKind::kVector3;
    if (klass == core.quaternion)
        return ArgumentKind::kQuaternion;
    return ArgumentKind::kUnsupported;
}

// Classifies a single parameter. Primitive types are told apart by type code and structs by class.
// A single byte is unsupported, though RawElementSize accepts arrays of bytes; arrays never get
// here, as ReadArguments handles them first.
ArgumentKind KindOfType(ScriptingTypePtr type)
{
    switch (scripting_type_get_type(type))
    {
    case kZarvikTypeBoolean:
        return ArgumentKind::kBool;
    case kZarvikTypeI4:
        return ArgumentKind::kInt;
    case kZarvikTypeR4:
        return ArgumentKind::kFloat;
    case kZarvikTypeString:
        return ArgumentKind::kString;
    case kZarvikTypeValueType:
        return KindOfClass(scripting_class_from_type(type));
    default:
        return ArgumentKind::kUnsupported;
    }
}

// The byte size of an array element that travels raw: bool, byte, int,
// float, player, view ID, Vector3 or Quaternion; 0 for any other.
int RawElementSize(ScriptingClassPtr element)
{
    if (element == nullptr)
        return 0;
    // Elements are copied from the stream as raw bytes, so only types without references qualify.
    // An array of strings gives 0 and makes the call fail.
    switch (scripting_type_get_type(scripting_class_get_type(element)))
    {
    case kZarvikTypeBoolean:
    case kZarvikTypeU1:
        return 1;
    case kZarvikTypeI4:
    case kZarvikTypeR4:
        return 4;
    default:
        break;
    }
    switch (KindOfClass(element))
    {
    case ArgumentKind::kPlayer:
        return 4;
    case ArgumentKind::kViewID:
        // These sizes must equal the native ones: 12 bytes for a view ID, as asserted above, three
        // floats for a vector and four for a quaternion.
        return 12;
    case ArgumentKind::kVector3:
        return 12;
    case ArgumentKind::kQuaternion:
        return 16;
    default:
        return 0;
    }
}

// Storage for the value arguments of one call.
struct alignas(8) ArgumentSlot
{
    // Large enough for the biggest struct argument, the 24-byte NetworkMessageInfo, and aligned
    // for its leading time stamp.
    uint8_t bytes[32];
};

// Decodes the arguments in parameter order, guided only by the method's declaration, and returns
// false at the first one that can't be read. The caller provides a slot for each possible
// parameter and keeps the slots alive until the method has run, because struct arguments are
// passed by address.
bool ReadArguments(ScriptingMethodPtr method, netkit::BitStream& stream, const NetworkMessageInfo& info,
                   ScriptingArgumentList& arguments, ArgumentSlot* slots)
{
    const int count = scripting_method_get_param_count(method);
    // The slot array of InvokeScriptRPC has exactly this many entries, so the check also bounds
    // the index below.
    if (count > kScriptingMaxArguments)
        return false;
    // Made for reading. It works on the same stream the array branch reads directly, so values and
    // arrays follow each other in one sequence.
    NetworkStatePacker packer(stream, true);
    for (int i = 0; i < count; ++i)
    {
        ScriptingTypePtr type = scripting_method_get_param(method, i);
        if (type == nullptr)
            return false;
        void* slot = slots[i].bytes;
        if (scripting_type_get_type(type) == kZarvikTypeSzArray)
        {
            ScriptingClassPtr element = scripting_type_get_class_or_element_class(type);
            const int size = RawElementSize(element);
            uint32_t length = 0;
            if (size == 0 || !stream.Read(length))
                return false;
            // The count is checked against what the stream still holds
            // before anything is allocated for it.
            if (uint64_t(length) * size > stream.GetNumberOfUnreadBits() / 8)
                return false;
            ScriptingArrayPtr array = scripting_array_new(element, size, length);
            if (array == nullptr)
                return false;
            // An empty array has no element 0 to point at, so nothing is read for it.
            if (length > 0 && !stream.ReadBytes(scripting_array_element_ptr(array, 0, size), size_t(length) * size))
                return false;
            arguments.AddArray(array);
            // Skips the packer check at the end of the loop, since this branch has checked its own
            // reads.
            continue;
        }
        switch (KindOfType(type))
        {
        case ArgumentKind::kBool:
        {
            bool value = false;
            packer.Serialize(value);
            arguments.AddBool(value);
            break;
        }
        case ArgumentKind::kInt:
        {
            int32_t value = 0;
            packer.Serialize(value);
            arguments.AddInt(value);
            break;
        }
        case ArgumentKind::kFloat:
        {
            float value = 0;
            packer.Serialize(value);
            arguments.AddFloat(value);
            break;
        }
        case ArgumentKind::kString:
        {
            std::string value;
            packer.Serialize(value);
            arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(Text(value)));
            break;
        }
        case ArgumentKind::kPlayer:
            // A player is just an index, so a 32-bit integer in the slot is the whole struct.
            packer.Serialize(*static_cast<int32_t*>(slot));
            arguments.AddStruct(slot);
            break;
        case ArgumentKind::kViewID:
            // The object is constructed in the slot first, because Serialize takes a reference to
            // a live one. The vector and quaternion cases do the same.
            packer.Serialize(*new (slot) NetworkViewID());
            arguments.AddStruct(slot);
            break;
        case ArgumentKind::kVector3:
            packer.Serialize(*new (slot) Vector3f());
            arguments.AddStruct(slot);
            break;
        case ArgumentKind::kQuaternion:
            packer.Serialize(*new (slot) Quaternionf());
            arguments.AddStruct(slot);
            break;
        // Filled from the receiver's own record and not from the stream. For a method taking an
        // int and a NetworkMessageInfo, only the int is read.
        case ArgumentKind::kInfo:
            *new (slot) NetworkMessageInfo() = info;
            arguments.AddStruct(slot);
            break;
        case ArgumentKind::kUnsupported:
            return false;
        }
        // Tested after every value, so a stream that ends early fails the call before the method
        // runs with leftover defaults.
        if (!packer.IsOK())
            return false;
    }
    return true;
}

// The object named in error messages: the network view on the same game object if there is one,
// otherwise the script itself.
int ContextOf(MonoBehaviour& behaviour)
{
    Kovex::GameObject* gameObject = behaviour.GetGameObjectPtr();
    Object* view = gameObject ? gameObject->QueryComponentExactClassID(NetworkView::kClassID) : nullptr;
    return view ? view->GetInstanceID() : behaviour.GetInstanceID();
}

// Finds the method, checks its attribute, decodes the arguments and runs it. The result separates
// a loaded script without such a method from a call that must stop, for lack of an instance or the
// attribute, and from one whose arguments or execution failed.
NetworkRPCInvokeResult InvokeScriptRPC(MonoBehaviour& behaviour, const char* name, netkit::BitStream& stream,
                                       const NetworkMessageInfo& info)
{
    ScriptingClassPtr klass = behaviour.GetScriptClass();
    ScriptingObjectPtr instance = behaviour.GetInstance();
    // Any number of parameters matches, as the stream is decoded by the declaration found. Static
    // methods are left out, since the call is made on the script's instance.
    ScriptingMethodPtr method =
        klass != nullptr ? scripting_class_find_method(klass, name, -1, kScriptingMethodInstanceOnly) : nullptr;
    if (method == nullptr || instance == nullptr)
    {
        // A loaded script without the method is not reported here; the caller learns it from the
        // result alone.
        if (instance != nullptr)
            return kRPCMethodNotFound;
        ReportDebugMessage(
            FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name).c_str(),
            0, "", 0, kLogError, ContextOf(behaviour));
        return kRPCStop;
    }
    // The name arrives with the call, so the attribute is what limits remote calls to methods
    // declared for them. If the attribute class itself is missing, every call is refused.
    ScriptingClassPtr rpc = GetCoreScriptingClasses().rpc;
    if (rpc == nullptr || !scripting_method_has_attribute(method, rpc))
    {
        ReportDebugMessage(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC "
                                        "attribute. You need to add the RPC attribute in front of the function "
                                        "declaration",
                                        name, behaviour.GetScriptClassName().c_str())
                               .c_str(),
                           0, "", 0, kLogError, ContextOf(behaviour));
        return kRPCStop;
    }
    // Must stay in scope until Invoke returns, because the argument list points into these slots.
    ArgumentSlot slots[kScriptingMaxArguments];
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    if (!ReadArguments(method, stream, info, invocation.arguments, slots))
    {
        ReportDebugMessage(FormatString("Failed to invoke arriving RPC method because the parameters didn't match "
                                        "the function declaration. '%s' of '%s'.",
                                        name, behaviour.GetScriptClassName().c_str())
                               .c_str(),
                           0, "", 0, kLogError, ContextOf(behaviour));
        return kRPCInvokeFailed;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The exception is caught here and turned into a failure, and no coroutine is started.
    if (exception != nullptr)
        return kRPCInvokeFailed;
    // A method that returns an object is taken to be a coroutine, and its result is run as the
    // enumerator. A method without a result gives null and is finished at this point.
    if (result != nullptr)
        behaviour.StartCoroutineWithEnumerator(result);
    return kRPCInvoked;
}

// Every RPC method of a loaded script class names a call the network
// manager receives.
void RegisterScriptRPCName(const char* name, uint8_t)
{
    // Without a manager the name is not recorded at all.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPCName(name);
}

// The calls of the managed classes' tables (scripts/engine/NetworkPlayer.bindings,
// NetworkViewID.bindings, NetworkView.bindings, NetworkMessageInfo.bindings, BitStream.bindings).
#include "Runtime/Networking/Legacy/NetworkBindings.calls.inc"

void RegisterNetworkInternalCalls()
{
    RegisterModuleCalls(kNetworkBindingsCalls);
    // Scripts' state serialization joins the views with the bindings; a
    // hook installed earlier stays.
    NetworkScriptHooks hooks = GetNetworkScriptHooks();
    if (hooks.serializeState == nullptr)
        hooks.serializeState = &SerializeScriptState;
    if (hooks.invokeRPC == nullptr)
        hooks.invokeRPC = &InvokeScriptRPC;
    // The whole set read above is written back, so hooks other than these two keep their values.
    SetNetworkScriptHooks(hooks);
    // Unlike the two hooks above, this one is set without looking at what was there.
    SetRPCMethodHook(&RegisterScriptRPCName);
}

// The initializer runs when the program is loaded and only enters the registrar in a list; the
// variable exists to give that call a place.
const bool s_NetworkCallsEntered = AddInternalCallRegistrar(&RegisterNetworkInternalCalls);
}

// Calling this from elsewhere also makes a linker keep this object file when it comes from a
// static library, and with it the static initializer above.
bool NetworkInternalCallsEntered()
{
    return s_NetworkCallsEntered;
}

// Makes the managed object without running its constructor and lends it the packer. The caller
// must keep the packer alive and call ClearManagedBitStream when done; null means the managed
// class was not found.
ScriptingObjectPtr NewManagedBitStream(NetworkStatePacker& packer)
{
    ScriptingClassPtr klass = FindEngineScriptingClass("BitStream");
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr stream = scripting_object_new(klass);
    static_cast<ManagedBitStream*>(stream)->m_Ptr = &packer;
    return stream;
}

// Ends the loan made by NewManagedBitStream. A null stream is accepted, so a failed creation needs
// no special case.
void ClearManagedBitStream(ScriptingObjectPtr stream)
{
    if (stream != nullptr)
        static_cast<ManagedBitStream*>(stream)->m_Ptr = nullptr;
}
