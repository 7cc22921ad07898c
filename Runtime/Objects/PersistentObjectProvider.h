// What the object model asks of the persistent layer above it: loading an
// object that is not in memory, the objects read on a loading thread that
// wait for integration, the mapping of stored objects to instance IDs, and
// the class order in which a group of new objects is awoken. The persistent
// manager installs itself here when it is created; until then no object can
// be loaded and a group is awoken in the order given.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Object;

class PersistentObjectProvider
{
public:
    virtual ~PersistentObjectProvider() = default;

    // The slow path of a dereference of a positive instance ID.
    virtual Object* LoadObject(int32_t instanceID) = 0;
    // An object read on a loading thread whose read has completed.
    virtual Object* FindCompletedThreadedObject(int32_t instanceID) = 0;
    // Any object produced by the current load, read or not: references met
    // while a file is read resolve to it.
    virtual Object* FindThreadedObject(int32_t instanceID) = 0;
    virtual bool CanLoadObject(int32_t instanceID) = 0;
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
    virtual int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID) = 0;
    // The class a stored object will have when read; -1 when it is not stored.
    virtual int GetSerializedClassID(int32_t /*instanceID*/) { return -1; }
    // Reads the listed objects and integrates everything read.
    virtual void LoadObjectsAndIntegrate(const int32_t* instanceIDs, int count) = 0;
    // 0 when the file loaded.
    virtual int LoadWholeFile(const char* path) = 0;
    // Moves both instance-ID counters beyond the IDs kept for the global
    // managers.
    virtual void ReserveLowInstanceIDs() = 0;
    // Awakens objects that came into being together, in class order; with
    // the execution order, behaviours by their scripts' order.
    virtual void AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool withExecutionOrder) = 0;
};

void SetPersistentObjectProvider(PersistentObjectProvider* provider);
PersistentObjectProvider* GetPersistentObjectProvider();

// Through the provider, else each object of the group in turn.
void AwakeObjectGroup(const dynamic_array<Object*>& objects, int mode, bool withExecutionOrder);
