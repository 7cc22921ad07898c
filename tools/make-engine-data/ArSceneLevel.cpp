#include "tools/make-engine-data/ArSceneLevel.h"

#include <filesystem>

#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/ar/DataSet.h"
#include "platform/ar/TargetPicture.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/ArScreenComponents.h"

namespace
{
using namespace AppScripts;

// The behaviours whose fields refer to the player, and the screen manager
// and its menu, bound in any order: the references are set once all of a
// kind are.
struct Bound
{
    TargetVideoPlaybackObject* player = nullptr;
    VideoTrackableHandlerObject* handler = nullptr;
    ArSceneStateObject* controller = nullptr;
    ArScreenManagerObject* screens = nullptr;
    ArOptionsMenuObject* menu = nullptr;
    void Link()
    {
        if (screens != nullptr && menu != nullptr)
            screens->menuHandler = menu;
        if (player == nullptr || handler == nullptr || controller == nullptr)
            return;
        handler->videoPlayback = player;
        controller->videoPlayback = player;
    }
};

Bound& Bindings()
{
    static Bound bound;
    return bound;
}

template <class T>
T* InstanceOf(::MonoBehaviour& behaviour)
{
    return reinterpret_cast<T*>(behaviour.GetInstance());
}

EngineDataDescription::ScriptedObject Entry(const char* object, const char* className,
                                            std::function<void(::MonoBehaviour&)> fields)
{
    EngineDataDescription::ScriptedObject entry;
    entry.name = object;
    entry.className = className;
    entry.assembly = "Assembly-CSharp.dll";
    entry.storedFields = std::move(fields);
    return entry;
}
}

std::string ArSceneTargetName()
{
    return "target" + std::to_string(ar::kBuiltInTargetSeed);
}

std::vector<EngineDataDescription::ScriptedObject> ArSceneLevelObjects(const std::string& dataSetPath)
{
    Bindings() = {};
    return {
        Entry("Player", "TargetVideoPlayback",
              [](::MonoBehaviour& b)
              {
                  auto* player = InstanceOf<TargetVideoPlaybackObject>(b);
                  player->autoPlay = true;
                  player->loop = false;
                  Bindings().player = player;
                  Bindings().Link();
              }),
        Entry("ARCamera", "ArCameraBehaviour",
              [dataSetPath](::MonoBehaviour& b)
              {
                  auto* camera = InstanceOf<ArCameraBehaviourObject>(b);
                  camera->dataSets = zarvik_string_new(dataSetPath.c_str());
                  camera->cameraDirection = 1;
              }),
        Entry("StarCard", "ImageTargetBehaviour",
              [](::MonoBehaviour& b) {
                  InstanceOf<ImageTargetBehaviourObject>(b)->trackableName =
                      zarvik_string_new(ArSceneTargetName().c_str());
              }),
        Entry("StarCard", "TargetVideoTrackableHandler",
              [](::MonoBehaviour& b)
              {
                  auto* handler = InstanceOf<VideoTrackableHandlerObject>(b);
                  handler->videoName = zarvik_string_new(kArSceneTargetVideo);
                  Bindings().handler = handler;
                  Bindings().Link();
              }),
        Entry("Controller", "ArSceneState",
              [](::MonoBehaviour& b)
              {
                  Bindings().controller = InstanceOf<ArSceneStateObject>(b);
                  Bindings().Link();
              }),
        // The screens: the start-up screen runs the tap input before the
        // manager reads its taps; the menu is the manager's.
        Entry("Screens", "ArStartupScreen", [](::MonoBehaviour&) {}),
        Entry("Screens", "ArOptionsMenu",
              [](::MonoBehaviour& b)
              {
                  Bindings().menu = InstanceOf<ArOptionsMenuObject>(b);
                  Bindings().Link();
              }),
        Entry("Screens", "ArScreenManager",
              [](::MonoBehaviour& b)
              {
                  auto* screens = InstanceOf<ArScreenManagerObject>(b);
                  screens->aboutTitle = zarvik_string_new(kArSceneAboutTitle);
                  screens->splashSeconds = 4.0f;
                  Bindings().screens = screens;
                  Bindings().Link();
              }),
    };
}

bool WriteArSceneDataSet(const std::string& path, std::string& error)
{
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    ar::DataSetTarget target;
    target.name = ArSceneTargetName();
    target.width = 0.2f;
    target.extendedTrackingAllowed = true;
    target.pictureFile = target.name + ".png";
    target.picture = ar::makeTargetPicture();
    return ar::writeDataSetFile(path, {target}, error);
}
