#include "tools/make-engine-data/EngineDataWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>

#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/Persistent/SerializedObjectWriter.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tools/make-engine-data/BuiltinResources.h"
#include "tools/make-engine-data/FirstLevelScene.h"
#include "tools/make-engine-data/HiddenShaders.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"

namespace
{
struct DestroyObject
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
typedef std::unique_ptr<Object, DestroyObject> ObjectOwner;

// A fresh object of the class with its defaults; null when the class has no
// factory (the class list names no library that makes it).
ObjectOwner MakeDefaultObject(int classID)
{
    const RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr || rtti->isAbstract)
        return ObjectOwner();
    ObjectOwner object(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (object)
        object->Reset();
    return object;
}

typedef std::map<int32_t, SerializedObjectIdentifier> ReferenceTable;

// Where the objects that the ones being added refer to are, read by the
// write hook; any other reference is written as none.
const ReferenceTable* g_WrittenReferences = nullptr;

SerializedObjectIdentifier WrittenReferenceOf(int32_t instanceID)
{
    auto found = g_WrittenReferences->find(instanceID);
    return found != g_WrittenReferences->end() ? found->second : SerializedObjectIdentifier();
}

bool AddObjectsWithReferences(SerializedFileWriter& writer, const std::vector<std::pair<int64_t, Object*>>& objects,
                              const ReferenceTable& references)
{
    const PPtrTransferHooks saved = GetPPtrTransferHooks();
    PPtrTransferHooks hooks = saved;
    hooks.instanceIDToFileAndLocalID = &WrittenReferenceOf;
    g_WrittenReferences = &references;
    SetPPtrTransferHooks(hooks);
    bool added = true;
    for (size_t i = 0; i < objects.size() && added; ++i)
        added = AddObjectToSerializedFile(writer, objects[i].first, *objects[i].second);
    SetPPtrTransferHooks(saved);
    g_WrittenReferences = nullptr;
    return added;
}

// References to the built-in resources point into the built-in file, which
// the player finds under the path the engine asks for it by; the file
// being written names it among its externals when it has any.
ReferenceTable BuiltinReferences(SerializedFileWriter& writer, const BuiltinResources& resources)
{
    ReferenceTable builtin;
    if (resources.objects.empty())
        return builtin;
    ExternalReference external;
    external.pathName = "library/kovex default resources";
    const int32_t fileID = writer.AddExternal(external);
    for (const auto& [localID, object] : resources.objects)
        builtin[object->GetInstanceID()] = SerializedObjectIdentifier{fileID, localID};
    return builtin;
}
}

bool AddObjectsWithLocalReferences(SerializedFileWriter& writer, int64_t firstPathID,
                                   const std::vector<Object*>& objects)
{
    std::vector<std::pair<int64_t, Object*>> placed;
    for (size_t i = 0; i < objects.size(); ++i)
        placed.emplace_back(firstPathID + static_cast<int64_t>(i), objects[i]);
    return AddObjectsWithLocalReferences(writer, placed);
}

bool AddObjectsWithLocalReferences(SerializedFileWriter& writer,
                                   const std::vector<std::pair<int64_t, Object*>>& objects)
{
    ReferenceTable local;
    for (const auto& [pathID, object] : objects)
        local[object->GetInstanceID()].pathID = pathID;
    return AddObjectsWithReferences(writer, objects, local);
}

namespace
{
void Describe(Object& manager, const EngineDataDescription& description)
{
    if (PlayerSettings* player = dynamic_cast<PlayerSettings*>(&manager))
    {
        player->companyName = EngineString(description.companyName.c_str());
        player->productName = EngineString(description.productName.c_str());
        player->bundleIdentifier = EngineString(description.bundleIdentifier.c_str());
        player->bundleVersion = EngineString(description.bundleVersion.c_str());
        player->allowedAutorotateToLandscapeLeft = description.allowLandscape;
        player->allowedAutorotateToLandscapeRight = description.allowLandscape;
    }
    else if (MonoManager* scripting = dynamic_cast<MonoManager*>(&manager))
    {
        scripting->GetAssemblyNames().clear();
        for (const std::string& assembly : description.scriptAssemblies)
            scripting->GetAssemblyNames().push_back(EngineString(assembly.c_str()));
    }
    else if (BuildSettings* build = dynamic_cast<BuildSettings*>(&manager))
    {
        build->scenes.clear();
        for (const std::string& scene : description.scenes)
            build->scenes.push_back(EngineString(scene.c_str()));
        build->m_GraphicsAPIs.assign(description.graphicsAPIs.begin(), description.graphicsAPIs.end());
        build->m_Version = EngineString(kSupportedEngineVersion);
        build->isDebugBuild = false;
    }
}

bool Finish(SerializedFileWriter& writer, const char* name, EngineDataFiles& files, std::string& error)
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    if (!writer.WriteToBytes(bytes))
    {
        error = std::string("could not lay out ") + name;
        return false;
    }
    files[name] = std::move(bytes);
    return true;
}

