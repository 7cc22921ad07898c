/*
 * Turns an archive's compression code into a newly allocated coder or decoder, with null as the
 * answer for an unsupported code.
 */
#include "Runtime/Files/Archive/Compressor.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/Archive/Lz4Compressor.h"
#include "Runtime/Files/Archive/LzmaDecompressor.h"

ICompressor* CreateCompressor(int code, MemLabel label)
{
    if (code == kCompressionLz4)
        return KOVEX_NEW(Lz4Compressor, label)();
    return nullptr;
}

IDecompressor* CreateDecompressor(int code, MemLabel label)
{
    if (code == kCompressionLzma)
        return KOVEX_NEW(LzmaDecompressor, label)();
    // LZ4HC only searches harder for matches while compressing; its blocks have the ordinary LZ4
    // format.
    if (code == kCompressionLz4 || code == kCompressionLz4HC)
        return KOVEX_NEW(Lz4Decompressor, label)();
    return nullptr;
}
