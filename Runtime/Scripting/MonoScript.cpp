#include "Runtime/Scripting/MonoScript.h"

#include <cstring>

#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

MonoScript::~MonoScript() = default;

void MonoScript::CleanupBeforeDestroy()
{
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
    TextAsset::CleanupBeforeDestroy();
}

void MonoScript::AwakeAfterLoad(int mode)
{
    TextAsset::AwakeAfterLoad(mode);
    if ((mode & 2) == 0)
        RebuildCache();
}

std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName.c_str();
    return std::string(m_Namespace.c_str()) + "." + m_ClassName.c_str();
}

void MonoScript::Init(const EngineString& text, const EngineString& className, const EngineString& nameSpace,
                      const EngineString& assemblyName, bool isEditorScript)
{
    SetScriptText(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        RegisterMonoScript(manager->GetScripts(), this);
}

void MonoScript::InitForClass(ScriptingClassPtr klass)
{
    // This runtime's image names carry their extension already.
    const char* image = zarvik_image_get_name(scripting_class_get_image(klass));
    std::string assembly = image != nullptr ? image : "";
    if (assembly.size() < 4 || assembly.compare(assembly.size() - 4, 4, ".dll") != 0)
        assembly += ".dll";
    Init(EngineString(), scripting_class_get_name(klass), scripting_class_get_namespace(klass),
         EngineString(assembly.c_str()), false);
}

MonoScript* MonoScript::CreateForClass(ScriptingClassPtr klass)
{
    MonoScript* script =
        dynamic_cast<MonoScript*>(Object::Produce(kClassMonoScript, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->InitForClass(klass);
    script->AwakeAfterLoad(4);
    return script;
}

void MonoScript::RebuildCache()
{
    ScriptingClassPtr klass =
        FindScriptingClassInAssemblies(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    MonoScriptCache* old = m_ScriptCache;
    m_ScriptCache = MonoScriptCache::Acquire(klass, this);
    MonoScriptCache::Retain(m_ScriptCache);
    MonoScriptCache::Release(old);
}

namespace
{
EngineString TranslateAssemblyIdentifier(const EngineString& identifier, EngineString& nameSpace)
{
    if (std::strcmp(identifier.c_str(), "Kovex Engine Special") == 0)
    {
        nameSpace = "KovexEngine";
        return EngineString("KovexEngine.dll");
    }
    if (std::strcmp(identifier.c_str(), "Kovex Editor Special") == 0)
    {
        nameSpace = "KovexEditor";
        return EngineString("KovexEditor.dll");
    }
    return EngineString((std::string("Assembly - ") + identifier.c_str() + ".dll").c_str());
}
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text of the text asset is not stored with a script.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            EngineString identifier;
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            if (transfer.DidReadLastField())
                m_AssemblyName = TranslateAssemblyIdentifier(identifier, m_Namespace);
        }
    }
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaInternalNode);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
INSTANTIATE_OBJECT_TRANSFER(MonoScript)
