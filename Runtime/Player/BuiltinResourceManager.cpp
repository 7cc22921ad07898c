/*
 * Maps a built-in asset's name and class to its place in the resource file and loads it from there
 * on request. Start-up callbacks create and delete the one manager; InitializeResources turns the
 * constant tables below into rows with instance IDs, sorts them and opens loading. GetResource
 * then searches those rows by halves, so the order set by ResourceLess is shared by sorting and
 * searching. GetBuiltinResourceLocalID and the skin texture functions read the constant tables
 * directly and work without a manager.
 */
#include "Runtime/Player/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

namespace
{
BuiltinResourceManager* g_BuiltinResources = nullptr;
// Kept apart from the pointer, since a manager can exist while its table is still empty.
bool g_BuiltinResourcesInitialized = false;

void CreateBuiltinResourceManager(void*)
{
    // GetBuiltinResourceManager may have made the manager already; that one is kept, with whatever
    // its table holds.
    if (g_BuiltinResources == nullptr)
        g_BuiltinResources = new BuiltinResourceManager;
}

void DeleteBuiltinResourceManager(void*)
{
    // Both globals are reset after the delete, so a later start-up in the same process creates a
    // new manager and reports it as not yet filled.
    delete g_BuiltinResources;
    g_BuiltinResources = nullptr;
    g_BuiltinResourcesInitialized = false;
}

InitCleanupRegistration g_BuiltinResourcesRegistration(&CreateBuiltinResourceManager, &DeleteBuiltinResourceManager);

// One asset of the resource file as the constant tables spell it; RegisterResource adds the
// instance ID that exists only at run time.
struct BuiltinRow
{
    int64_t localID;
    const char* name;
    int32_t classID;
};

constexpr int32_t kMaterial = kClassMaterial;
constexpr int32_t kTexture2D = 28;
constexpr int32_t kMesh = kClassMesh;
constexpr int32_t kShader = 48;
constexpr int32_t kMonoBehaviour = kClassMonoBehaviour;
constexpr int32_t kMonoScript = kClassMonoScript;
constexpr int32_t kFont = 128;

// The rows may stand in any order, because InitializeResources sorts the finished table. A name
// alone is not a key: "Arial.ttf" appears three times, as material 10100, font 10102 and texture
// 10103, and the class picks one. A local ID has to match the file's, or the lookup yields another
// object or none.
constexpr BuiltinRow kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", kShader},
    {62, "Camera-DepthNormalTexture.shader", kShader},
    {64, "Internal-PrePassCollectShadows.shader", kShader},
    {65, "Internal-CombineDepthNormals.shader", kShader},
    {66, "Internal-BlitCopy.shader", kShader},
    {68, "Internal-Clear.shader", kShader},
    {69, "Internal-Colored.shader", kShader},
    {70, "Internal-SplashShadowCaster.shader", kShader},
    {71, "Internal-SplashShadowBlur.shader", kShader},
    {72, "Internal-SplashShadowReceiver.shader", kShader},
    {73, "Internal-SplashShadowReceiverSimple.shader", kShader},
    {102, "Internal-Flare.shader", kShader},
    {105, "Internal-Halo.shader", kShader},
    {10001, "Soft.psd", kTexture2D},
    {9000, "Internal-GUITextureClip.shader", kShader},
    {9001, "Internal-GUITextureClipText.shader", kShader},
    {9002, "Internal-GUITexture.shader", kShader},
    {9003, "Internal-GUITextureBlit.shader", kShader},
    {10100, "Arial.ttf", kMaterial},
    {10101, "Font.shader", kShader},
    {10102, "Arial.ttf", kFont},
    {10103, "Arial.ttf", kTexture2D},
    {10202, "Cube.fbx", kMesh},
    {10206, "New-Cylinder.fbx", kMesh},
    {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh},
    {10209, "New-Plane.fbx", kMesh},
    {10210, "Quad.fbx", kMesh},
    {10211, "icosphere.fbx", kMesh},
    {10212, "icosahedron.fbx", kMesh},
    {10213, "pyramid.fbx", kMesh},
    {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh},
    {10204, "Plane.fbx", kMesh},
    {10205, "Capsule.fbx", kMesh},
    {10401, "EscToExit_back.png", kTexture2D},
    {10402, "EscToExit_text.png", kTexture2D},
    {10411, "WarningSign.psd", kTexture2D},
    {10753, "Sprites-Default.shader", kShader},
    {10754, "Sprites-Default.mat", kMaterial},
    // What a UI graphic without a material of its own draws with.
    {10760, "UI/UI-Default.shader", kShader},
    {11000, "GameSkin/GameSkin.guiskin", kMonoBehaviour},
};

