/*
 * Holds the one shared entry, null until something fills it in.
 */
#include "Runtime/Loading/TextureUploadLoadingHooks.h"

TextureUploadLoadingHooks& GetTextureUploadLoadingHooks()
{
    static TextureUploadLoadingHooks hooks;
    return hooks;
}
