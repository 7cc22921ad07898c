// Where a scene's realtime-GI data files are and what they are called. One
// file per system (or probe set) and data kind, named after the system's
// hash: 32 lower-case hex digits in a sub-folder of the first two, the kind
// as extension ("ab/ab12….iws"); the kinds that carry solver data for one
// instruction-set flavour add the flavour's name ("ab/ab12….rsc.neo").
// A scene that came from an archive finds its files in the archive's
// "Lightmaps" folder when they are not beside it.
#pragma once

#include <string>

#include "Runtime/Core/Hash/Hash128.h"

class FileAccessor;

// The kinds in use.
extern const char* const kGIFileKinds[8]; // iws vis caw rsc rgb ecm rpc pos

// The relative name of the kind's file; kind may already carry the flavour
// extension ("rsc.neo").
std::string MakeGIFileName(const Hash128& hash, const char* kind);
// Flavour names by index: -1 and 5 "neo", 0 "ref", 1 "sse", 3 "ps3", any
// other "nil".
const char* GetGIFlavourName(int index);

// Opens folder/name for reading; from an archive ("archive:/..."), retries
// the archive's "Lightmaps" folder. Unless quiet, a file in neither place is
// reported as an error with its name.
bool OpenGIFile(FileAccessor& accessor, const std::string& dataFolder, const std::string& relativeName, bool quiet);
