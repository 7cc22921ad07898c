// What the programs share that write a test bundle's engine data folder
// around one UI level, through the same writer as the program's own
// bundle: the managers the program's own data holds, the canvas and text
// classes, the managed runtime with the level's assemblies and the GUI
// module (whose built-in skin the built-in file holds), and the level as
// the first scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/make-engine-data/EngineDataWriter.h"

struct UILevelBundle
{
    const char* program; // its name, in messages
    std::string scene;   // the level's scene path
    std::vector<std::string> assemblies;
    // The level's objects, asked for once the runtime runs.
    std::function<std::vector<EngineDataDescription::ScriptedObject>()> objects;
};

// PROGRAM FOLDER: writes the data folder; the exit code (0 written, 1 not,
// with the reason on standard error, 2 for a wrong command line).
int WriteUILevelBundle(int argc, char** argv, const UILevelBundle& bundle);
