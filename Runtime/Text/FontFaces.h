// The process-wide FreeType service and the faces fonts open: the library on
// the engine's allocator, the rendering modes' load flags, the operating
// system's font catalogue and the fallback family names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Text/Font.h"

typedef struct FT_LibraryRec_* FT_Library;
struct FT_MemoryRec_;

// Null when FreeType could not be initialised.
FT_Library GetFreeTypeLibrary();
// 0, FreeType's error when the library cannot be made, or
// kFreeTypeRecordAllocationFailed when its memory record cannot be allocated
// (reported). The library is left null on failure.
int InitFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& memoryTemplate);
constexpr int kFreeTypeRecordAllocationFailed = 7;
// Asked before the memory record is allocated; answering false makes the
// allocation fail, as an exhausted allocator would. Null removes the hook.
using FreeTypeRecordAllocationHook = bool (*)();
void SetFreeTypeRecordAllocationHookForTesting(FreeTypeRecordAllocationHook hook);
int DoneFreeTypeLibrary(FT_Library library);
int32_t GetFreeTypeLoadFlags(int mode);
// Every face of the cache closed, the cache emptied.
void CloseFontFaces(FontFaceCache& cache);

// The face of (name, style) from the system's fonts, opened into the cache;
// null (and remembered) when the system has none.
FT_Face LoadOSFontFace(FontFaceCache& cache, const FontFaceKey& key);
void ScanOSFontFile(const std::string& path);
void RegisterOSFontFace(const FontFaceKey& key, const std::string& path, int faceIndex);
const std::vector<EngineString>& GetOSFallbackFontNames();
// The platform's null-terminated list of fallback families, which joins the
// fallback names; the platform layer above the engine sets it at start-up.
void SetSystemFallbackFontNamesSource(const char* const* (*source)());

// The style bits of a face's own style flags.
int FontStyleOfFace(FT_Face face);

// For the class's start-up and clean-up.
void InitializeFreeType();
void CleanupFreeType();
void CleanupOSFontCaches();
