// Helpers of the web request script tests: byte arrays to and from
// std::string, and forms filled in place (the form has no members to add
// fields in this system).
#pragma once

#include <initializer_list>
#include <string>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/WWW.h"

namespace webtest
{
inline std::string BytesOf(ZarvikArray* array)
{
    if (array == nullptr)
        return "<null>";
    return std::string(zarvik_array_data(array), zarvik_array_length(array));
}

inline ZarvikArray* ByteArray(const std::string& bytes)
{
    return zarvik::new_byte_array(bytes.data(), bytes.size());
}

struct FormField
{
    std::string name;
    std::string data;
    const char* fileName; // null for a plain field
    std::string type;
};

inline KovexEngine::WWWForm* NewForm(const std::string& boundary, bool containsFiles,
                                     std::initializer_list<FormField> fields)
{
    auto* form = reinterpret_cast<KovexEngine::WWWForm*>(zarvik_object_new(KovexEngine::WWWForm::zarvik_class));
    form->m_FormData = zarvik::new_byte_array_list();
    form->m_FieldNames = zarvik::new_string_list();
    form->m_FileNames = zarvik::new_string_list();
    form->m_Types = zarvik::new_string_list();
    form->m_Boundary = ByteArray(boundary);
    form->m_ContainsFiles = containsFiles;
    for (const FormField& field : fields)
    {
        zarvik::ByteArrayList_Add(form->m_FormData, ByteArray(field.data));
        zarvik::StringList_Add(form->m_FieldNames, zarvik_string_new_len(field.name.data(), field.name.size()));
        zarvik::StringList_Add(form->m_FileNames,
                               field.fileName != nullptr ? zarvik_string_new(field.fileName) : nullptr);
        zarvik::StringList_Add(form->m_Types, zarvik_string_new(field.type.c_str()));
    }
    return form;
}
}
