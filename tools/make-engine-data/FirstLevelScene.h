// The small scene the first level can hold: a camera, a directional light, a
// lit cube and a checkered plane under a gradient sky, a small cube lit by
// the scene's light probes between a red and a blue lamp (baked into the
// probes only), with the shaders, materials, textures, meshes and probes
// they use, the level's render settings naming the sky (its ambient probe
// the sky's light) and lightmap settings naming the probes. Made in memory
// for the writer to store and destroy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "tools/make-engine-data/EngineDataWriter.h"

class Mesh;
class Object;
struct Vector3f;
namespace Kovex
{
class GameObject;
}

struct FirstLevelScene
{
    // Meshes, textures, the shader and the materials, in the order a reader
    // meets them before their users.
    std::vector<Object*> assets;
    std::vector<Kovex::GameObject*> roots;
    // The level's render settings with the sky material; written in place
    // of the default ones.
    Object* renderSettings = nullptr;
    // The level's lightmap settings naming the probes and, with a baked
    // floor, holding the floor's lightmap; written in place of the default
    // ones.
    Object* lightmapSettings = nullptr;
    // Textures need a device from birth to death: without graphics, a
    // device that draws nothing stands in while the scene exists.
    std::unique_ptr<NullGfxDevice> device;
};

// Registers the classes of the scene's objects (with the object model's
// class registration, before it starts).
void RegisterFirstLevelSceneClasses();
// False when a class the scene needs is not registered. With bakedFloor
// the floor is drawn with a lightmap the writer computes (the sun's light
// and the cube's shadow), lightmap 0 of the level's lightmap settings.
bool MakeFirstLevelScene(FirstLevelScene& scene, bool bakedFloor = false);
void DestroyFirstLevelScene(FirstLevelScene& scene);

// Writes a data folder whose first level holds the scene: the object model
// is started with the given hooks and the scene's classes for the writing
// and cleaned up after it.
bool WriteFirstLevelSceneDataFolder(const std::string& folder, ObjectModelStartupHooks hooks,
                                    EngineDataDescription description, std::string& error);

// The sky's program as the scene's shader holds it: one GLSL text, its
// vertex stage under VERTEX and its fragment stage under FRAGMENT.
const char* FirstLevelSkyProgram();
// The lit program of the cubes and the unbaked floor, in the same form.
const char* FirstLevelLitProgram();

// A box of the given size centred on the origin, four vertices a face so
// that each face has its own normal, uv 0..1 over each face.
Mesh* MakeBoxMesh(const Vector3f& size);
