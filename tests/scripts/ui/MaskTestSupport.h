// Materials and canvas renderers for the mask tests: a material is an
// engine object with a property list, integer values and keywords; the
// renderer records what the masks and clip masks set on it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/ui/Graphic.h"
#include "scripts/ui/StencilMaterialCache.h"

namespace KovexEngine::UI
{
// Gives the mask tests materials and a renderer whose state can be read back directly.
// TestMaterials replaces the operation table of StencilMaterialCache with functions that work on
// TestMaterial, so the cache's copies, values and keywords land in plain containers. It must be
// created before the cache is used in a test and must outlive that use, because the cache is
// shared and the functions refer back to the TestMaterials object.
struct TestMaterial : Object
{
    explicit TestMaterial(std::string materialName, bool stencilProperties = true) : Object{}, name(materialName)
    {
        m_CachedPtr = this;
        if (stencilProperties)
            properties = {kStencilProperty,          kStencilOpProperty, kStencilCompProperty, kStencilReadMaskProperty,
                          kStencilWriteMaskProperty, kColorMaskProperty, kAlphaClipProperty};
    }
    std::string name;
    std::set<std::string> properties;
    std::map<std::string, int> values;
    std::set<std::string> keywords;
    const TestMaterial* copiedFrom = nullptr;
    int Value(const char* property) const
    {
        auto found = values.find(property);
        // Marks a property that was never set, so that it differs from one set to 0.
        return found == values.end() ? -999 : found->second;
    }
};

// Points the cache at TestMaterials for one test and counts what it made.
class TestMaterials
{
public:
    TestMaterials()
    {
        // The table is reached by reference, so it is copied here before the functions below
        // overwrite it.
        m_Saved = StencilMaterialCache::operations();
        StencilMaterialCache::Reset();
        MaterialOperations& ops = StencilMaterialCache::operations();
        ops.hasProperty = [](Object* m, const char* p)
        { return static_cast<TestMaterial*>(m)->properties.count(p) != 0; };
        ops.copy = [this](Object* base)
        {
            const auto* from = static_cast<TestMaterial*>(base);
            // The list owns the copies, and holding them by pointer keeps their addresses valid
            // for the cache while the list grows.
            made.push_back(std::make_unique<TestMaterial>(*from));
            // The copy constructor carried over the base's cached pointer, so it has to be turned
            // to the copy itself.
            made.back()->m_CachedPtr = made.back().get();
            made.back()->copiedFrom = from;
            return made.back().get();
        };
        ops.setInt = [](Object* m, const char* p, int v) { static_cast<TestMaterial*>(m)->values[p] = v; };
        ops.setKeyword = [](Object* m, const char* k, bool on)
        {
            auto& keywords = static_cast<TestMaterial*>(m)->keywords;
            if (on)
                keywords.insert(k);
            else
                keywords.erase(k);
        };
        ops.name = [](Object* m) { return static_cast<TestMaterial*>(m)->name; };
        ops.setName = [](Object* m, const std::string& n) { static_cast<TestMaterial*>(m)->name = n; };
        ops.destroy = [this](Object* m)
        {
            // Clears the pointer but frees nothing: the material stays in the list, where a test
            // can still examine it.
            m->m_CachedPtr = nullptr;
            ++destroyed;
        };
    }
    ~TestMaterials()
    {
        // The reset comes first, while the test operations are still installed, because the cached
        // entries are TestMaterials that the saved operations do not know.
        StencilMaterialCache::Reset();
        StencilMaterialCache::operations() = m_Saved;
    }
    std::vector<std::unique_ptr<TestMaterial>> made;
    int destroyed = 0;

private:
    MaterialOperations m_Saved;
};

// Keeps the last value given by each setter it records and ignores meshes, textures and clearing.
class MaskRecordingRenderer : public CanvasRendererTarget
{
public:
    bool cull() const override { return culled; }
    void SetMesh(const MeshStreams&) override {}
    void SetMaterial(Object* m, int) override { material = m; }
    void SetTexture(Object*) override {}
    void Clear() override {}
    bool hasMoved() const override { return moved; }
    void set_cull(bool value) override { culled = value; }
    void EnableRectClipping(Rect rect) override
    {
        clipping = true;
        clipRect = rect;
        // Counts enabling and disabling together, so a repeated call shows even when the clip
        // state stays the same.
        ++clipCalls;
    }
    void DisableRectClipping() override
    {
        clipping = false;
        ++clipCalls;
    }
    void set_hasPopInstruction(bool value) override { hasPopInstruction = value; }
    void set_popMaterialCount(int count) override { popMaterialCount = count; }
    void SetPopMaterial(Object* m, int) override { popMaterial = m; }

    bool culled = false, moved = true, clipping = false, hasPopInstruction = false;
    Rect clipRect{0, 0, 0, 0};
    int clipCalls = 0, popMaterialCount = 0;
    Object* material = nullptr;
    Object* popMaterial = nullptr;
};
}
