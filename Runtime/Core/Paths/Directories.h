// Folder creation on the local disk: a path and its missing parents, and
// uniquely named temporary folders.
#pragma once

#include "Runtime/Core/Paths/PathNames.h"

// True when the folder exists afterwards (an empty path counts as existing).
// False when the path, or one of its parents, exists as something else or
// cannot be created.
bool CreateDirectoryRecursive(const EngineString& path);

// Up to attempts times: base followed directly by 32 random hex digits; an
// existing name or a failed creation is warned about and the next name
// tried. The created folder's path, or empty after the last attempt.
EngineString CreateUniqueTemporaryFolder(const EngineString& base, int attempts);

// What the folder functions ask of the disk.
bool IsDirectoryCreated(const EngineString& path);
bool IsPathCreated(const EngineString& path);
