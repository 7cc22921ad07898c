// Sprites, their data utility, sorting layers and text assets as scripts
// reach them: values by address, the sprite's texture as its wrapper (null
// when it has none) and a text asset's contents as a string or its bytes.
#include <cstring>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using namespace RenderingBindings;

Sprite& SpriteOf(ScriptingObjectPtr self)
{
    return Receiver<Sprite>(self);
}

void Sprite_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SpriteOf(self).GetRect();
}

float Sprite_Get_Custom_PropPixelsPerUnit(ScriptingObjectPtr self)
{
    return SpriteOf(self).GetPixelsToUnits();
}

ScriptingObjectPtr Sprite_Get_Custom_PropTexture(ScriptingObjectPtr self)
{
    Texture2D* texture = SpriteOf(self).GetRenderData().texture;
    return WrapperOrNull(texture);
}

// A tight-packed sprite's texture rectangle bounds its outline only, so it
// is no rectangle a script could use.
void Sprite_CUSTOM_INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* value)
{
    const SpriteRenderData& data = SpriteOf(self).GetRenderData();
    if (!data.IsRectanglePacked())
        RaiseKovexException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *value = data.textureRect;
}

void Sprite_CUSTOM_INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* value)
{
    *value = SpriteOf(self).GetBorder();
}

void DataUtility_CUSTOM_GetInnerUV(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = SpriteOf(sprite).GetInnerUVs();
}

void DataUtility_CUSTOM_GetOuterUV(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = SpriteOf(sprite).GetOuterUVs();
}

void DataUtility_CUSTOM_GetPadding(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = SpriteOf(sprite).GetPadding();
}

void DataUtility_CUSTOM_GetMinSize(ScriptingObjectPtr sprite, Vector2f* value)
{
    *value = SpriteOf(sprite).GetMinSize();
}

// The layer's place relative to the default layer; 0 for an unknown ID or
// before the tag manager exists.
int SortingLayer_CUSTOM_GetLayerValueFromID(int id)
{
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(id) : 0;
}

// The text ends at its first NUL byte; the bytes are all of them.
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    return scripting_string_new(Receiver<TextAsset>(self).GetScript().c_str());
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    const EngineString& text = Receiver<TextAsset>(self).GetScript();
    ScriptingArrayPtr array =
        NewValueArray(GetScriptingManager().GetCommonClasses().byteClass, 1, uint32_t(text.size()));
    if (!text.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, 1), text.data(), text.size());
    return array;
}
}

namespace RenderingBindings
{
// The calls of the managed classes' tables (scripts/engine/Sprite.bindings,
// DataUtility.bindings, SortingLayer.bindings, TextAsset.bindings).
#include "Runtime/Renderers/Managed/SpriteBindings.calls.inc"

void RegisterSpriteCalls()
{
    RegisterModuleCalls(kSpriteBindingsCalls);
}
}
