#include "Runtime/Text/TextRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
Object* ProduceFont(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW_ALIGNED(Font, label, 16)(label);
}

void RegisterTextRenderingModule(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreateTextRenderingModule);
    block.setup.Register([] {});
    block.cleanup.Register(&DestroyTextRenderingModule);
}

ModuleRegistration s_TextRenderingModuleRegistration(&RegisterTextRenderingModule);
}  // namespace

void RegisterTextClasses()
{
    ProvideClassFactory(kClassFont, &ProduceFont, static_cast<int>(sizeof(Font)));
    SetClassLifecycleCallbacks(kClassFont, &Font::InitializeClass, &Font::CleanupClass);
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
}  // namespace TextRenderingPrivate

Font* GetBuiltinFont()
{
    // Looked up once; its instance ID is kept, so a destroyed font answers null.
    static const int32_t instanceID = [] {
        Object* resource = GetBuiltinResourceManager().GetResource(kClassFont, "Arial.ttf");
        return resource != nullptr ? resource->GetInstanceID() : 0;
    }();
    return instanceID != 0 ? dynamic_cast<Font*>(FindInstanceIDInMap(instanceID)) : nullptr;
}
