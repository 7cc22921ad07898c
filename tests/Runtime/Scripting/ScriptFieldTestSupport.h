// Helpers shared by the script-field tests: a managed object seen as a class
// with a Transfer, field retyping for classes declared through C++ structs,
// and a remap functor that records what it saw.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "platform/zarvik/Zarvik.h"

namespace script_field_test
{
struct Managed
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    MonoScriptCache* cache = nullptr;
    static const char* GetTypeString() { return "Script"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferScriptingFields(transfer, object, klass, cache);
    }
};

// Gives a field declared through its C++ stand-in type its managed type.
inline void Retype(ZarvikClass* klass, const char* name, ZarvikClass* type)
{
    zarvik_class_get_field_from_name(klass, name)->type = &type->byval_arg;
}
inline ZarvikClass* ArrayOf(ZarvikClass* element)
{
    return zarvik_array_class_get(element, 1);
}

// Has the player's manager list the images a fixture's records live in (only
// a loaded image's classes are nested as records). Other tests of the
// executable may have replaced the list, so a fixture calls it before use.
inline void LoadFixtureImages(std::initializer_list<const char*> fileNames)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    bool listed = false;
    for (const char* fileName : fileNames)
    {
        ZarvikAssembly* assembly = zarvik_domain_assembly_open(zarvik_domain_get(), fileName);
        if (manager->GetAssemblyIndex(zarvik_assembly_get_image(assembly)) != -1)
            continue;
        manager->GetAssemblyNames().push_back(EngineString(fileName));
        listed = true;
    }
    if (listed)
        manager->LoadAssemblies();
}

// Answers instanceID + offset for every non-zero ID.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    explicit RecordingFunctor(int32_t offset) : m_Offset(offset) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID == 0 ? 0 : instanceID + m_Offset;
    }
    std::vector<int32_t> seen;

private:
    int32_t m_Offset;
};
} // namespace script_field_test
