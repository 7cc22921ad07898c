// Writes the engine's data folder: "globalgamemanagers" (every global
// manager whose class exists, under local ID slot + 1; the script mapper
// names the hidden shaders of the built-in file),
// "globalgamemanagers.assets" (the PreloadData under local ID 1), "level0"
// with "sharedassets0.assets" (its PreloadData under local ID 1, then the
// description's assets such as textures), and the
// built-in resource files "kovex default resources" (the default font, its
// atlas texture, the light volume meshes, the hidden shaders and, while the
// managed runtime knows the engine assembly and the GUI module runs, the
// default GUI skin with its textures and script) and
// "Resources/kovex_builtin_extra". Every object goes
// through its class's stream write and type tree, and every file through
// the engine's serialized-file writer, so the player reads exactly what the
// engine writes. The object model must be running (the managers are made by
// their factories).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"

class MonoBehaviour;
class Object;
namespace Kovex
{
class GameObject;
}

// What the data says about the build; everything else takes the managers'
// defaults.
struct EngineDataDescription
{
    std::string companyName = "Velora";
    std::string productName = "Velora";
    std::string bundleIdentifier = "com.velora.app";
    std::string bundleVersion = "1.0";
    // Portrait and upside down only.
    bool allowLandscape = false;
    std::vector<std::string> scenes = {"Assets/Scenes/Main.scene"};
    // OpenGL ES 3, then OpenGL ES 2.
    std::vector<int> graphicsAPIs = {11, 8};
    // Root game objects "Object 0", "Object 1", ... (each with a Transform)
    // that the first level holds besides its level managers.
    int firstLevelGameObjects = 0;
    // The script assemblies the scripting manager opens, in load order.
    std::vector<std::string> scriptAssemblies;
    // Root game objects of the first level, after the plain ones, each with
    // a Transform and a script behaviour whose script asset (in the same
    // file) names the class. Entries of the same name put their behaviours
    // on one game object, in the entries' order.
    // The members after the class's names have defaults, so an entry may be
    // written with the names alone.
    struct ScriptedObject
    {
        std::string name;
        std::string nameSpace;
        std::string className;
        std::string assembly;
        // When set, the behaviour is bound to its class (the managed runtime
        // and the scripting manager must know it) and this sets its stored
        // fields on the behaviour's instance before the file is written, so
        // the file holds them. A level's references to the built-in
        // resources (a text's font) point into the built-in file.
        std::function<void(MonoBehaviour&)> storedFields{};
        // Engine components the game object carries before the behaviour,
        // by class name ("RectTransform" in place of the Transform); with
        // no class name the game object has no behaviour.
        std::vector<std::string> components{};
        // An earlier entry's name: the game object is that one's child
        // instead of a root.
        std::string parent{};
        // Sets the engine components' fields before the file is written.
        std::function<void(Kovex::GameObject&)> componentFields{};
    };
    std::vector<ScriptedObject> firstLevelScripts;
    // Assets the caller made that the first level holds after its objects
    // (textures, text assets and the like its scripts find by name),
    // references among them kept. The caller owns them.
    std::vector<Object*> firstLevelAssets;
    // When set, a second level ("level1" with "sharedassets1.assets", the
    // second of the scenes) of such root game objects.
    std::vector<ScriptedObject> secondLevelScripts;
    // Assets the caller made (textures and the like), written into
    // "sharedassets0.assets" after its PreloadData under local IDs 2, 3, ...
    // in this order, references among them kept. The caller owns them.
    std::vector<Object*> sharedAssets;
    // A camera, a directional light, a lit cube and a checkered floor with
    // their shader, materials, textures and meshes, after the objects
    // above in the first level, and render settings whose skybox is a
    // gradient sky. Their classes must be registered.
    bool firstLevelScene = false;
    // With the scene: its floor carries a baked lightmap the writer
    // computes, held by the level's lightmap settings.
    bool bakedFloorLightmap = false;
    // Hidden shaders of the built-in file, by the names the script mapper
    // knows them by, that the graphics settings always include.
    std::vector<std::string> alwaysIncludedShaders;
    // The font file the built-in font "Arial.ttf" carries; the font is
    // written only when the font and texture classes are registered.
    std::string builtinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class SerializedFileWriter;

// Adds objects that exist in memory to a file being written, under path
// IDs firstPathID, firstPathID + 1, ... in the order given; references
// among them become references within the file, any other reference none.
bool AddObjectsWithLocalReferences(SerializedFileWriter& writer, int64_t firstPathID,
                                   const std::vector<Object*>& objects);
// The same with each object's own path ID.
bool AddObjectsWithLocalReferences(SerializedFileWriter& writer,
                                   const std::vector<std::pair<int64_t, Object*>>& objects);

// File name (relative to the data folder) -> the file's bytes.
typedef std::map<std::string, dynamic_array<uint8_t>> EngineDataFiles;

// False with error set when an object or a file could not be written.
bool BuildEngineDataFiles(const EngineDataDescription& description, EngineDataFiles& files, std::string& error);
// Writes the files into a new folder beside folder and swaps it in whole,
// making the parent folders it needs. On failure folder stays as it was,
// nothing half-written is left, and error names the file and the reason.
bool WriteEngineDataFolder(const std::string& folder, const EngineDataDescription& description, std::string& error);
