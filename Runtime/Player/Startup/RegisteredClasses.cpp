// The engine's class list: every class the player knows by ID, name and
// base, registered bases first at start-up. The classes built here get their
// factories from this list; the others from their own libraries.
#include "Runtime/Player/Startup/RegisteredClasses.h"

#include <utility>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EmptyManagers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"

namespace
{
struct ClassEntry
{
    int classID;
    int baseClassID;
    const char* name;
    bool isAbstract;
    ObjectFactory factory;
    int instanceSize;
};

template <class T>
Object* ProduceObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

template <class T>
constexpr ClassEntry Built(int id, int base, const char* name)
{
    return ClassEntry{id, base, name, false, &ProduceObject<T>, static_cast<int>(sizeof(T))};
}

constexpr ClassEntry Abstract(int id, int base, const char* name, int size = 0)
{
    return ClassEntry{id, base, name, true, nullptr, size};
}

// A class its own library builds: that library's registration provides the
// factory and size (ProvideClassFactory); a program without the library
// knows the class by ID, name and base only.
constexpr ClassEntry Provided(int id, int base, const char* name)
{
    return ClassEntry{id, base, name, false, nullptr, 0};
}

// A global or level manager: its library's factory where one is linked (or
// built at all), else an empty manager of the class ID (EmptyManagers.h).
template <int kID>
constexpr ClassEntry GlobalManager(const char* name)
{
    return Built<EmptyManager<kID, GlobalGameManager>>(kID, kClassGlobalGameManager, name);
}

constexpr ClassEntry kClasses[] = {
    Built<Kovex::GameObject>(1, 18, "GameObject"),
    Built<Kovex::Component>(2, 18, "Component"),
    Abstract(3, 9, "LevelGameManager", sizeof(LevelGameManager)),
    Built<Transform>(4, 2, "Transform"),
    Built<TimeManager>(5, 6, "TimeManager"),
    Abstract(6, 9, "GlobalGameManager", sizeof(GlobalGameManager)),
    Abstract(8, 2, "Behaviour", sizeof(Behaviour)),
    Abstract(9, 0, "GameManager", sizeof(GameManager)),
    GlobalManager<11>("AudioManager"),
    GlobalManager<13>("InputManager"),
    Built<EditorExtension>(18, 0, "EditorExtension"),
    GlobalManager<19>("Physics2DSettings"),
    Provided(20, 8, "Camera"),
    Provided(21, 130, "Material"),
    Provided(23, 25, "MeshRenderer"),
    Abstract(25, 2, "Renderer"),
    Abstract(27, 130, "Texture"),
    Provided(28, 27, "Texture2D"),
    GlobalManager<30>("GraphicsSettings"),
    Provided(33, 2, "MeshFilter"),
    Provided(43, 130, "Mesh"),
    Built<QualitySettings>(47, 6, "QualitySettings"),
    Provided(48, 49, "Shader"),
    Built<TextAsset>(49, 130, "TextAsset"),
    Abstract(53, 8, "Collider2D"),
    Provided(54, 2, "Rigidbody"),
    Provided(55, 6, "PhysicsManager"),
    Abstract(56, 2, "Collider"),
    Provided(64, 56, "MeshCollider"),
    Provided(65, 56, "BoxCollider"),
    Provided(74, 207, "AnimationClip"),
    Built<TagManager>(78, 6, "TagManager"),
    Provided(81, 180, "AudioListener"),
    Provided(82, 180, "AudioSource"),
    Provided(83, 271, "AudioClip"),
    Provided(84, 27, "RenderTexture"),
    Provided(89, 28, "Cubemap"),
    Provided(92, 8, "GUILayer"),
    Abstract(93, 130, "RuntimeAnimatorController"),
    Built<ScriptMapper>(94, 6, "ScriptMapper"),
    Provided(95, 320, "Animator"),
    Built<DelayedCallManager>(98, 6, "DelayedCallManager"),
    Provided(102, 2, "TextMesh"),
    Provided(104, 3, "RenderSettings"),
    Provided(108, 8, "Light"),
    Provided(111, 8, "Animation"),
    Built<MonoBehaviour>(114, 8, "MonoBehaviour"),
    Built<MonoScript>(115, 49, "MonoScript"),
    Built<MonoManager>(116, 6, "MonoManager"),
    Provided(117, 27, "Texture3D"),
    Provided(124, 8, "FlareLayer"),
    Provided(128, 130, "Font"),
    Built<PlayerSettings>(129, 6, "PlayerSettings"),
    Abstract(130, 18, "NamedObject", sizeof(NamedObject)),
    Built<BuildSettings>(141, 6, "BuildSettings"),
    Provided(137, 25, "SkinnedMeshRenderer"),
    Built<AssetBundle>(142, 130, "AssetBundle"),
    Built<ResourceManager>(147, 6, "ResourceManager"),
    Provided(148, 8, "NetworkView"),
    GlobalManager<149>("NetworkManager"),
    Built<PreloadData>(150, 130, "PreloadData"),
    GlobalManager<155>("MasterServerInterface"),
    Provided(157, 3, "LightmapSettings"),
    Provided(158, 27, "WebCamTexture"),
    Abstract(180, 8, "AudioBehaviour"),
    Provided(200, 130, "ShaderVariantCollection"),
    Abstract(207, 130, "Motion"),
    Provided(212, 25, "SpriteRenderer"),
    Provided(213, 130, "Sprite"),
    Provided(222, 2, "CanvasRenderer"),
    Provided(223, 8, "Canvas"),
    Built<UI::RectTransform>(224, 4, "RectTransform"),
    Provided(225, 8, "CanvasGroup"),
    Provided(258, 130, "LightProbes"),
    Abstract(271, 130, "SampleClip"),
    Built<RuntimeInitializeOnLoadManager>(300, 6, "RuntimeInitializeOnLoadManager"),
    Abstract(320, 8, "DirectorPlayer"),
};

const ClassEntry* FindEntry(int classID)
{
    for (const ClassEntry& entry : kClasses)
        if (entry.classID == classID)
            return &entry;
    return nullptr;
}

void RegisterObjectClass()
{
    Object::RegisterClass(kClassObject, -1, "Object", sizeof(Object), nullptr, true);
}

// Bases first: a class may have a lower ID than its base.
void RegisterEntry(int classID)
{
    if (Object::ClassIDToRTTI(classID) != nullptr)
        return;
    if (classID == kClassObject)
    {
        RegisterObjectClass();
        return;
    }
    const ClassEntry* entry = FindEntry(classID);
    if (entry == nullptr)
        return;
    if (Object::ClassIDToRTTI(entry->baseClassID) == nullptr)
        RegisterEntry(entry->baseClassID);
    const ProvidedClassFactory* provided = FindProvidedClassFactory(classID);
    Object::RegisterClass(entry->classID, entry->baseClassID, entry->name,
                          provided != nullptr ? provided->instanceSize : entry->instanceSize,
                          provided != nullptr ? provided->factory : entry->factory, entry->isAbstract);
}

template <int kID>
void RegisterTableClass()
{
    RegisterEntry(kID);
}

// The start-up callbacks of the classes built here; the other classes'
// callbacks come with their subsystems.
void RegisterCallbacksFor(int classID, ClassCallback registerClass)
{
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
    if (classID == kClassGameObject)
    {
        initialize = &Kovex::GameObject::InitializeClass;
        cleanup = &Kovex::GameObject::CleanupClass;
    }
    else if (classID == kClassBehaviour)
    {
        initialize = &Behaviour::InitializeClass;
        cleanup = &Behaviour::CleanupClass;
    }
    else if (classID == kClassRectTransform)
    {
        initialize = &UI::RectTransform::InitializeClass;
        cleanup = &UI::RectTransform::CleanupClass;
    }
    else if (classID == kClassMonoBehaviour)
    {
        initialize = &MonoBehaviour::InitializeClass;
    }
    else if (classID == kClassPlayerSettings)
    {
        initialize = &PlayerSettings::InitializeClass;
        postInitialize = &PlayerSettings::PostInitializeClass;
    }
    else if (classID == kClassTimeManager)
    {
        initialize = &TimeManager::InitializeClass;
        cleanup = &TimeManager::CleanupClass;
    }
    else if (classID == kClassRuntimeInitializeOnLoadManager)
    {
        initialize = &RuntimeInitializeOnLoadManager::InitializeClass;
        cleanup = &RuntimeInitializeOnLoadManager::CleanupClass;
    }
    RegisterClassCallbacks(classID, registerClass, initialize, postInitialize, cleanup);
}

template <size_t... kIndices>
void RegisterEveryEntry(std::index_sequence<kIndices...>)
{
    (RegisterCallbacksFor(kClasses[kIndices].classID, &RegisterTableClass<kClasses[kIndices].classID>), ...);
}
}

void RegisterAllClasses()
{
    RegisterEveryEntry(std::make_index_sequence<sizeof(kClasses) / sizeof(kClasses[0])>());
}

ObjectModelStartupHooks EngineClassListHooks()
{
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    return hooks;
}
