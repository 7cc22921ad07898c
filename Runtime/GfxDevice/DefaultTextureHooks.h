// What the device layer needs of the shader library's default textures: a
// display list replayed with a built-in texture that has nothing bound
// (TextureID 0) binds the default texture of that texture's dimension, as a
// shader's own properties do. The default-texture table sits in the shader
// library above the device, which installs this when it fills the table;
// with none installed, TextureID 0 stays as it is.
#pragma once

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

struct DefaultTextureHooks
{
    TextureID (*defaultTextureID)(int dimension) = nullptr;
};

// The process's hooks, for the shader library to fill.
DefaultTextureHooks& GetDefaultTextureHooks();

// The texture to bind for id: id itself, or the default texture of the
// dimension when id is 0 and the hook is installed.
TextureID TextureOrDefault(TextureID id, int dimension);
