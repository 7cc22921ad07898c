// Helpers shared by the script-field tests: a managed object seen as a class
// with a Transfer, field retyping for classes declared through C++ structs,
// and a remap functor that records what it saw.
#pragma once

#include <cstdint>
#include <vector>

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