// Local IDs 11001 on, in this order.
constexpr int64_t kFirstSkinTextureLocalID = 11001;
// Position decides the local ID: "GameSkin/box.png" is 11001, "GameSkin/button active.png" is
// 11002, and the 26th and last name is 11026. Inserting or moving a name shifts the IDs of those
// after it, so the resource file has to be written with the same list.
constexpr const char* kGameSkinTextures[] = {
    "GameSkin/box.png",
    "GameSkin/button active.png",
    "GameSkin/button hover.png",
    "GameSkin/button on hover.png",
    "GameSkin/button on.png",
    "GameSkin/button.png",
    "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png",
    "GameSkin/horizontalslider.png",
    "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png",
    "GameSkin/slidert humb hover.png",
    "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png",
    "GameSkin/toggle on hover.png",
    "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png",
    "GameSkin/toggle.png",
    "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png",
    "GameSkin/verticalslider.png",
    "GameSkin/window on.png",
    "GameSkin/window.png",
    "GameSkin/textfield.png",
    "GameSkin/textfield on.png",
    "GameSkin/textfield hover.png",
};

// These IDs lie above the skin textures' range, which ends at 11026; a longer texture list must
// stay below 11998.
constexpr BuiltinRow kBuiltinScripts[] = {
    {11998, "DeveloperConsole", kMonoScript},
    {11999, "UserAuthorizationDialog", kMonoScript},
    {12001, "GUISkin", kMonoScript},
};

// Scripted resources and the built-in script each is an instance of: the
// script is loaded first, since the behaviour binds to it (and reads its
// stored fields through it) while being read, when nothing else may load.
struct ScriptedRow
{
    const char* resource;
    const char* script;
};
constexpr ScriptedRow kScriptedResources[] = {{"GameSkin/GameSkin.guiskin", "GUISkin"}};

// The names looked up before the table may be loaded.
constexpr const char* kEarlyNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
                                       "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader"};

bool ResourceLess(const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b)
{
    // Byte order by name, then class number: among the "Arial.ttf" rows the texture (28) comes
    // before the font (128).
    const int byName = std::strcmp(a.name, b.name);
    return byName != 0 ? byName < 0 : a.classID < b.classID;
}
}

BuiltinResourceManager::BuiltinResourceManager()
    : m_ResourcePath("Library/kovex default resources"), m_Resources(MemLabel::DynamicArray)
{
}

// The row keeps the name's pointer, not a copy, so the text must outlive the table; the constant
// tables' literals do. Rows are appended unsorted, so the table has to be sorted after the last
// one is added and before GetResource searches it.
void BuiltinResourceManager::RegisterResource(int64_t localID, const char* name, int32_t classID)
{
    PersistentObjectProvider* provider = GetPersistentObjectProvider();
    // Without a provider the instance ID is 0, which GetResource treats the same as a missing row.
    const int32_t instanceID =
        provider != nullptr ? provider->GetInstanceIDFromPathAndLocalID(m_ResourcePath.c_str(), localID) : 0;
    m_Resources.push_back(Resource{name, classID, localID, instanceID});
}

