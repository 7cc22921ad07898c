// The objects of the built-in resource file that the engine asks for by
// name: the default font "Arial.ttf", a dynamic font carrying the DejaVu
// Sans file that tools/setup installs, the texture its atlas lives in and
// its material (the atlas its main texture, over "Font.shader"), the
// meshes of the deferred light volumes, the hidden shaders, the shaders of
// the GUI's blit and blend materials and, while the
// managed runtime runs the engine assembly and the GUI module, the default
// GUI skin with its textures and script.
// Made in memory for the writer to store and destroy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"

class Object;

struct BuiltinResources
{
    // (local ID in the file, object), users after what they use.
    std::vector<std::pair<int64_t, Object*>> objects;
    // Textures need a device from birth to death: without graphics, a
    // device that draws nothing stands in while they exist.
    std::unique_ptr<NullGfxDevice> device;
};

// Nothing is made when the font or texture class is not registered; false
// with error set when the font file cannot be read.
bool MakeBuiltinResources(BuiltinResources& resources, const std::string& fontFile, std::string& error);
void DestroyBuiltinResources(BuiltinResources& resources);
