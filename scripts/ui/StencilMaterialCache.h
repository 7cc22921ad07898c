// StencilMaterialCache: copies of UI materials with stencil reference,
// operation, comparison, read and write masks and colour write mask set,
// shared by everyone who asks for the same combination and counted, so a
// copy is made once and destroyed when its last holder gives it back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
// The stencil operation and comparison codes the UI uses.
enum StencilOp : int
{
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
};
enum StencilCompare : int
{
    kCompareEqual = 3,
    kCompareAlways = 8,
};
enum ColorWriteMask : int
{
    kColorWriteNone = 0,
    kColorWriteAll = 15,
};

// What the cache does to materials; the assembly points it at the engine's
// materials, tests at their own.
struct MaterialOperations
{
    std::function<bool(Object* material, const char* property)> hasProperty;
    std::function<Object*(Object* base)> copy; // a new material copied from base, hidden (flags 61)
    std::function<void(Object* material, const char* property, int value)> setInt;
    std::function<void(Object* material, const char* keyword, bool enabled)> setKeyword;
    std::function<std::string(Object* material)> name;
    std::function<void(Object* material, const std::string& name)> setName;
    std::function<void(Object* material)> destroy; // the engine's: DestroyUIObject
};

// The UI shaders' stencil properties, in the order they are checked.
inline constexpr const char* kStencilProperty = "_Stencil";
inline constexpr const char* kStencilOpProperty = "_StencilOp";
inline constexpr const char* kStencilCompProperty = "_StencilComp";
inline constexpr const char* kStencilReadMaskProperty = "_StencilReadMask";
inline constexpr const char* kStencilWriteMaskProperty = "_StencilWriteMask";
inline constexpr const char* kColorMaskProperty = "_ColorMask";
inline constexpr const char* kAlphaClipProperty = "_UseUIAlphaClip";
inline constexpr const char* kAlphaClipKeyword = "KOVEX_UI_ALPHACLIP";

struct StencilMaterialEntry
{
    Object* baseMaterial = nullptr;
    Object* customMaterial = nullptr;
    int count = 0;
    int stencilId = 0;
    int operation = kStencilKeep;
    int compareFunction = kCompareAlways;
    int readMask = 0;
    int writeMask = 0;
    bool useAlphaClip = false;
    int colorMask = 0;
};

class StencilMaterialCache
{
public:
    static Object* Add(Object* baseMaterial, int stencilId, int operation, int compareFunction, int colorMask,
                       int readMask = 255, int writeMask = 255);
    static void Remove(Object* customMaterial);

    static MaterialOperations& operations();
    static const std::vector<StencilMaterialEntry>& entries() { return List(); }
    // Drops every entry without destroying anything (between tests).
    static void Reset() { List().clear(); }

private:
    static std::vector<StencilMaterialEntry>& List();
};
}
