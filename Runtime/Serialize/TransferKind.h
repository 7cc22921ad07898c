// What every transfer kind answers, as a concept: the class Transfer
// templates call exactly these, so a kind that satisfies it (the reference
// remapping kind included, when it comes) runs every class's Transfer.
#pragma once

#include <concepts>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"

// Stands for the object model's reference type in the concept below.
struct ArchetypeReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("PPtr<Object>"); }
};
template <>
struct SerializeTraits<ArchetypeReference> : SerializeTraitsPPtr<ArchetypeReference>
{
};

template <class T>
concept TransferKind = requires(T& transfer, int32_t& value, dynamic_array<int32_t>& array, EngineString& text,
                                ArchetypeReference& reference, dynamic_array<ArchetypeReference>& references,
                                uint32_t* count, StreamingInfo& info, const char* name, uint32_t flags)
{
    {
        T::kIsReading
        } -> std::convertible_to<bool>;
    {
        T::kIsWriting
        } -> std::convertible_to<bool>;
    {
        transfer.GetFlags()
        } -> std::convertible_to<uint32_t>;
    {
        transfer.GetMemoryLabel()
        } -> std::convertible_to<MemLabel>;
    transfer.Transfer(value, name, flags);
    transfer.Transfer(text, name);
    transfer.TransferWithTypeString(value, name, name, flags);
    transfer.TransferBasicData(value);
    transfer.TransferSTLStyleArray(array, flags);
    transfer.TransferPPtr(reference);
    transfer.TransferPPtrArray(references, name, flags);
    transfer.TransferTypeless(count, name, flags);
    transfer.TransferTypelessData(*count, nullptr);
    transfer.TransferStreamingInfo(name, info);
    transfer.Align();
    transfer.SetVersion(1);
    transfer.AddMetaFlag(flags);
    {
        transfer.IsCurrentVersion()
        } -> std::convertible_to<bool>;
    {
        transfer.IsOldVersion(1)
        } -> std::convertible_to<bool>;
    {
        transfer.IsVersionSmallerOrEqual(1)
        } -> std::convertible_to<bool>;
    {
        transfer.NeedsByteSwap()
        } -> std::convertible_to<bool>;
};
