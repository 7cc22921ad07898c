/*
 * Serves texture id 0 from a hook table built on first use, so static initialisers may already
 * fill it.
 */
#include "Runtime/GfxDevice/DefaultTextureHooks.h"

DefaultTextureHooks& GetDefaultTextureHooks()
{
    static DefaultTextureHooks hooks;
    return hooks;
}

TextureID TextureOrDefault(TextureID id, int dimension)
{
    const DefaultTextureHooks& hooks = GetDefaultTextureHooks();
    if (id != 0 || hooks.defaultTextureID == nullptr)
        return id;
    return hooks.defaultTextureID(dimension);
}
