// The asset that names a script class (assembly, namespace, class) and
// carries its execution order; it keeps one reference on its class's cache
// entry while it lives.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"

class MonoScript : public TextAsset
{
public:
    static constexpr int kClassID = kClassMonoScript;
    explicit MonoScript(MemLabel label) : TextAsset(label) {}
    ~MonoScript() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MonoScript"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override { RebuildCache(); }
    bool IsExcludedFromDependencyTracking() const override { return true; }
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // Null both when no cache entry is held and when the entry was built for a missing class, so a
    // non-null entry alone does not prove that there is a class.
    ScriptingClassPtr GetScriptClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    // Without an entry this is -1, not initialized. With one it is the entry's own verdict: 0 or
    // above for a usable class, another negative value for the reason it cannot be a script.
    int GetScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : -1; }
    // Hands out the pointer without adding a reference. Code that keeps it longer than this asset
    // does must call MonoScriptCache::Retain itself.
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptFullClassName() const;
    const EngineString& GetNameSpace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    // Only stores the number; nothing that already read the old order is told of the change.
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    void Init(const EngineString& text, const EngineString& className, const EngineString& nameSpace,
              const EngineString& assemblyName, bool isEditorScript);
    void InitForClass(ScriptingClassPtr klass);
    static MonoScript* CreateForClass(ScriptingClassPtr klass);
    void RebuildCache();

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash{};
    // May be null, which the getters above report as no class and type -1.
    MonoScriptCache* m_ScriptCache = nullptr;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
};
