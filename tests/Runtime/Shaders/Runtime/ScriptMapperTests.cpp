/*
 * Checks the table that maps shaders to names: lookups by current and legacy name, the choice
 * among equal names, its effect on unloading, and its stored form. Named makes a shader and
 * registers it in the fixture's mapper, which the lookups then search. Tests that need a shader
 * outside that table make it without registering it. The storage tests read into a fresh mapper,
 * so that a successful lookup can come from nothing but the data just read, and destroy that
 * mapper themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Lifecycle/UnloadUnusedAssets.h"
#include "Runtime/Shaders/Runtime/BuildRuntimeShader.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"

namespace
{
// The round-trip test passes the same flags to the writer and the reader, with and without this
// option.
const uint32_t kPreloadOption = 0x02000000u;

// Gives the map of shader references a strict order; two references with the same instance ID
// count as one key.
struct ByInstanceID
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

// A stored manager as the global-managers file lays it out: the table is a
// name-to-object map holding a map from shader to name.
struct StoredNameToObjectMap
{
    std::map<PPtr<Shader>, EngineString, ByInstanceID> m_ObjectToName;
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    }
};

// Field names, type strings and the order of the two fields follow the real manager, so its reader
// can match them.
struct StoredScriptMapper
{
    StoredNameToObjectMap m_Shaders;
    bool m_PreloadShaders = true;
    static const char* GetTypeString() { return "ScriptMapper"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Shaders, "m_Shaders");
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    }
};
}

class ScriptMapperTest : public ShaderRuntimeTest
{
protected:
    Shader* Named(const char* name)
    {
        Shader* shader = Make(OnePassShader(name, "VS", "FS"));
        return Register(shader);
    }
};

TEST_F(ScriptMapperTest, LegacyNamesFindTheirCurrentShaders)
{
    Shader* diffuse = Named("Legacy Shaders/Diffuse");
    Shader* specular = Named("Legacy Shaders/Specular");
    Shader* skybox = Named("Skybox/Cubemap");
    struct Case
    {
        const char* name;
        Shader* found;
    };
    // Names are matched exactly: diffuse fails on its case, and the alias for Glossy includes a
    // leading space. A current name such as Legacy Shaders/Diffuse is found directly, with no
    // alias needed.
    const Case cases[] = {
        {"Diffuse", diffuse},
        {"diffuse", nullptr},
        {" Glossy", specular},
        {"Glossy", nullptr},
        {"RenderFX/Skybox Cubed", skybox},
        {"Legacy Shaders/Diffuse", diffuse},
        {"Nowhere", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapper->FindShader(c.name), c.found) << c.name;
    // The alias table is asked directly here, so no shader with these names has to be loaded.
    EXPECT_STREQ(GetLegacyShaderAlias("Transparent/Cutout/Bumped Diffuse"),
                 "Legacy Shaders/Transparent/Cutout/Bumped Diffuse");
    EXPECT_STREQ(GetLegacyShaderAlias("Diffuse Fast"), "Legacy Shaders/Diffuse Fast");
    EXPECT_STREQ(GetLegacyShaderAlias("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"),
                 "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
}

TEST_F(ScriptMapperTest, AmongEqualNamesTheLastVisibleOneWins)
{
    Shader* a = Named("Test/Same");
    Shader* b = Named("Test/Same");
    // Equal names stand in ascending instance-ID order.
    Shader* low = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    // The two are sorted by ID because the order in which they were made need not be the order of
    // their IDs.
    Shader* high = low == a ? b : a;
    EXPECT_EQ(mapper->FindShader("Test/Same"), high);
    // Hiding the higher one makes the search fall back to the lower, visible one.
    high->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Test/Same"), low);
    low->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Test/Same"), low) << "a hidden one only when it comes first";
}

TEST_F(ScriptMapperTest, DependencyLookupsUseTheListOrTheTableAndAppendOnce)
{
    Shader* diffuse = Named("Legacy Shaders/Diffuse");
    // The list starts empty, so the first lookup falls through to the table and appends what it
    // finds. The second must return the same shader without appending it again.
    ShaderDependencyList list;
    EXPECT_EQ(FindDependencyShader("Diffuse", list, false), diffuse);
    EXPECT_EQ(FindDependencyShader("Diffuse", list, false), diffuse);
    ASSERT_EQ(list.size(), 1u);

    // This shader is not registered, while another with the same name is in the table. Getting
    // this one back shows that the list was searched.
    ShaderDependencyList only{PPtr<Shader>(Make(OnePassShader("Legacy Shaders/Diffuse", "VS", "FS")))};
    Shader* listed = only[0];
    EXPECT_EQ(FindDependencyShader("Diffuse", only, true), listed) << "the alias matches the declared name";
    // With the lookup limited to the list, a miss returns null and appends nothing.
    EXPECT_EQ(FindDependencyShader("Test/NotListed", only, true), nullptr);
    EXPECT_EQ(only.size(), 1u);
}

// The unused-asset collection follows the manager's table only when it
// preloads its shaders: otherwise a shader that nothing else uses goes (and
// is found, loaded again, through its reference when asked for).
TEST_F(ScriptMapperTest, TheUnusedAssetCollectionKeepsTableShadersOnlyWhenPreloaded)
{
    for (bool preload : {false, true})
    {
        // This shader may be destroyed by the collection, so the test follows it by instance ID
        // and removes it itself if it is still there.
        Shader* shader = Register(MakeShader(OnePassShader("Test/OnlyInTheTable", "VS", "FS").c_str()));
        const int32_t instanceID = shader->GetInstanceID();
        mapper->m_PreloadShaders = preload;
        // Whatever else is loaded is kept by hide flag 32 for the collection.
        std::vector<int32_t> kept;
        for (const auto& entry : *GetInstanceIDToObjectMap())
            if (entry.first != instanceID && (entry.second->GetHideFlags() & 32) == 0)
            {
                // The qualified call skips any override of SetHideFlags. The ID is remembered so
                // that the flag is later removed just from objects that did not have it before.
                entry.second->Object::SetHideFlags(entry.second->GetHideFlags() | 32);
                kept.push_back(entry.first);
            }
        UnloadUnusedAssetsImmediate(false);
        // Objects are looked up again by ID, as a pointer saved before the collection could be
        // dangling by now.
        for (int32_t id : kept)
            if (Object* object = FindInstanceIDInMap(id))
                object->Object::SetHideFlags(object->GetHideFlags() & ~32u);
        // The shader must be present exactly when preloading is on; the mapper itself must survive
        // both rounds.
        EXPECT_EQ(FindInstanceIDInMap(instanceID) != nullptr, preload) << "preload " << preload;
        EXPECT_NE(FindInstanceIDInMap(mapper->GetInstanceID()), nullptr);
        if (Object* left = FindInstanceIDInMap(instanceID))
            DestroySingleObject(left);
    }
}

TEST_F(ScriptMapperTest, TheReaderReadsWhatTheWriterWrote)
{
    Shader* shader = Named("Test/Stored");
    for (bool preload : {false, true})
        for (uint32_t flags : {0u, kPreloadOption})
        {
            mapper->m_PreloadShaders = preload;
            const dynamic_array<uint8_t> bytes = WriteObjectStream(*mapper, flags);
            ScriptMapper* fresh = dynamic_cast<ScriptMapper*>(
                Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
            // The count read must equal the size written, which catches a reader that stops early
            // or skips a field under some combination of option and setting.
            EXPECT_EQ(ReadObjectStream(*fresh, bytes, flags), bytes.size()) << preload << " " << flags;
            EXPECT_EQ(fresh->m_PreloadShaders, preload);
            EXPECT_EQ(fresh->FindShader("Test/Stored"), shader);
            DestroySingleObject(fresh);
        }
}

TEST_F(ScriptMapperTest, TheTableIsTypedAsANameToObjectMapOfShadersToNames)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    // This transfer records types and names into the tree instead of moving data.
    mapper->VirtualRedirectTransfer(transfer);
    std::vector<std::pair<std::string, std::string>> fields;
    // Depth 5 is where the pair's first and second stand. The cut leaves out the inner rows of the
    // reference and the string, which this test does not concern.
    for (const TypeTreeRow& row : DescribeTree(tree))
        if (row.depth <= 5)
            fields.emplace_back(row.type, row.name);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ScriptMapper", "Base"},
        {"NameToObjectMap", "m_Shaders"},
        {"map", "m_ObjectToName"},
        {"Array", "Array"},
        {"int", "size"},
        {"pair", "data"},
        {"PPtr<Shader>", "first"},
        {"string", "second"},
        {"bool", "m_PreloadShaders"},
    };
    EXPECT_EQ(fields, expected);
}

TEST_F(ScriptMapperTest, AStoredTableIsReadThroughItsTypeTree)
{
    // Made but not registered, so the fresh mapper can find it only through the stored table.
    Shader* shader = Make(OnePassShader("Test/FromFile", "VS", "FS"));
    StoredScriptMapper stored;
    stored.m_Shaders.m_ObjectToName[PPtr<Shader>(shader)] = EngineString("Test/FromFile");
    ScriptMapper* fresh =
        dynamic_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
    LoadStoredForm(*fresh, stored);
    EXPECT_EQ(fresh->FindShader("Test/FromFile"), shader);
    EXPECT_TRUE(fresh->m_PreloadShaders);
    DestroySingleObject(fresh);
}
