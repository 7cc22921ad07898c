// The realtime-GI data files of one system, as the writer makes them for a
// system of rectangles: the input workspace (the points and where each lies
// in the output), the form factors as the visibility file, the radiosity
// core with the output's size, the directionality image, an empty cluster
// albedo workspace and an empty environment image. Named by the system's
// hashes, relative to the scene's GI data folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Hash/Hash128.h"
#include "tools/make-engine-data/GIFormFactors.h"

struct GISystemDescription
{
    Hash128 radiosityHash; // names the files
    Hash128 inputHash;     // the system's identity inside them
    int outputWidth = 0, outputHeight = 0;
    std::vector<GIRectangle> surfaces;
};

using GIDataFileList = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

GIDataFileList MakeGISystemFiles(const GISystemDescription& system);

// A framed file's fixed header of the given size: the identity, then (from 24
// bytes on) a width and a height.
std::vector<uint8_t> MakeGIHeader(const Hash128& identity, size_t size, int32_t width = 0, int32_t height = 0);
