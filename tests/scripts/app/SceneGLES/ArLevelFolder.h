// What the booted AR level tests set up before they boot the level: the
// scene's files in the test's folder (the pack's video file, which the
// scripted plugin plays, and the scene's data set) with the AR kit's
// camera on its generated sequence, and the level written beside them.
#pragma once

#include <string>

namespace AppScripts::Testing
{
// The data set's path, or empty with the error said.
std::string PrepareArSceneFiles(const std::string& folder, std::string& error);

// The scene's first level written into folder/Data, its objects on the data
// set; with the screens, their pictures and the GUI's built-in skin they
// draw with go into the bundle too. False with the error said.
bool WriteArSceneLevel(const std::string& folder, const std::string& dataSet, bool withScreens, std::string& error);

// The scene's files and its level without the screens written into folder,
// and the level booted by the player. False with the error said.
bool BootArSceneLevel(const std::string& folder, std::string& error);
} // namespace AppScripts::Testing
