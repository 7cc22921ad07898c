// The global manager that ties engine classes to managed classes: the
// player's script assets, the script assemblies and their images, the table
// from engine class ID to managed class and back, the core library's classes
// and the shared table of script caches (one entry per script class).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/ScriptingClasses.h"

class MonoScript;
struct MonoScriptCache;

struct PPtrByInstanceID
{
    template <class T>
    bool operator()(const PPtr<T>& a, const PPtr<T>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};
typedef std::set<PPtr<MonoScript>, PPtrByInstanceID> MonoScriptSet;

class ScriptingManager : public GlobalGameManager
{
public:
    explicit ScriptingManager(MemLabel label) : GlobalGameManager(label) {}
    ~ScriptingManager() override;

    virtual void RebuildClassIDToScriptingClass();

    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    // -1 when the class has no engine class ID (script classes among them).
    int ScriptingClassToClassID(ScriptingClassPtr klass) const;
    // Enters a class for the reverse lookup; a null class is left out, and
    // a class entered already keeps its first ID.
    void RegisterClassIDPair(int classID, ScriptingClassPtr klass);
    // A new managed object of the class, its constructor not run; null for
    // a null class.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass) const;

    // The entry stored under the hash whose class key equals the key.
    MonoScriptCache* FindScriptCache(uint32_t hash, const std::string& key) const;
    // Stores the entry unless one of the same key is stored; the caller has
    // added the table's reference already.
    void RegisterScriptCache(MonoScriptCache* entry);
    // Called by a release that left the count above 0: drops the table's
    // reference when it is the last one. An entry not in the table changes
    // nothing.
    void ReleaseScriptCache(MonoScriptCache* entry);
    bool HoldsScriptCache(const MonoScriptCache* entry) const;
    size_t GetScriptCacheCount() const { return m_ScriptCaches.size(); }

    MonoScriptSet& GetScripts() { return m_Scripts; }
    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }

protected:
    MonoScriptSet m_Scripts;
    CommonScriptingClasses m_CommonClasses;

private:
    std::vector<ScriptingClassPtr> m_ClassIDToScriptingClass;
    std::multimap<uint32_t, MonoScriptCache*> m_ScriptCaches;
    std::vector<std::pair<ScriptingClassPtr, int>> m_ScriptingClassToClassID;
};

class MonoManager : public ScriptingManager
{
public:
    static constexpr int kClassID = kClassMonoManager;
    explicit MonoManager(MemLabel label);
    ~MonoManager() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MonoManager"; }

    void AwakeFromLoad(int mode);
    void AwakeAfterLoad(int mode) override { AwakeFromLoad(mode); }
    void LoadAssemblies();
    int GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int index) const { return m_AssemblyImages[index]; }
    size_t GetAssemblyCount() const { return m_AssemblyImages.size(); }
    std::vector<EngineString>& GetAssemblyNames() { return m_AssemblyNames; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

// Slot 5; null while empty.
ScriptingManager* GetScriptingManagerPtr();
MonoManager* GetMonoManagerPtr();
ScriptingManager& GetScriptingManager();
MonoManager& GetMonoManager();

// First the core library, then each loaded image in order; the assembly
// name is not consulted.
ScriptingClassPtr FindScriptingClassInAssemblies(const char* assembly, const char* nameSpace, const char* name);
// A class of namespace KovexEngine in the engine assembly.
ScriptingClassPtr FindEngineScriptingClass(const char* name);
// The managed class of an engine class (by name), when it derives from base.
ScriptingClassPtr GetEngineScriptingClassForClassID(int classID, ScriptingClassPtr base);
// The table of the scripting manager; null without one.
ScriptingClassPtr ClassIDToScriptingClassGlobal(int classID);

// The scripting manager's set of scripts; both finds erase, on the way,
// every ID that no longer resolves to an object.
MonoScript* FindMonoScriptByName(MonoScriptSet& scripts, const char* name);
MonoScript* FindMonoScriptForClass(MonoScriptSet& scripts, ScriptingClassPtr klass);
void RegisterMonoScript(MonoScriptSet& scripts, MonoScript* script);
