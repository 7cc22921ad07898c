// The root of every engine object: its instance ID, its bit field (memory
// label, hide flags, persistent bit, class ID), its event list and cached
// managed wrapper, and the process-wide instance-ID space that finds a live
// object from its ID.
//
// Objects come only from class factories (Object::Produce) and are destroyed
// in two phases: preparation under the global object mutex (events, map,
// CleanupBeforeDestroy, wrapper), then destructor and free under the
// object's own label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ScriptingTypes.h"

class StreamWriteTransfer;
class StreamReadTransfer;
class StreamReadSwappedTransfer;
class TypeTreeTransfer;
class SafeReadTransfer;
class PPtrRemapTransfer;
class Object;
struct RTTI;
struct EventEntry;

enum ObjectCreationMode
{
    // Registered under the global object mutex.
    kCreateObjectDefault = 0,
    // Made on a loading thread: not entered in the map (the persistent
    // manager registers it later).
    kCreateObjectFromNonMainThread = 1,
    // Registered without taking the mutex: the caller holds it.
    kCreateObjectDefaultNoLock = 2,
};

// Event kinds of an object's event list.
enum ObjectEventKind
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventDestroyed = 2,
    kObjectEventAnimatorClearing = 3,
};

typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventKind);
typedef Object* (*ObjectFactory)(MemLabel label, ObjectCreationMode mode);

// Mode of AwakeAfterLoad when a GameObject activation wakes components.
constexpr int kActivateAwakeMode = 8;

class Object
{
public:
    static constexpr int kClassID = kClassObject;

