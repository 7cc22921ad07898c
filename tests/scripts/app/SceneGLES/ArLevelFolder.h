// What the booted AR level tests set up before they write the level: the
// scene's files in the test's folder (the pack's video file, which the
// scripted plugin plays, and the scene's data set) with the AR kit's
// camera on its generated sequence.
#pragma once

#include <string>

namespace AppScripts::Testing
{
// The data set's path, or empty with the error said.
std::string PrepareArSceneFiles(const std::string& folder, std::string& error);
} // namespace AppScripts::Testing
