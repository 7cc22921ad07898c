// What the engine's shell tells the file system about the application: its
// bundle, its Caches folder and the backup exclusion of a file.
//
// On Linux the bundle is VELORA_BUNDLE (else the "bundle" folder next to the
// executable) and the Caches folder is Library/Caches inside VELORA_SANDBOX,
// as the core's standard folders define them. The device's backup exclusion
// becomes the user extended attribute "user.velora.exclude-from-backup"; on
// a file system without user attributes setting and clearing it is a no-op
// that succeeds, as it would on the device.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

#include <cstdint>

// Computed once and kept.
const EngineString& KovexBundlePath();
// Computed once and kept; created when missing, as the device always has it.
// Empty when there is no sandbox.
const EngineString& KovexCachesPath();

// Sets (exclude) or removes the exclusion mark; true on success.
bool KovexSetExcludeFromBackup(const char* path, bool exclude);
// When the mask holds 1 or 8: sets the exclusion when the flags hold 1 or 8,
// removes it otherwise, and answers that. True without action otherwise.
bool KovexApplyNoBackupFlags(const char* path, uint32_t mask, uint32_t flags);

constexpr const char* kExcludeFromBackupAttribute = "user.velora.exclude-from-backup";
