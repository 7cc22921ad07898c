// The framed readers of the solver files the engine reads itself: input
// workspaces (iws), cluster albedo workspace material data (caw), radiosity
// system cores (rsc) and probe-set cores (rpc), and the visibility blob
// (vis). A framed file is little-endian:
//
//   signature 0xAD105174, format version (exact per kind: iws 16, caw 11,
//   rsc 36, rpc 29)
//   a fixed object header copied unchanged (iws 16, caw 16, rsc 48,
//   rpc 128 bytes)
//   data blocks in a fixed order per kind, each: block type (16-bit, the
//   block's number 1, 2, ... in that order), flavour (16-bit), byte length
//   (32-bit) and that many bytes.
//
// A block the caller does not want is skipped; a kept one is read into
// memory aligned to 16 bytes. What the blocks hold belongs to the GI kit,
// which fixes the objects up after the read; only the framing is checked
// here. Every stored length is checked against the bytes the stream still
// holds before anything is allocated for it: a damaged file gives no
// object, never a large allocation or a read past its end.
#pragma once

#include <cstdint>

class GIDataStream;

enum GIDataKind : int
{
    kGIInputWorkspace = 0,        // iws
    kGIClusterAlbedoMaterial = 1, // caw
    kGIRadSystemCore = 2,         // rsc
    kGIRadProbeSetCore = 3,       // rpc
    kGIVisibilityData = 4,        // vis
};

struct GIDataBlock
{
    uint16_t type = 0;
    uint16_t flavour = 0;
    uint32_t length = 0;
    // 16-byte aligned; null when skipped or empty.
    uint8_t* data = nullptr;
};

// One object read from a file: its fixed header and its blocks in file
// order (skipped ones without data). The visibility blob is one block.
struct GIDataObject
{
    static constexpr int kMaxBlocks = 6;
    static constexpr int kMaxHeaderSize = 128;
    GIDataKind kind = kGIInputWorkspace;
    uint8_t header[kMaxHeaderSize] = {};
    int headerSize = 0;
    GIDataBlock blocks[kMaxBlocks];
    int blockCount = 0;
};

constexpr uint32_t kGIFileSignature = 0xAD105174u;

// Flags: which optional blocks to keep (see the .cpp's table per kind).
// The loaders pass every flag for iws and rpc, flag 4 for rsc.
GIDataObject* ReadInputWorkspace(GIDataStream& stream, uint32_t flags);
GIDataObject* ReadRadSystemCore(GIDataStream& stream, uint32_t flags);
GIDataObject* ReadRadProbeSetCore(GIDataStream& stream, uint32_t flags);
GIDataObject* ReadClusterAlbedoWorkspaceMaterialData(GIDataStream& stream);
// Byte length (32-bit) and that many bytes.
GIDataObject* ReadVisibilityData(GIDataStream& stream);
void DestroyGIDataObject(GIDataObject* object);

// The name of the flavour of the object's first block; "ref" for none.
const char* GetGIFlavourNameOfObject(const GIDataObject* object);
