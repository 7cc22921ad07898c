/*
 * Builds script classes whose methods are native functions, and gives tests a way to attach them
 * and see what they did. StartRenderTestScripts comes first, since it supplies the classes that
 * AddScriptComponent takes. Counters keep their results in their own script instance, while image
 * filters go through one file-wide function pointer and one event list. Those two outlive a single
 * test, and nothing here resets them between tests.
 */
#include "tests/Runtime/Camera/RenderLoops/ScriptedRenderTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Native layout of a counter's script instance. The fields registered by member pointer and the
// casts in the accessors below both rely on it.
struct CounterScript : TestEngineObject
{
    int32_t calls;
    int32_t lastCameraID;
    static inline ZarvikClass* zarvik_class;
};

RenderImageBody g_RenderImageBody = nullptr;

void Script_ctor(TestEngineObject*, const ZarvikMethod*) {}

// Records ID 0 when the render manager has no current camera, so a call made outside a camera
// render can be told from one made inside.
void Counter_OnRenderObject(CounterScript* self, const ZarvikMethod*)
{
    ++self->calls;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    self->lastCameraID = camera != nullptr ? camera->GetInstanceID() : 0;
}

// Shared by the plain, opaque and tone-mapping filters. The body gets only the two textures, not
// the script that was called. With no body set, nothing is written to the destination.
void Filter_OnRenderImage(TestEngineObject*, ZarvikObject* source, ZarvikObject* destination, const ZarvikMethod*)
{
    if (g_RenderImageBody != nullptr)
        g_RenderImageBody(ScriptingObjectToObject<RenderTexture>(source),
                          ScriptingObjectToObject<RenderTexture>(destination));
}
void Starting_Start(TestEngineObject*, const ZarvikMethod*)
{
    RenderScriptEvents().push_back("Start");
}

// Only notes the call; the body set through SetRenderImageBody is not run for this class.
void Starting_OnRenderImage(TestEngineObject*, ZarvikObject*, ZarvikObject*, const ZarvikMethod*)
{
    RenderScriptEvents().push_back("OnRenderImage");
}
} // namespace

std::vector<std::string>& RenderScriptEvents()
{
    static std::vector<std::string> events;
    return events;
}

const RenderTestScripts& StartRenderTestScripts()
{
    // The initialiser runs once per process, so the image and its classes are registered a single
    // time however many suites or tests call this function.
    static const RenderTestScripts scripts = []
    {
        const TestEngineClasses& engine = GetTestEngineClasses();
        ZarvikImage* image = zarvik::register_image("RenderScripts.dll");
        RenderTestScripts made{};
        made.renderObjectCounter =
            zarvik::ClassDef<CounterScript>(image, "", "RenderObjectCounter", engine.monoBehaviour)
                .field("calls", &CounterScript::calls)
                .field("lastCameraID", &CounterScript::lastCameraID)
                .method<&Script_ctor>(".ctor")
                .method<&Counter_OnRenderObject>("OnRenderObject")
                .done();
        auto filter = [&](const char* name, ZarvikClass* attribute)
        {
            zarvik::ClassDef<TestEngineObject> def(image, "", name, engine.monoBehaviour);
            def.method<&Script_ctor>(".ctor").method<&Filter_OnRenderImage>("OnRenderImage");
            if (attribute != nullptr)
                def.method_attribute(attribute);
            return def.done();
        };
        // The attributes belong to the engine's assembly.
        auto attribute = [&](const char* name) {
            return zarvik::ClassDef<ZarvikObject>(engine.image, "KovexEngine", name, zarvik::corlib().attribute).done();
        };
        made.imageFilter = filter("ImageFilterScript", nullptr);
        made.opaqueImageFilter = filter("OpaqueImageFilterScript", attribute("ImageEffectOpaque"));
        made.toLDRImageFilter = filter("ToneMappingImageFilterScript", attribute("ImageEffectTransformsToLDR"));
        made.startingImageFilter =
            zarvik::ClassDef<TestEngineObject>(image, "", "StartingImageFilterScript", engine.monoBehaviour)
                .method<&Script_ctor>(".ctor")
                .method<&Starting_Start>("Start")
                .method<&Starting_OnRenderImage>("OnRenderImage")
                .done();
        // Several script classes above share this C++ type, so its one static can't stand for each
        // of them; it is left at the engine's object class.
        TestEngineObject::zarvik_class = engine.object;
        return made;
    }();
    // Outside the initialiser, so this runs on every call, and after the classes of the named
    // assembly have been defined.
    StartTestScripting({"RenderScripts.dll"});
    FillCoreScriptingClasses();
    return scripts;
}

MonoBehaviour* AddScriptComponent(Kovex::GameObject& gameObject, ZarvikClass* klass)
{
    // A null instance gives a null result, which callers must check before use.
    ScriptingObjectPtr instance = AddComponentByScriptingType(gameObject, scripting_class_get_type_object(klass));
    return instance != nullptr ? static_cast<MonoBehaviour*>(ScriptingWrapperGetCachedPtr(instance)) : nullptr;
}

int32_t RenderObjectCalls(MonoBehaviour& counter)
{
    // The cast is unchecked: the behaviour must have been made from renderObjectCounter.
    return reinterpret_cast<CounterScript*>(counter.GetInstance())->calls;
}

int32_t LastRenderObjectCameraID(MonoBehaviour& counter)
{
    return reinterpret_cast<CounterScript*>(counter.GetInstance())->lastCameraID;
}

void SetRenderImageBody(RenderImageBody body)
{
    // Stays in force until the next call; pass null to turn it off.
    g_RenderImageBody = body;
}
