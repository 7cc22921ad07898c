#include "scripts/engine/RenderingAssets.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/DataUtility.bindings.inc"
#include "scripts/engine/GUIElement.bindings.inc"
#include "scripts/engine/GUILayer.bindings.inc"
#include "scripts/engine/Gizmos.bindings.inc"
#include "scripts/engine/Light.bindings.inc"
#include "scripts/engine/ResourceRequest.bindings.inc"
#include "scripts/engine/Resources.bindings.inc"
#include "scripts/engine/SortingLayer.bindings.inc"
#include "scripts/engine/Sprite.bindings.inc"
#include "scripts/engine/TextAsset.bindings.inc"

Object* Resources_Load(ZarvikObject*, ZarvikString* path, const ZarvikMethod*)
{
    return Resources_LoadOfType(nullptr, path, TypeOf<Object>(), nullptr);
}
Object* ResourceRequest_get_asset(ResourceRequest* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return Resources_LoadOfType(nullptr, self->m_Path, self->m_Type, nullptr);
}

void RegisterRenderingAssets(ZarvikImage* image)
{
    DeclareSpriteClass(image);
    RegisterSpriteMethods();
    DeclareDataUtilityClass(image);
    DeclareSortingLayerClass(image);
    DeclareLightClass(image);
    RegisterLightMethods();
    DeclareGizmosClass(image);
    DeclareGUIElementClass(image);
    RegisterGUIElementMethods();
    DeclareGUILayerClass(image);
    RegisterGUILayerMethods();
    DeclareResourcesClass(image);
    DeclareResourceRequestClass(image);
    RegisterResourceRequestMethods();
    DeclareTextAssetClass(image);
    RegisterTextAssetMethods();
}
}
