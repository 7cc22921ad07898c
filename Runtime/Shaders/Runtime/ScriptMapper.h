// The global manager that finds shaders by name, with the table of legacy
// shader names that older content used.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Shader;

class NameToObjectMap
{
public:
    Shader* Find(const char* name) const;
    void RebuildNameIndex();
    void Add(Shader* shader, const char* name);

    std::map<int32_t, EngineString> m_ObjectToName;
    std::multimap<std::string, int32_t> m_NameIndex;
};

class ScriptMapper : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassScriptMapper;
    explicit ScriptMapper(MemLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ScriptMapper"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Shader* FindShader(const char* name) const;
    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool m_PreloadShaders = false;

private:
    NameToObjectMap m_Shaders;
};

// The manager in global slot 4, or null.
ScriptMapper* GetScriptMapper();
// The current name of a legacy shader name, or null.
const char* GetLegacyShaderAlias(const char* name);
Shader* FindDependencyShader(const char* name, std::vector<PPtr<Shader>>& list, bool useListOnly);
void EnsureShaderParsed(Shader& shader);
