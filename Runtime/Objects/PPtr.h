// An object reference held as the object's instance ID. Dereferencing looks
// the ID up in the instance-ID map and, for a persistent ID not loaded yet,
// loads the object; a missing object, or one of another class, is null.
#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/SerializeTraits.h"

// "PPtr<" + class name + ">", the common table's copy when it has one.
const char* MakePPtrTypeString(const char* className);

template <class T>
class PPtr
{
public:
    PPtr() = default;
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    operator T*() const { return dynamic_cast<T*>(PPtrToObject(m_InstanceID)); }
    T* operator->() const { return static_cast<T*>(*this); }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const char* const name = MakePPtrTypeString(T::GetClassStringStatic());
        return name;
    }

private:
    int32_t m_InstanceID = 0;
};

template <class T>
struct SerializeTraits<PPtr<T>> : SerializeTraitsPPtr<PPtr<T>>
{
};
