// Engine singletons are not plain static objects: a RuntimeStatic says when
// its object is made (at registration, in the registry's init pass, or on
// first use), under which label and alignment, and the registry's cleanup
// pass destroys it.
//
// A RuntimeStatic must have static storage duration: its constructor leaves
// the instance pointer as zero-initialised storage has it, so an object made
// by an earlier initialiser in another file is not forgotten.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"

#include <cstdint>
#include <new>

enum RuntimeStaticCreationMode
{
    kRuntimeStaticCreateAtRegistration = 0,
    kRuntimeStaticCreateInInitPass = 1,
    kRuntimeStaticCreateOnFirstUse = 2,
};

const int kRuntimeStaticNameSize = 32;

struct RuntimeStaticRecord
{
    void* instance;
    MemLabel label;
    int32_t alignment;
    char name[kRuntimeStaticNameSize];
    char secondName[kRuntimeStaticNameSize];
};

// Copies both names (null becomes empty, at most 31 characters kept), makes
// the object now for mode 0, and enters {create-if-absent for mode 1, destroy}
// in the registry with the given order and the record as user data.
void RegisterRuntimeStatic(RuntimeStaticRecord& record, const char* name, const char* secondName, int mode, int order,
                           InitCleanupCallback createIfAbsent, InitCleanupCallback destroy,
                           InitCleanupRegistry& registry);

template <class T>
class RuntimeStatic : public RuntimeStaticRecord
{
public:
    RuntimeStatic(MemLabel objectLabel, const char* objectName, const char* objectSecondName, int mode, int order = 0,
                  int objectAlignment = alignof(T), InitCleanupRegistry& registry = GetInitCleanupRegistry())
    {
        label = objectLabel;
        alignment = objectAlignment;
        RegisterRuntimeStatic(*this, objectName, objectSecondName, mode, order, &CreateIfAbsentCallback,
                              &DestroyCallback, registry);
    }

    RuntimeStatic(const RuntimeStatic&) = delete;
    RuntimeStatic& operator=(const RuntimeStatic&) = delete;

    // The object, made first when absent; null only when memory ran out.
    T* Get()
    {
        if (instance == nullptr)
            Create();
        return static_cast<T*>(instance);
    }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

    // Without creating it.
    T* GetIfCreated() const { return static_cast<T*>(instance); }
    bool IsCreated() const { return instance != nullptr; }

    void CreateIfAbsent()
    {
        if (instance == nullptr)
            Create();
    }

    void Destroy()
    {
        if (instance == nullptr)
            return;
        static_cast<T*>(instance)->~T();
        FreeWithLabel(instance, label);
        instance = nullptr;
    }

private:
    void Create()
    {
        void* memory = MallocWithLabelAligned(sizeof(T), label, alignment, __FILE__, __LINE__);
        if (memory != nullptr)
            instance = new (memory) T();
    }

    static void CreateIfAbsentCallback(void* record)
    {
        static_cast<RuntimeStatic*>(static_cast<RuntimeStaticRecord*>(record))->CreateIfAbsent();
    }
    static void DestroyCallback(void* record)
    {
        static_cast<RuntimeStatic*>(static_cast<RuntimeStaticRecord*>(record))->Destroy();
    }
};
