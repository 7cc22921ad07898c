// Where the resource file that a stored object names is looked for: a
// texture's m_StreamData path, an audio clip's m_Resource source. The path
// comes from the file that holds the object, so it is confined: it is taken
// relative to that file's folder (inside an archive, the archive's folder;
// for an object that no file holds, the data folder, where built levels
// keep their resource files). A path that is absolute or climbs out of that
// folder with ".." is refused, and the object keeps no resource data.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

#include <cstdint>

// stored as read from the file; holder the path of the file holding the
// object as it is opened ("archive:/name/file" inside an archive), empty
// when none does; dataFolder the root for that case. On success resolved is
// the path to open; on refusal it is empty and reason says why.
bool ResolveStoredResourcePath(const char* stored, const EngineString& holder, const EngineString& dataFolder,
                               EngineString& resolved, EngineString& reason);

// The same for an object: the holder is the file the persistent manager
// loaded it from, the data folder the player's. A refused path is reported
// as an error naming the object and gives an empty result.
EngineString ResolveObjectResourcePath(int32_t instanceID, const char* stored);
