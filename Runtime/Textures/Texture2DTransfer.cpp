/*
 * Generates Texture2D's serialisation code from the transfer template its header defines.
 */
#include "Runtime/Textures/Texture2DTransfer.h"

#include "Runtime/Objects/ObjectSerialize.h"

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
INSTANTIATE_OBJECT_TRANSFER(Texture2D)
