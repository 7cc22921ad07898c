/*
 * Loads the script assemblies and builds the tables between engine class IDs and managed classes.
 * Waking the manager opens the images first, since the class lookups search them, then fills the
 * core classes, rebuilds the ID tables and finally hooks up the log. The ID table answers by
 * index, the reverse one by binary search over class addresses. Script cache entries are reference
 * counted, with the table owning one reference that is given up when nobody else holds the entry.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLogCallbacks.h"

namespace
{
// The first pair of the list (sorted by class address) whose class is not
// below the given one.
template <class Pairs>
auto FirstPairNotBelow(Pairs& pairs, ScriptingClassPtr klass)
{
    // std::less gives a total order over unrelated pointers, which a plain comparison does not
    // promise. The sort in RebuildClassIDToScriptingClass uses the same order, as the search
    // requires.
    return std::lower_bound(pairs.begin(), pairs.end(), klass,
                            [](const std::pair<ScriptingClassPtr, int>& entry, ScriptingClassPtr wanted)
                            { return std::less<ScriptingClassPtr>()(entry.first, wanted); });
}
}

ScriptingManager::~ScriptingManager()
{
    // The table's references die with the manager; entries still held by
    // scripts and behaviours live on until their last release.
    std::multimap<uint32_t, MonoScriptCache*> caches;
    // The member table is emptied before the releases run, so a release that calls back into
    // ReleaseScriptCache finds nothing and cannot disturb this loop. The exchange on
    // tableReference lets the table's reference be dropped once only.
    caches.swap(m_ScriptCaches);
    for (auto& stored : caches)
        if (stored.second->tableReference.exchange(false))
            MonoScriptCache::Release(stored.second);
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[classID];
}

int ScriptingManager::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    auto found = FirstPairNotBelow(m_ScriptingClassToClassID, klass);
    // The search gives the nearest position, not a match, so the class has to be compared as well.
    return found != m_ScriptingClassToClassID.end() && found->first == klass ? found->second : -1;
}

void ScriptingManager::RegisterClassIDPair(int classID, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return;
    // Kept sorted by class address, so that the lookup stays a search.
    auto place = FirstPairNotBelow(m_ScriptingClassToClassID, klass);
    if (place == m_ScriptingClassToClassID.end() || place->first != klass)
        m_ScriptingClassToClassID.insert(place, {klass, classID});
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass) const
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

// Needs the assemblies loaded and m_CommonClasses filled. Both tables are built anew, so pairs
// entered through RegisterClassIDPair are lost and must be entered again.
void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int32_t> classIDs(MemLabel::TempAlloc);
    Object::FindAllDerivedClasses(kClassObject, classIDs, false);
    int32_t largest = 0;
    for (int32_t id : classIDs)
        largest = std::max(largest, id);
    // IDs index the table directly: IDs 4 and 20 give 21 slots, with null in the gaps.
    m_ClassIDToScriptingClass.assign(classIDs.empty() ? 1 : largest + 1, nullptr);
    m_ScriptingClassToClassID.clear();

    ScriptingClassPtr engineObject = FindEngineScriptingClass("Object");
    for (int32_t id : classIDs)
    {
        ScriptingClassPtr own = GetEngineScriptingClassForClassID(id, engineObject);
        ScriptingClassPtr klass = own;
        // A class without a managed counterpart borrows that of its nearest ancestor that has one.
        // The walk stops before the root object class, so with no closer match the slot stays
        // null.
        for (const RTTI* rtti = Object::ClassIDToRTTI(id);
             klass == nullptr && rtti != nullptr && rtti->base != nullptr;)
        {
            rtti = rtti->base;
            if (rtti->classID == kClassObject)
                break;
            klass = GetEngineScriptingClassForClassID(rtti->classID, engineObject);
        }
        m_ClassIDToScriptingClass[id] = klass;
        // Borrowed classes are left out, so a managed class maps back to the engine class it was
        // found for and not to a descendant that borrowed it.
        if (own != nullptr)
            m_ScriptingClassToClassID.push_back({own, id});
    }
    // These IDs enter the reverse lookup only; the table indexed by class ID is not extended for
    // them.
    const std::pair<ScriptingClassPtr, int> pseudo[] = {
        {FindEngineScriptingClass("Collision"), 100004},
        {FindEngineScriptingClass("Collision2D"), 100007},
        {m_CommonClasses.boolean, 100001},
        {m_CommonClasses.int32, 100000},
        {m_CommonClasses.floatClass, 100002},
    };
    for (const auto& entry : pseudo)
        if (entry.first != nullptr)
            m_ScriptingClassToClassID.push_back(entry);
    // Stability matters because std::unique keeps the first of equal neighbours: (A,7), (B,3),
    // (A,9) sorts to (A,7), (A,9), (B,3) when A lies below B, and leaves (A,7), (B,3). An engine
    // class ID thus wins over a later entry for the same class.
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const auto& a, const auto& b) { return std::less<ScriptingClassPtr>()(a.first, b.first); });
    m_ScriptingClassToClassID.erase(std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                                    m_ScriptingClassToClassID.end());
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t hash, const std::string& key) const
{
    // Two class keys may share a 32-bit hash: the stored key decides.
    auto range = m_ScriptCaches.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second != nullptr && it->second->key == key)
            return it->second;
    return nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* entry)
{
    if (entry == nullptr || FindScriptCache(entry->nameHash, entry->key) != nullptr)
        return;
    m_ScriptCaches.insert({entry->nameHash, entry});
}

bool ScriptingManager::HoldsScriptCache(const MonoScriptCache* entry) const
{
    auto range = m_ScriptCaches.equal_range(entry->nameHash);
    // Compares the entry's address, not its key: an entry that RegisterScriptCache turned away as
    // a duplicate is not held, though FindScriptCache finds the one stored under that key.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == entry)
            return true;
    return false;
}

void ScriptingManager::ReleaseScriptCache(MonoScriptCache* entry)
{
    // Only the very entry stored in the table gives up the table's
    // reference; another entry of the same hash leaves the table alone.
    auto range = m_ScriptCaches.equal_range(entry->nameHash);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second != entry)
            continue;
        // A count of 1 means only the table's reference is left. The entry is erased before its
        // release, so the table never points at a destroyed entry; the erase also ends the
        // iterator's life, hence the return right after.
        if (entry->refCount.load() < 2)
        {
            m_ScriptCaches.erase(it);
            if (entry->tableReference.exchange(false))
                MonoScriptCache::Release(entry);
        }
        return;
    }
}

MonoManager::MonoManager(MemLabel label) : ScriptingManager(label)
{
    SetGlobalManager(kMonoManager, this);
}

MonoManager::~MonoManager()
{
    SetLogMessageHook(nullptr);
    RemoveScriptLogCallbacks();
    // The slot is cleared only if it still names this manager, so a successor that has taken it
    // stays. The base destructor runs afterwards and releases the script caches.
    if (GetGlobalManager(kMonoManager) == this)
        SetGlobalManager(kMonoManager, nullptr);
}

void MonoManager::LoadAssemblies()
{
    // Images stay parallel to the names: an assembly with an empty name or one that fails to open
    // keeps its index, with a null image on first load.
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        ZarvikAssembly* assembly = zarvik_domain_assembly_open(zarvik_domain_get(), m_AssemblyNames[i].c_str());
        m_AssemblyImages[i] = assembly != nullptr ? zarvik_assembly_get_image(assembly) : nullptr;
    }
    // Has to follow the loop, because the name lookup goes through the images just opened. If the
    // method is absent, the call does nothing.
    ScriptingInvocation catcher("KovexEngine.dll", "KovexEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    catcher.Invoke();
}

void MonoManager::AwakeFromLoad(int)
{
    LoadAssemblies();
    FillCoreLibraryScriptingClasses(m_CommonClasses);
    RebuildClassIDToScriptingClass();
    SetLogMessageHook(&ExtractStackTraceForLogMessage);
    InstallScriptLogCallbacks();
}

int MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    return -1;
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // Reading replaces the set, so scripts held before must not mix with those loaded.
    if constexpr (TransferFunction::kIsReading)
        m_Scripts.clear();
    TRANSFER(m_Scripts);
    // Remapping concerns object references, and the assembly names hold none.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    TRANSFER(m_AssemblyNames);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

ScriptingManager* GetScriptingManagerPtr()
{
    return dynamic_cast<ScriptingManager*>(GetGlobalManager(kMonoManager));
}

MonoManager* GetMonoManagerPtr()
{
    return dynamic_cast<MonoManager*>(GetGlobalManager(kMonoManager));
}

ScriptingManager& GetScriptingManager()
{
    // The caller must know that the manager exists, as the pointer is not checked.
    return *GetScriptingManagerPtr();
}

MonoManager& GetMonoManager()
{
    return *GetMonoManagerPtr();
}

ScriptingClassPtr FindScriptingClassInAssemblies(const char*, const char* nameSpace, const char* name)
{
    // The core library can be searched without a manager, and its class hides one of the same
    // namespace and name in a loaded assembly.
    if (ScriptingClassPtr klass = scripting_class_from_name(scripting_get_corlib(), nameSpace, name))
        return klass;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (size_t i = 0; i < manager->GetAssemblyCount(); ++i)
        if (ScriptingImagePtr image = manager->GetAssemblyImage(static_cast<int>(i)))
            if (ScriptingClassPtr klass = scripting_class_from_name(image, nameSpace, name))
                return klass;
    return nullptr;
}

ScriptingClassPtr FindEngineScriptingClass(const char* name)
{
    // The engine's classes live in these namespaces of its assembly.
    static const char* const kEngineNamespaces[] = {"KovexEngine", "KovexEngine.Audio",
                                                    "KovexEngine.Experimental.Director"};
    // The first namespace with a match wins, so the order of the array decides between equal
    // names.
    for (const char* nameSpace : kEngineNamespaces)
        if (ScriptingClassPtr klass = FindScriptingClassInAssemblies("KovexEngine.dll", nameSpace, name))
            return klass;
    return nullptr;
}

ScriptingClassPtr GetEngineScriptingClassForClassID(int classID, ScriptingClassPtr base)
{
    const char* name = Object::ClassIDToString(classID);
    if (name == nullptr || base == nullptr)
        return nullptr;
    ScriptingClassPtr klass = FindEngineScriptingClass(name);
    // A managed class that merely shares the engine class's name is rejected unless it derives
    // from base.
    return klass != nullptr && scripting_class_is_subclass_of(klass, base) ? klass : nullptr;
}

ScriptingClassPtr ClassIDToScriptingClassGlobal(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

namespace
{
template <class Match>
MonoScript* FindScript(MonoScriptSet& scripts, Match match)
{
    // Erasing yields the next iterator, so the loop advances only past live scripts. The set is
    // ordered by instance ID, so the lowest matching ID is returned, and dead IDs beyond it remain
    // until a later search.
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = dynamic_cast<MonoScript*>(InstanceIDToObject(it->GetInstanceID()));
        if (script == nullptr)
        {
            it = scripts.erase(it);
            continue;
        }
        if (match(*script))
            return script;
        ++it;
    }
    return nullptr;
}
}

MonoScript* FindMonoScriptByName(MonoScriptSet& scripts, const char* name)
{
    return FindScript(scripts, [name](MonoScript& script) { return script.GetScriptClassName() == name; });
}

MonoScript* FindMonoScriptForClass(MonoScriptSet& scripts, ScriptingClassPtr klass)
{
    // Null must stop here, since it would equal the class of any script whose GetScriptClass gives
    // null.
    if (klass == nullptr)
        return nullptr;
    return FindScript(scripts, [klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

void RegisterMonoScript(MonoScriptSet& scripts, MonoScript* script)
{
    if (script != nullptr)
        scripts.insert(PPtr<MonoScript>(script));
}
