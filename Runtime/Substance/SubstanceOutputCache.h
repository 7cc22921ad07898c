// Generated outputs kept on disk for materials with loading behaviour 4 or
// 5: one LZ4-compressed file per output ("%u.cache" of its package UID) in
// a folder of the download cache named after the material's hash, listed
// in the folder's "__info". Runs on the processing thread.
//
// A file: magic 0xF0000D01, u16 width, u16 height, u8 kit pixel format, u8
// channel order, u8 mip count, u8 reserved, u32 compressed size c (not 0),
// u32 uncompressed size u (not 0), then c bytes of one LZ4 block; valid
// only when its length is exactly c + 20. Sizes are checked before anything
// is allocated, and u must be what the description's mip chain holds.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Substance/ProceduralMaterialData.h"

constexpr uint32_t kSubstanceCacheMagic = 0xF0000D01;
constexpr size_t kSubstanceCacheHeaderSize = 20;

// Each byte of the hash as an unsigned decimal number, concatenated.
std::string GetSubstanceCacheFolderName(const Hash128& hash);
// The folder in the current download cache (made when missing); empty
// without a cache.
std::string GetSubstanceCacheFolder(const ProceduralMaterialData& data);
std::string GetSubstanceCacheFileName(uint32_t packageUID);

bool ReadOutputsFromCache(ProceduralMaterialData& data, std::set<uint32_t>& cachedUIDs);
void WriteOutputsToCache(ProceduralMaterialData& data, const std::map<int32_t, SubstanceOutputTexture>& outputs,
                         const std::set<uint32_t>& cachedUIDs);
bool ReadSubstanceCacheFile(const ProceduralMaterialData& data, std::string& path,
                            std::map<int32_t, SubstanceOutputTexture>& outputs, const std::string& folder,
                            const SubstanceOutputInfo& output, bool checkOnly);
bool WriteSubstanceCacheFile(const ProceduralMaterialData& data, std::string& path, const std::string& folder,
                             const SubstanceOutputInfo& output, const SubstanceOutputTexture& texture);
