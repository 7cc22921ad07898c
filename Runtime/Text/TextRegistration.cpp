/*
 * Joins the text code to the engine: a static registration object hands the module's create and
 * destroy calls to the module life cycle, and RegisterTextClasses gives the class registry a
 * factory and lifecycle callbacks for fonts and text meshes. GetBuiltinFont stands apart: it finds
 * the default font by name on first use and remembers its instance ID between calls.
 */
#include "Runtime/Text/TextRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
Object* ProduceFont(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW_ALIGNED(Font, label, 16)(label);
}

Object* ProduceTextMesh(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(TextMesh, label)(label);
}

void RegisterTextRenderingModule(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreateTextRenderingModule);
    block.setup.Register([] {});
    block.cleanup.Register(&DestroyTextRenderingModule);
}

ModuleRegistration s_TextRenderingModuleRegistration(&RegisterTextRenderingModule);
} // namespace

void RegisterTextClasses()
{
    ProvideClassFactory(kClassFont, &ProduceFont, static_cast<int>(sizeof(Font)));
    SetClassLifecycleCallbacks(kClassFont, &Font::InitializeClass, &Font::CleanupClass);
    ProvideClassFactory(TextMesh::kClassID, &ProduceTextMesh, static_cast<int>(sizeof(TextMesh)));
    SetClassLifecycleCallbacks(TextMesh::kClassID, &TextMesh::InitializeClass, nullptr);
}

namespace TextRenderingPrivate
{
void Font::InitializeClass()
{
    InitializeFreeType();
    RegisterAllowNameConversion("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    CleanupFreeType();
    CleanupOSFontCaches();
}
} // namespace TextRenderingPrivate

Font* GetBuiltinFont()
{
    // Kept once found. Looked up again while the resource table is not
    // filled yet (a lookup then would keep "none" for good) and after the
    // font it named went away (unloaded, or the player started again).
    static int32_t instanceID = 0;
    static bool lookedUp = false;
    if (instanceID != 0)
    {
        // The ID is resolved again on each call instead of keeping a pointer, so a font that was
        // destroyed gives null here and not a dangling pointer.
        if (Font* font = dynamic_cast<Font*>(FindInstanceIDInMap(instanceID)))
            return font;
        instanceID = 0;
        lookedUp = false;
    }
    if (lookedUp || !IsBuiltinResourceManagerInitialized())
        return nullptr;
    // Set before the lookup so that a failure is remembered too: the ID stays 0, and later calls
    // return null at the test above without asking the resource manager again.
    lookedUp = true;
    Font* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(kClassFont, "Arial.ttf"));
    instanceID = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}
