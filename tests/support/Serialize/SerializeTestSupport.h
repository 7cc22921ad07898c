// One-call wrappers around the transfer kinds for test code: write an
// object into bytes (in either byte order), read it back with a stream
// kind, build its type tree, or safe-read it through a stored tree. Each
// answers the reader's final position so callers can check it consumed
// exactly the data.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/Serialize/StreamWriteSwappedTransfer.h"

// What a cached reader reports when a read runs past its data.
inline const char* const kCorruptedMessage = "[Position out of bounds!]";

inline dynamic_array<uint8_t> ToBytes(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> out;
    out.assign(bytes.begin(), bytes.end());
    return out;
}

inline std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <class Writer, class T>
dynamic_array<uint8_t> WriteWith(T& object, uint32_t flags)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    Writer writer(flags);
    writer.GetCachedWriter().InitWrite(sink);
    writer.Transfer(object, "Base");
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

template <class T>
dynamic_array<uint8_t> WriteStream(T& object, uint32_t flags = 0)
{
    return WriteWith<StreamWriteTransfer>(object, flags);
}

template <class T>
dynamic_array<uint8_t> WriteStreamSwapped(T& object, uint32_t flags = 0)
{
    return WriteWith<StreamWriteSwappedTransfer>(object, flags);
}

template <class Reader, class T>
size_t ReadWith(T& object, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    Reader reader(flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    reader.Transfer(object, "Base");
    return reader.GetCachedReader().End();
}

template <class T>
size_t ReadStream(T& object, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    return ReadWith<StreamReadTransfer>(object, bytes, flags);
}

template <class T>
size_t ReadStreamSwapped(T& object, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    return ReadWith<StreamReadSwappedTransfer>(object, bytes, flags);
}

template <class T>
void BuildTypeTree(T& object, TypeTree& tree, uint32_t flags = 0)
{
    GenerateTypeTree(object, T::GetTypeString(), tree, flags);
}

// Reads object from bytes laid out as stored describes.
template <class T>
size_t SafeRead(T& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), 0, bytes.size(), flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    reader.TransferWithTypeString(object, KOVEX_COMMON_STRING("Base"), T::GetTypeString());
    return reader.GetCachedReader().End();
}

// Loads an object from a stored form of another shape (an older version, a
// record written field by field): the stored record is written, its type
// tree made, and the object reads it through the safe reader's conversions,
// then checks its consistency as a load does.
template <class Stored, class Target>
void LoadStoredForm(Target& target, Stored& stored)
{
    TypeTree tree;
    BuildTypeTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    reader.SetupRead(tree.Root(), 0, bytes.size(), 0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    target.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    target.CheckConsistency();
}