    explicit Object(MemLabel label);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Slot order matters to nothing on this platform, but it is kept as the
    // object model lists it.
    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(int /*mode*/) {}
    virtual void AwakeAfterLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetToContextDefaults() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    virtual bool IsExcludedFromDependencyTracking() const { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual size_t GetRuntimeMemorySize() const { return 0; }
    virtual int GetClassID() const { return kClassID; }
    virtual void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    virtual bool HasPerInstanceTypeTree() const { return false; }
    virtual void VirtualRedirectTransfer(StreamWriteTransfer&) {}
    virtual void VirtualRedirectTransfer(StreamReadTransfer&) {}
    virtual void VirtualRedirectTransfer(PPtrRemapTransfer&) {}
    virtual void VirtualRedirectTransfer(TypeTreeTransfer&) {}
    virtual void VirtualRedirectTransfer(StreamReadSwappedTransfer&) {}
    virtual void VirtualRedirectTransfer(SafeReadTransfer&) {}

    static const char* GetClassStringStatic() { return "Object"; }
    // Object transfers no fields.
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    MemLabel GetMemoryLabel() const { return static_cast<MemLabel>(m_Bits & kLabelMask); }
    // The class ID stored when the instance ID was assigned.
    int GetClassIDBits() const { return static_cast<int>(m_Bits >> kClassIDShift); }
    const char* GetClassName() const;
    uint32_t GetHideFlags() const { return (m_Bits >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    bool GetTemporaryFlag() const { return (m_Bits & kTemporaryBit) != 0; }
    void SetTemporaryFlag(bool value);
    bool IsDerivedFromClassID(int baseClassID) const;

    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedWrapper; }
    EventEntry* GetEventList() const { return m_EventList; }

    // Registration and lookup of instance IDs.
    static Object* AssignRuntimeInstanceID(Object* object);
    static Object* Produce(int classID, int32_t instanceID, MemLabel label, ObjectCreationMode mode);
    static void FindObjectsOfType(int classID, dynamic_array<Object*>& output, bool sorted = false);
    static void FindAllDerivedObjects(int classID, dynamic_array<int32_t>& output, bool sorted = false);

    // Class registry (ClassRegistry.cpp).
    static void RegisterClass(int classID, int baseClassID, const char* name, int instanceSize, ObjectFactory factory,
                              bool isAbstract);
    static void InitializeAllClasses();
    static const RTTI* ClassIDToRTTI(int classID);
    static const char* ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static void FindAllDerivedClasses(int baseClassID, dynamic_array<int32_t>& output, bool onlyNonAbstract);

    // Event list (ObjectEvents.cpp).
    static void AddEvent(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEvent(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object* object, ObjectEventCallback callback, void* userData);
    static void InvokeEvent(Object* object, int eventKind);
    static void FreeEventList(Object* object);

    // The instance ID and class bits written at registration.
    void SetInstanceIDAndClassBits(int32_t instanceID);
    void ClearInstanceID() { m_InstanceID = 0; }

private:
    static constexpr uint32_t kLabelMask = 0xFFF;
    static constexpr uint32_t kTemporaryBit = 1u << 13;
    static constexpr uint32_t kHideFlagsShift = 14;
    static constexpr uint32_t kHideFlagsMask = 0x3F;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kClassIDShift = 21;

    int32_t m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventList;
    ScriptingGCHandle m_WrapperHandle;
    ScriptingObjectPtr m_CachedWrapper;
};

// Lets a class describe its serialized fields once (a Transfer template)
// and answer all six transfer entry points with it; the root node is "Base"
// typed by the class name.
#define DECLARE_OBJECT_SERIALIZE()                                                                                     \
    void VirtualRedirectTransfer(StreamWriteTransfer& transfer) override;                                              \
    void VirtualRedirectTransfer(StreamReadTransfer& transfer) override;                                               \
    void VirtualRedirectTransfer(PPtrRemapTransfer& transfer) override;                                                \
    void VirtualRedirectTransfer(TypeTreeTransfer& transfer) override;                                                 \
    void VirtualRedirectTransfer(StreamReadSwappedTransfer& transfer) override;                                        \
    void VirtualRedirectTransfer(SafeReadTransfer& transfer) override;

// Global object mutex: guards the map, registration and destruction.
void LockObjectCreation();
void UnlockObjectCreation();

int32_t AllocateRuntimeInstanceID();
void SkipReservedRuntimeInstanceIDs();
// The value the next runtime ID is taken from (tests and diagnostics).
int32_t PeekNextRuntimeInstanceID();

void RegisterLoadedObject(Object* object);
// Room for count more entries, so that registering a group does not rehash
// the map as it fills; the caller holds the creation lock.
void ReserveInstanceIDMap(size_t count);
void RegisterObjectWithInstanceID(Object* object);
// The map lookup alone: no lock, no loading (main thread).
Object* FindInstanceIDInMap(int32_t instanceID);
// Rises whenever an entry leaves the instance-ID map or is replaced: while
// it stays the same, every lookup made since gives the same answer again.
uint64_t GetInstanceIDMapRemovalCount();
Object* InstanceIDToObject(int32_t instanceID, bool threaded = false);
Object* InstanceIDToObjectThreadSafe(int32_t instanceID, uint32_t flags);
// The PPtr dereference: map lookup, then a load for positive IDs.
Object* PPtrToObject(int32_t instanceID);
Object* LoadPersistentObject(int32_t instanceID);
bool IsObjectAvailable(int32_t instanceID);
void ClearAlreadyLoadedInstanceIDs(int32_t* instanceIDs, int count);
size_t GetLiveObjectCount();
size_t GetInstanceIDMapBucketCount();

void PrepareObjectForDestruction(Object* object);
void DeletePreparedObject(Object* object);
void DestroyObjectLocked(Object* object);
void DestroySingleObject(Object* object);
void UnloadAndDestroyObject(Object* object);
void DestroyObjectWithInstanceID(int32_t instanceID);

void SetDisallowDestroyImmediate(bool disallow);
bool IsDestroyImmediateDisallowed();
bool IsPlayModeActive();

// Creates and destroys the instance-ID map and its counters; the init
// registry runs them, and a start-up that runs before it may call them too.
void CreateObjectModelStatics();
void DestroyObjectModelStatics();