typedef std::vector<EngineDataDescription::ScriptedObject> ScriptedObjects;

bool WriteObjectsFile(const char* name, const std::vector<int>& classIDs, EngineDataFiles& files, std::string& error,
                      int gameObjects = 0, const ScriptedObjects& scripted = ScriptedObjects(),
                      const std::vector<Object*>& assets = {}, bool withScene = false, bool bakedFloor = false,
                      const BuiltinResources* builtin = nullptr)
{
    SerializedFileWriter writer;
    int64_t pathID = 1;
    bool sceneSettings = false;         // the scene brought the level's render settings
    bool sceneLightmapSettings = false; // and its lightmap settings
    if (gameObjects > 0 || !scripted.empty() || withScene)
    {
        std::vector<Object*> objects;
        std::vector<Kovex::GameObject*> roots;
        std::vector<MonoScript*> scripts;
        std::string unbound;          // a script class whose stored fields could not be set
        std::string refusedComponent; // why an engine component could not be added
        auto addRoot = [&](Kovex::GameObject* gameObject)
        {
            roots.push_back(gameObject);
            objects.push_back(gameObject);
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
                objects.push_back(&gameObject->GetComponentAtIndex(c));
        };
        for (int i = 0; i < gameObjects; ++i)
            addRoot(CreateGameObject(("Object " + std::to_string(i)).c_str(), {"Transform"}));
        // Entries of one name share a game object, made by the first with its
        // transform, components, fields and parent; every object is added
        // once all its behaviours are on it, roots first, then the children
        // in the order they were made (so a parent comes before its child).
        std::map<std::string, Kovex::GameObject*> named;
        std::vector<Kovex::GameObject*> scriptedRoots, scriptedChildren;
        // They are built under a holder that stays inactive, so that their
        // behaviours are only filled: none awakes, enables or is destroyed
        // as a running one would be (a graphic asking for the UI's
        // material, a video player for its plugin). Their own active flags
        // are as described; the holder is not written, so a root's parent
        // is written as none.
        Kovex::GameObject* holder = CreateGameObjectWithHideFlags("Written objects' holder", false, 0, {"Transform"});
        for (const EngineDataDescription::ScriptedObject& entry : scripted)
        {
            Kovex::GameObject*& gameObject = named[entry.name];
            if (gameObject == nullptr)
            {
                const auto& extra = entry.components;
                const bool rect = std::find(extra.begin(), extra.end(), "RectTransform") != extra.end();
                gameObject =
                    CreateGameObjectWithHideFlags(entry.name.c_str(), false, 0, {rect ? "RectTransform" : "Transform"});
                static_cast<Transform*>(gameObject->GetTransform())
                    ->SetParent(static_cast<Transform*>(holder->GetTransform()), kLocalPositionStays);
                gameObject->Activate();
                for (const std::string& component : extra)
                    if (component != "RectTransform" &&
                        AddComponentByClassName(*gameObject, component.c_str(), &refusedComponent) == nullptr &&
                        refusedComponent.empty())
                        refusedComponent = "no component " + component;
                if (entry.componentFields && refusedComponent.empty())
                    entry.componentFields(*gameObject);
                auto parent = entry.parent.empty() ? named.end() : named.find(entry.parent);
                if (parent != named.end() && parent->second != gameObject)
                {
                    static_cast<Transform*>(gameObject->GetTransform())
                        ->SetParent(static_cast<Transform*>(parent->second->GetTransform()), kLocalPositionStays);
                    scriptedChildren.push_back(gameObject);
                }
                else
                {
                    scriptedRoots.push_back(gameObject);
                }
            }
            if (entry.className.empty())
                continue;
            // The script asset before the behaviour that uses it.
            MonoScript* script = static_cast<MonoScript*>(
                Object::Produce(kClassMonoScript, 0, MemLabel::BaseObject, kCreateObjectDefault));
            script->Reset();
            script->Init(EngineString(), EngineString(entry.className.c_str()), EngineString(entry.nameSpace.c_str()),
                         EngineString(entry.assembly.c_str()), false);
            scripts.push_back(script);
            objects.push_back(script);
            std::string refused;
            if (MonoBehaviour* behaviour =
                    static_cast<MonoBehaviour*>(AddComponent(*gameObject, kClassMonoBehaviour, nullptr, &refused)))
            {
                if (!entry.storedFields)
                    behaviour->SetScriptReference(script->GetInstanceID());
                else
                {
                    script->RebuildCache();
                    behaviour->SetScript(script);
                    if (behaviour->GetInstance() != nullptr)
                        entry.storedFields(*behaviour);
                    else if (unbound.empty())
                        unbound = entry.className;
                }
            }
        }
        for (Kovex::GameObject* gameObject : scriptedRoots)
            addRoot(gameObject);
        for (Kovex::GameObject* gameObject : scriptedChildren)
        {
            objects.push_back(gameObject);
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
                objects.push_back(&gameObject->GetComponentAtIndex(c));
        }
        FirstLevelScene scene;
        const bool made = !withScene || MakeFirstLevelScene(scene, bakedFloor);
        objects.insert(objects.end(), scene.assets.begin(), scene.assets.end());
        for (Kovex::GameObject* gameObject : scene.roots)
        {
            objects.push_back(gameObject);
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
                objects.push_back(&gameObject->GetComponentAtIndex(c));
        }
        if (scene.renderSettings != nullptr)
        {
            objects.push_back(scene.renderSettings);
            sceneSettings = true;
        }
        if (scene.lightmapSettings != nullptr)
        {
            objects.push_back(scene.lightmapSettings);
            sceneLightmapSettings = true;
        }
        // The level's objects may refer to each other and to the built-in
        // resources (a text's font).
        ReferenceTable references;
        if (builtin != nullptr)
            references = BuiltinReferences(writer, *builtin);
        std::vector<std::pair<int64_t, Object*>> placed;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            placed.emplace_back(pathID + static_cast<int64_t>(i), objects[i]);
            references[objects[i]->GetInstanceID()] = SerializedObjectIdentifier{0, placed.back().first};
        }
        const bool added =
            unbound.empty() && refusedComponent.empty() && made && AddObjectsWithReferences(writer, placed, references);
        DestroyFirstLevelScene(scene);
        for (Kovex::GameObject* root : roots)
            DestroyObjectImmediateChecked(root, true);
        DestroyObjectImmediateChecked(holder, true);
        for (MonoScript* script : scripts)
            DestroySingleObject(script);
        if (!added)
        {
            error = !unbound.empty() ? "the managed runtime does not know script class " + unbound + " of " + name
                    : !refusedComponent.empty() ? refusedComponent + " in " + name
                                                : std::string("could not write the game objects of ") + name;
            return false;
        }
        pathID += static_cast<int64_t>(objects.size());
    }
    for (int classID : classIDs)
    {
        if ((classID == kClassRenderSettings && sceneSettings) ||
            (classID == kClassLightmapSettings && sceneLightmapSettings))
            continue;
        ObjectOwner object = MakeDefaultObject(classID);
        if (object && !AddObjectToSerializedFile(writer, pathID++, *object))
        {
            error = std::string("could not write class ") + std::to_string(classID) + " into " + name;
            return false;
        }
    }
    if (!assets.empty() && !AddObjectsWithLocalReferences(writer, pathID, assets))
    {
        error = std::string("could not write the assets of ") + name;
        return false;
    }
    return Finish(writer, name, files, error);
}

