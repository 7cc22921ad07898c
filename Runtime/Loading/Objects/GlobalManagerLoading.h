// Loading the global managers from the data folder at start-up: the
// managers read before the graphics device (player, input, build, graphics
// and quality settings, the runtime-initialize-on-load list), then the rest
// with the preload data that lists the managers' own assets.
#pragma once

#include <cstdint>
#include <string>

// Empty on success, else the message to report.
std::string PreloadGlobalManagers(const std::string& managersPath);
std::string LoadGlobalManagers(const std::string& managersPath, const std::string& assetsPath, uint32_t slotMask);
