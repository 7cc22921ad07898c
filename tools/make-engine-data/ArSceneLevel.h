// The AR scene's level: the AR camera behaviour with the scene's data set,
// an image target carrying the kit's behaviour, the video handler and the
// zoom of its content, the scene's player and the scene controller, an
// event system and an overlay canvas with the controller's buttons (zoom
// in, zoom out, screenshot, skip near the end, back to the application,
// each a button whose click calls the operation) and its playing and
// paused indicators, the screens (start-up screen, screen manager and
// options menu), their stored fields and the references between them (the pictures the screens draw with are
// ArSceneScreenAssets.h's); and the data set itself (the kit's own target
// picture as the target of the first data set) written into a folder.
// The managed runtime must know the scene's assembly and the scripting
// manager must open it with the engine's and the UI's
// (ArSceneScriptAssemblies()), so the writer binds the behaviours and
// writes their fields; the UI's engine classes (canvas, canvas renderer)
// and the text classes must be registered.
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
// The assemblies the level's behaviours live in, in load order.
std::vector<std::string> ArSceneScriptAssemblies();
// Registers the engine classes the level's components need besides the
// object model's own: the UI's (canvas, canvas renderer, canvas group)
// and the text's (the captions' font); before the object model starts.
void RegisterArSceneLevelClasses();
// The name of the data set's one target.
std::string ArSceneTargetName();
// Writes the data set file and its picture at path; false with a sentence
// in error on failure.
bool WriteArSceneDataSet(const std::string& path, std::string& error);
