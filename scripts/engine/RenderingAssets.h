// The engine assembly's smaller rendering and asset classes: sprites and
// their geometry for the UI, sorting layers, lights' colour, gizmos, the
// GUI layer's hit test, resources (with the request of an asynchronous
// load) and text assets.
#pragma once

#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
struct Sprite : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct Light : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct GUILayer : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct GUIElement : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct TextAsset : Object
{
    static inline ZarvikClass* zarvik_class;
};
struct ResourceRequest : AsyncOperation
{
    ZarvikString* m_Path;
    ZarvikObject* m_Type;
    static inline ZarvikClass* zarvik_class;
};

// After the yield instructions: ResourceRequest derives from AsyncOperation.
void RegisterRenderingAssets(ZarvikImage* image);
}

// The members of these classes (their .bindings tables).
#include "scripts/engine/DataUtility.bindings.h"
#include "scripts/engine/GUIElement.bindings.h"
#include "scripts/engine/GUILayer.bindings.h"
#include "scripts/engine/Gizmos.bindings.h"
#include "scripts/engine/Light.bindings.h"
#include "scripts/engine/ResourceRequest.bindings.h"
#include "scripts/engine/Resources.bindings.h"
#include "scripts/engine/SortingLayer.bindings.h"
#include "scripts/engine/Sprite.bindings.h"
#include "scripts/engine/TextAsset.bindings.h"