bool WriteBuiltinResourcesFile(const BuiltinResources& resources, EngineDataFiles& files, std::string& error)
{
    SerializedFileWriter writer;
    if (!AddObjectsWithLocalReferences(writer, resources.objects))
    {
        error = "could not write the built-in resources";
        return false;
    }
    return Finish(writer, "kovex default resources", files, error);
}

// The managers under local ID slot + 1. Their references to built-in
// resources (the script mapper's hidden shaders, the graphics settings'
// always-included ones) point into the built-in
// file, which the player finds under the path the engine asks for it by.
bool WriteGlobalManagersFile(const EngineDataDescription& description, const BuiltinResources& resources,
                             EngineDataFiles& files, std::string& error)
{
    SerializedFileWriter managers;
    const ReferenceTable builtin = BuiltinReferences(managers, resources);
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // A manager made to be written may take its slot; the one a caller
        // runs (a scripting manager binding the scripts) keeps it.
        GameManager* running = GetGlobalManager(slot);
        bool added = true;
        {
            ObjectOwner manager = MakeDefaultObject(Object::StringToClassID(GetGlobalManagerSlotClassName(slot)));
            if (manager)
            {
                Describe(*manager, description);
                if (ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(manager.get()))
                    AddHiddenShadersToScriptMapper(resources.objects, *mapper);
                if (auto* graphics = dynamic_cast<GraphicsSettings*>(manager.get()))
                    AddHiddenShadersNamed(resources.objects, description.alwaysIncludedShaders,
                                          graphics->m_AlwaysIncludedShaders);
                added = AddObjectsWithReferences(managers, {{slot + 1, manager.get()}}, builtin);
            }
        }
        if (running != nullptr)
            SetGlobalManager(slot, running);
        if (!added)
        {
            error = std::string("could not write ") + GetGlobalManagerSlotClassName(slot);
            return false;
        }
    }
    return Finish(managers, "globalgamemanagers", files, error);
}
}

