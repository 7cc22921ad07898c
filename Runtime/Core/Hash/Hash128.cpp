/*
 * Feeds bytes into a Hash128 through SpookyHash, whose seeds and results share the same two
 * halves, and prints it.
 */
#include "Runtime/Core/Hash/Hash128.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Text/HexConversion.h"

void HashBytes(const void* bytes, size_t length, Hash128& hash)
{
    SpookyHash::Hash128(bytes, length, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

EngineString Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.hashData.bytes, sizeof(hash.hashData.bytes));
}
