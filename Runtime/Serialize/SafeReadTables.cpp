#include "Runtime/Serialize/SafeReadTables.h"

#include <functional>
#include <map>
#include <set>

#include "Runtime/Core/Startup/RuntimeStatic.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

namespace
{
typedef BasicEngineString<MemLabel::Serialization> TableString;
template <class Key, class Value>
using TableMap =
    std::map<Key, Value, std::less<>, LabelAllocator<std::pair<const Key, Value>, MemLabel::Serialization>>;
typedef std::set<TableString, std::less<>, LabelAllocator<TableString, MemLabel::Serialization>> NameSet;

// The fields the engine's classes renamed: (enclosing type, older, current).
struct FieldRename
{
    const char* enclosingType;
    const char* olderName;
    const char* currentName;
};
constexpr FieldRename kEngineFieldRenames[] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"CharacterInfo", "width", "advance"},
};

// (enclosing type, current name) -> older names.
struct OlderNameTable
{
    TableMap<TableString, TableMap<TableString, NameSet>> names;

    OlderNameTable()
    {
        for (const FieldRename& rename : kEngineFieldRenames)
            names[TableString(rename.enclosingType)][TableString(rename.currentName)].insert(
                TableString(rename.olderName));
    }
};

// (stored type, requested type) -> conversion.
struct ConversionTable
{
    TableMap<TableString, TableMap<TableString, ConversionFunction*>> functions;
};

RuntimeStatic<OlderNameTable> g_OlderNames(MemLabel::Serialization, "SafeReadOlderNames", nullptr,
                                           kRuntimeStaticCreateInInitPass, 0);
RuntimeStatic<ConversionTable> g_Conversions(MemLabel::Serialization, "SafeReadConversions", nullptr,
                                             kRuntimeStaticCreateInInitPass, 0);

const NameSet* FindOlderNames(const char* enclosingType, const char* name)
{
    const OlderNameTable* table = g_OlderNames.Get();
    if (table == nullptr || enclosingType == nullptr)
        return nullptr;
    const auto type = table->names.find(std::string_view(enclosingType));
    if (type == table->names.end())
        return nullptr;
    const auto current = type->second.find(std::string_view(name));
    return current != type->second.end() ? &current->second : nullptr;
}
}

void RegisterAllowNameConversion(const char* enclosingType, const char* olderName, const char* currentName)
{
    OlderNameTable* table = g_OlderNames.Get();
    if (table != nullptr)
        table->names[TableString(enclosingType)][TableString(currentName)].insert(TableString(olderName));
}

bool HasOlderNames(const char* enclosingType, const char* name)
{
    return FindOlderNames(enclosingType, name) != nullptr;
}

bool IsAllowedOlderName(const char* enclosingType, const char* name, const char* storedName)
{
    const NameSet* older = FindOlderNames(enclosingType, name);
    return older != nullptr && older->find(std::string_view(storedName)) != older->end();
}

void VisitOlderNames(const char* enclosingType, const char* name, void* context,
                     void (*visit)(void* context, const char* olderName))
{
    if (const NameSet* older = FindOlderNames(enclosingType, name))
        for (const TableString& olderName : *older)
            visit(context, olderName.c_str());
}

void RegisterConversionFunction(const char* storedType, const char* requestedType, ConversionFunction* function)
{
    ConversionTable* table = g_Conversions.Get();
    if (table != nullptr)
        table->functions[TableString(storedType)][TableString(requestedType)] = function;
}

ConversionFunction* FindConversionFunction(const char* storedType, const char* requestedType)
{
    const ConversionTable* table = g_Conversions.Get();
    if (table == nullptr)
        return nullptr;
    const auto stored = table->functions.find(std::string_view(storedType));
    if (stored == table->functions.end())
        return nullptr;
    const auto requested = stored->second.find(std::string_view(requestedType));
    return requested != stored->second.end() ? requested->second : nullptr;
}

void ClearConversionFunctions()
{
    if (ConversionTable* table = g_Conversions.GetIfCreated())
        table->functions.clear();
}
