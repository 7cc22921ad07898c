/*
 * Registers the camera-effects classes with the render-loop tests during static initialisation. It
 * also gives tests a global script mapper, through which a shader is found by name, and a filter
 * that logs its calls instead of drawing. The mapper and the log both outlive a single test, so a
 * test has to drop the one with ForgetPublishedShaders and clear the other itself.
 */
#include "tests/Runtime/Camera/Effects/CameraEffectsTestSupport.h"

#include "Runtime/Camera/Effects/CameraEffectsRegistration.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// The script mapper's global manager slot.
constexpr int kScriptMapperManagerSlot = 4;
// The comma expression turns the registration call into an initialiser, which is what makes it run
// without any test calling it.
const bool g_EffectClassesAdded = (AddRenderLoopTestClasses(&RegisterCameraEffectClasses), true);
}

void PublishShaderByName(Shader& shader, const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
    {
        mapper = dynamic_cast<ScriptMapper*>(
            Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
        SetGlobalManager(kScriptMapperManagerSlot, mapper);
    }
    mapper->GetShaders().Add(&shader, name);
}

void ForgetPublishedShaders()
{
    if (ScriptMapper* mapper = GetScriptMapper())
    {
        // The slot is emptied before the mapper dies, so the global never refers to a destroyed
        // object.
        SetGlobalManager(kScriptMapperManagerSlot, nullptr);
        DestroySingleObject(mapper);
    }
}

std::vector<FilterCall>& RecordedFilterCalls()
{
    static std::vector<FilterCall> calls;
    return calls;
}

void RecordingFilter(Kovex::Component* component, RenderTexture* source, RenderTexture* destination)
{
    const Kovex::GameObject* gameObject = component->GetGameObjectPtr();
    RecordedFilterCalls().push_back({gameObject->FindComponentIndex(component), source, destination});
}
