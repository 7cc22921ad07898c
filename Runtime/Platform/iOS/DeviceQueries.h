// What the device says of itself, as the engine asks it: identifiers,
// system name and version, hardware model and generation, screen density,
// processor count, the application's Documents and Library folders and the
// default fallback fonts (the bundle and Caches folders and the backup
// exclusion are the file system's, Runtime/Files/Platform/ShellFolders.h).
// Answers that can be kept are computed once; strings stay owned here for
// the life of the process.
#pragma once

#include <cstdint>

const char* KovexDeviceVendorIdentifier();
const char* KovexDeviceUniqueIdentifier();
const char* KovexDeviceSystemName();
const char* KovexDeviceSystemVersion();
// The hardware model identifier ("iPhone7,2").
const char* KovexDeviceModelName();
// -1 while the platform cannot tell.
int32_t KovexDeviceCPUCountQuery();
// The engine's generation number of the model; 0 for an unknown one.
uint32_t KovexDeviceGenerationQuery();
float KovexDeviceDPIQuery();
const char* KovexDocumentsPath();
const char* KovexLibraryPath();
// Null-terminated, 15 family names.
const char* const* KovexGetFallbackFontNames();

// The tables behind the generation and density queries.
uint32_t KovexDeviceGenerationForModel(const char* model);
float KovexDeviceDPIForGeneration(uint32_t generation);
// Forgets every kept answer (tests change the device between cases).
void KovexResetDeviceQueryCache();
