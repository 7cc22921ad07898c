// What the booted AR level tests set up around the player: the scene's
// files in the test's folder (the pack's video file, which the scripted
// plugin plays, and the scene's data set) with the AR kit's camera on its
// generated sequence; and the player booted with graphics on the level
// written into that folder.
#pragma once

#include <string>

namespace AppScripts::Testing
{
// The data set's path, or empty with the error said.
std::string PrepareArSceneFiles(const std::string& folder, std::string& error);

// Boots the player with graphics on folder/Data and loads its first level;
// printed holds what start-up printed.
bool BootPlayerWithGraphics(const std::string& folder, std::string& printed);
} // namespace AppScripts::Testing
