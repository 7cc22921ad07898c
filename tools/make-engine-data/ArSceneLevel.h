// The AR scene's level: the AR camera behaviour with the scene's data set,
// an image target carrying the kit's behaviour and the video handler, the
// scene's player and the scene controller, the screens (start-up screen,
// screen manager and options menu), their stored fields and the
// references between them (the pictures the screens draw with are
// ArSceneScreenAssets.h's); and the data set itself (the kit's own target
// picture as the target of the first data set) written into a folder.
// The managed runtime must know the scene's assembly and the scripting
// manager must open it ("Assembly-CSharp.dll"), so the writer binds the
// behaviours and writes their fields.
#pragma once

#include <string>
#include <vector>

#include "tools/make-engine-data/EngineDataWriter.h"

// The scene's data set as the level names it, relative to the streaming
// assets ("Data/Raw"), and the target's name and video in the AR pack.
inline constexpr const char* kArSceneDataSet = "ar/StarCards.dat";
inline constexpr const char* kArSceneTargetVideo = "target-01.mp4";
// The about page's title.
inline constexpr const char* kArSceneAboutTitle = "Star cards AR";

// The level's root objects; dataSetPath is what the AR camera behaviour
// stores (kArSceneDataSet in the bundle).
std::vector<EngineDataDescription::ScriptedObject> ArSceneLevelObjects(const std::string& dataSetPath);
// The name of the data set's one target.
std::string ArSceneTargetName();
// Writes the data set file and its picture at path; false with a sentence
// in error on failure.
bool WriteArSceneDataSet(const std::string& path, std::string& error);