bool BuildEngineDataFiles(const EngineDataDescription& description, EngineDataFiles& files, std::string& error)
{
    files.clear();
    // The built-in resources live while both the managers that refer to
    // them and their own file are written.
    BuiltinResources resources;
    if (!MakeBuiltinResources(resources, description.builtinFontFile, error))
        return false;
    // The scene's level managers; scenes of later subsystems add their
    // objects here. The scene's companion file holds what it preloads.
    const bool built =
        WriteGlobalManagersFile(description, resources, files, error) &&
        WriteObjectsFile("globalgamemanagers.assets", {kClassPreloadData}, files, error) &&
        WriteObjectsFile("level0", {kClassRenderSettings, kClassLightmapSettings}, files, error,
                         description.firstLevelGameObjects, description.firstLevelScripts, description.firstLevelAssets,
                         description.firstLevelScene, description.bakedFloorLightmap, &resources) &&
        WriteObjectsFile("sharedassets0.assets", {kClassPreloadData}, files, error, 0, {}, description.sharedAssets) &&
        (description.secondLevelScripts.empty() ||
         (WriteObjectsFile("level1", {kClassRenderSettings, kClassLightmapSettings}, files, error, 0,
                           description.secondLevelScripts, {}, false, false, &resources) &&
          WriteObjectsFile("sharedassets1.assets", {kClassPreloadData}, files, error))) &&
        WriteBuiltinResourcesFile(resources, files, error) &&
        WriteObjectsFile("Resources/kovex_builtin_extra", {}, files, error);
    DestroyBuiltinResources(resources);
    return built;
}

namespace
{
std::string DataFolderErrno(const std::string& what, int code)
{
    return what + ": " + std::strerror(code);
}

// Writes the whole file, or says why not (the errno text).
bool WriteDataFile(const std::filesystem::path& path, const dynamic_array<uint8_t>& bytes, std::string& error)
{
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0)
    {
        error = DataFolderErrno("could not write " + path.string(), errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t wrote = ::write(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            error = DataFolderErrno("could not write " + path.string(), wrote < 0 ? errno : ENOSPC);
            ::close(file);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    if (::fsync(file) != 0 || ::close(file) != 0)
    {
        error = DataFolderErrno("could not write " + path.string(), errno);
        return false;
    }
    return true;
}

// Puts the fresh folder where the old one (if any) was in one step; the
// old one ends at the fresh one's name, for the caller to remove.
bool SwapDataFolderIn(const std::filesystem::path& fresh, const std::filesystem::path& folder, std::string& error)
{
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno == ENOENT && ::rename(fresh.c_str(), folder.c_str()) == 0)
        return true;
    error = DataFolderErrno("could not put " + folder.string() + " in place", errno);
    return false;
}
}

bool WriteEngineDataFolder(const std::string& folderText, const EngineDataDescription& description, std::string& error)
{
    EngineDataFiles files;
    if (!BuildEngineDataFiles(description, files, error))
        return false;
    // Every file goes into a new folder beside the data folder, which then
    // replaces it whole: a failed write (a full disk, a folder where a file
    // goes) leaves the old folder as it was and no half-written files.
    std::filesystem::path folder = std::filesystem::path(folderText).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::error_code failure;
    std::filesystem::create_directories(folder.parent_path(), failure);
    if (failure)
    {
        error = "could not make " + folder.parent_path().string() + ": " + failure.message();
        return false;
    }
    if (std::filesystem::exists(folder, failure) && !std::filesystem::is_directory(folder, failure))
    {
        error = DataFolderErrno("could not write " + folder.string(), ENOTDIR);
        return false;
    }
    std::string pattern = (folder.parent_path() / ("." + folder.filename().string() + ".partial-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        error = DataFolderErrno("could not write " + folder.string(), errno);
        return false;
    }
    const std::filesystem::path fresh = pattern;
    bool written = true;
    for (const auto& [name, bytes] : files)
    {
        const std::filesystem::path path = fresh / name;
        std::filesystem::create_directories(path.parent_path(), failure);
        if (failure)
        {
            error = "could not write " + (folder / name).string() + ": " + failure.message();
            written = false;
            break;
        }
        if (!WriteDataFile(path, bytes, error))
        {
            // Name the file where it was meant to go, not the temporary one.
            error.replace(error.find(path.string()), path.string().size(), (folder / name).string());
            written = false;
            break;
        }
    }
    if (written)
        written = SwapDataFolderIn(fresh, folder, error);
    std::filesystem::remove_all(fresh, failure);
    return written;
}