void BuiltinResourceManager::InitializeResources()
{
    // A second start-up in one process starts from an empty table.
    m_Resources.clear();
    for (const BuiltinRow& row : kBuiltinRows)
        RegisterResource(row.localID, row.name, row.classID);
    int64_t localID = kFirstSkinTextureLocalID;
    for (const char* name : kGameSkinTextures)
        RegisterResource(localID++, name, kTexture2D);
    for (const BuiltinRow& row : kBuiltinScripts)
        RegisterResource(row.localID, row.name, row.classID);
    // Sorting comes before loading is allowed, because from then on GetResource accepts any name
    // and relies on the order.
    std::stable_sort(m_Resources.begin(), m_Resources.end(), &ResourceLess);
    m_AllowLoading = true;
    g_BuiltinResourcesInitialized = true;
}

Object* BuiltinResourceManager::GetResource(int32_t classID, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // While loading is off, a name outside the early list gets null without an error. An early
    // name goes on to the lookup and, if that fails, to the error below.
    if (!m_AllowLoading && std::none_of(std::begin(kEarlyNames), std::end(kEarlyNames),
                                        [&](const char* early) { return std::strcmp(early, name) == 0; }))
        return nullptr;

    auto instanceIDOf = [this](const char* resource, int32_t resourceClass)
    {
        // ResourceLess compares name and class alone, so the two zeros in the key play no part.
        const Resource key{resource, resourceClass, 0, 0};
        auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, &ResourceLess);
        // lower_bound may stop at a neighbour or at the end, so the row found must match in both
        // name and class before its ID counts.
        return found != m_Resources.end() && std::strcmp(found->name, resource) == 0 && found->classID == resourceClass
                   ? found->instanceID
                   : 0;
    };
    const int32_t instanceID = instanceIDOf(name, classID);
    // Asking for "GameSkin/GameSkin.guiskin" loads the "GUISkin" script first. The returned object
    // is dropped, since having it loaded is the whole point.
    if (instanceID != 0 && classID == kMonoBehaviour)
        for (const ScriptedRow& scripted : kScriptedResources)
            if (std::strcmp(scripted.resource, name) == 0)
                if (const int32_t script = instanceIDOf(scripted.script, kMonoScript))
                    (void)InstanceIDToObject(script);
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    // The object's real class is checked as well, so a caller may cast the result to the class it
    // asked for.
    if (object != nullptr && object->IsDerivedFromClassID(classID))
        return object;
    ErrorString((std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Resource& resource : m_Resources)
        if (Object* object = FindInstanceIDInMap(resource.instanceID))
            UnloadAndDestroyObject(object);
    // Cleared after the loop, which needs the instance IDs. Loading stays allowed, so until
    // InitializeResources runs again a lookup finds no row, logs the error and returns null.
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Made by the start-up callbacks; made here for code that runs without them.
    if (g_BuiltinResources == nullptr)
        CreateBuiltinResourceManager(nullptr);
    // The clean-up callback deletes this object, so the reference must not be kept beyond it.
    return *g_BuiltinResources;
}

bool IsBuiltinResourceManagerInitialized()
{
    return g_BuiltinResourcesInitialized;
}

// Needs a name that is not null, as strcmp reads it. "Arial.ttf" as a font gives 10102;
// "GameSkin/button hover.png" as a texture is at index 2 and gives 11001 + 2 = 11003.
int64_t GetBuiltinResourceLocalID(const char* name, int32_t classID)
{
    for (const BuiltinRow& row : kBuiltinRows)
        if (row.classID == classID && std::strcmp(row.name, name) == 0)
            return row.localID;
    for (const BuiltinRow& row : kBuiltinScripts)
        if (row.classID == classID && std::strcmp(row.name, name) == 0)
            return row.localID;
    if (classID == kTexture2D)
        for (int i = 0; i < GetBuiltinSkinTextureCount(); ++i)
            if (std::strcmp(kGameSkinTextures[i], name) == 0)
                return kFirstSkinTextureLocalID + i;
    // No row uses local ID 0, so it can stand for "none".
    return 0;
}

int GetBuiltinSkinTextureCount()
{
    return int(std::size(kGameSkinTextures));
}

const char* GetBuiltinSkinTextureName(int index)
{
    // An index outside the list gives null, so a caller may step through the names until null.
    return index >= 0 && index < GetBuiltinSkinTextureCount() ? kGameSkinTextures[index] : nullptr;
}
