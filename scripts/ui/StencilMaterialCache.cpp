/*
 * Hands out copies of a UI material with stencil settings and a colour mask written into them, one
 * copy per combination of base and settings. Add checks the base, looks for a matching entry in
 * the shared list and, on a miss, copies and configures a material through the table from
 * operations(). Remove finds the entry by the copy's pointer and destroys the copy once its count
 * reaches zero, so an Add that returned a copy needs one Remove to match. Add can also return the
 * base itself, and callers must be ready for that.
 */
#include "scripts/ui/StencilMaterialCache.h"

#include <cstdio>
#include <map>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Object.h"
#include "scripts/engine/Rendering.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/DestroyUIObject.h"
#include "scripts/ui/EngineScene.h"

namespace KovexEngine::UI
{
std::vector<StencilMaterialEntry>& StencilMaterialCache::List()
{
    // Allocated once and never deleted, so no destructor runs at exit and a late Remove from
    // another static's destructor still finds a valid list.
    static std::vector<StencilMaterialEntry>* list = new std::vector<StencilMaterialEntry>();
    return *list;
}

namespace
{
constexpr int32_t kHideAndDontSave = 61;

ZarvikString* ManagedString(const char* text)
{
    return zarvik_string_new(text);
}

// The copies the cache holds: only native memory points at them, which
// the collector does not see, so each keeps a handle until destroyed.
std::map<Object*, uint32_t>& HeldCopies()
{
    static auto* held = new std::map<Object*, uint32_t>();
    return *held;
}

// The engine's materials through the script API.
MaterialOperations EngineMaterialOperations()
{
    MaterialOperations ops;
    ops.hasProperty = [](Object* m, const char* property)
    { return Material_HasProperty(static_cast<Material*>(m), ManagedString(property), nullptr); };
    ops.copy = [](Object* base) -> Object*
    {
        auto* copy = reinterpret_cast<Material*>(zarvik_object_new(Material::zarvik_class));
        Material_ctor_material(copy, static_cast<Material*>(base), nullptr);
        Object_set_hideFlags(copy, kHideAndDontSave, nullptr);
        // Filed under the copy's own pointer, which is how destroy finds the handle again.
        HeldCopies()[copy] = zarvik_gchandle_new(copy, false);
        return copy;
    };
    ops.setInt = [](Object* m, const char* property, int value)
    { Material_SetInt(static_cast<Material*>(m), ManagedString(property), value, nullptr); };
    ops.setKeyword = [](Object* m, const char* keyword, bool enabled)
    {
        if (enabled)
            Material_EnableKeyword(static_cast<Material*>(m), ManagedString(keyword), nullptr);
        else
            Material_DisableKeyword(static_cast<Material*>(m), ManagedString(keyword), nullptr);
    };
    ops.name = [](Object* m) { return NameOf(m); };
    ops.setName = [](Object* m, const std::string& name) { Object_set_name(m, ManagedString(name.c_str()), nullptr); };
    ops.destroy = [](Object* m)
    {
        // The handle is freed only after this call, so the copy stays held while it is being
        // destroyed. A material without a handle is destroyed all the same.
        DestroyUIObject(m);
        if (auto held = HeldCopies().find(m); held != HeldCopies().end())
        {
            zarvik_gchandle_free(held->second);
            HeldCopies().erase(held);
        }
    };
    return ops;
}
}

MaterialOperations& StencilMaterialCache::operations()
{
    // Built on first use and returned by reference, so a caller that replaces a member changes
    // what later Add and Remove calls do.
    static MaterialOperations* ops = new MaterialOperations(EngineMaterialOperations());
    return *ops;
}

// Returns either the base unchanged or a counted copy. With stencilId 0 and colorMask 15 there is
// nothing to set and the base comes back; stencilId 0 with colorMask 0 still needs a copy.
Object* StencilMaterialCache::Add(Object* base, int stencilId, int operation, int compareFunction, int colorMask,
                                  int readMask, int writeMask)
{
    // A destroyed base counts as none: there is nothing to copy from.
    if ((stencilId <= 0 && colorMask == kColorWriteAll) || !Alive(base))
        return base;
    const MaterialOperations& ops = operations();
    const std::string baseName = ops.name ? ops.name(base) : std::string();
    for (const char* property : {kStencilProperty, kStencilOpProperty, kStencilCompProperty, kStencilReadMaskProperty,
                                 kStencilWriteMaskProperty, kColorMaskProperty})
    {
        // An unset hasProperty counts as a missing property, so the base is returned. The first
        // property missing ends the check, and just that one is logged.
        if (ops.hasProperty && ops.hasProperty(base, property))
            continue;
        if (UILog().logWarning)
            UILog().logWarning("Material " + baseName + " doesn't have " + property +
                                   " property; stencil masking has no effect with it",
                               base);
        return base;
    }
    for (StencilMaterialEntry& entry : List())
    {
        // All seven inputs must match, so two requests that differ only in writeMask get separate
        // copies. useAlphaClip is left out because it follows from operation and writeMask.
        if (entry.baseMaterial == base && entry.stencilId == stencilId && entry.operation == operation &&
            entry.compareFunction == compareFunction && entry.readMask == readMask && entry.writeMask == writeMask &&
            entry.colorMask == colorMask)
        {
            ++entry.count;
            return entry.customMaterial;
        }
    }
    StencilMaterialEntry entry;
    entry.count = 1;
    entry.baseMaterial = base;
    // The entry joins the list only at the end of the method, so a failed copy leaves nothing
    // behind to count or remove.
    entry.customMaterial = ops.copy ? ops.copy(base) : nullptr;
    if (entry.customMaterial == nullptr)
        return base; // nothing to copy into: masking has no effect
    entry.stencilId = stencilId;
    entry.operation = operation;
    entry.compareFunction = compareFunction;
    entry.readMask = readMask;
    entry.writeMask = writeMask;
    entry.colorMask = colorMask;
    // Operation 2 with writeMask 255 turns clipping on; operation 0, or a writeMask of 0, leaves
    // it off because the stencil is not written.
    entry.useAlphaClip = operation != kStencilKeep && writeMask > 0;

    // The labels take 70 characters, six ints at most 11 each and the flag one: 137 in all, which
    // fits with the terminator.
    char name[160];
    std::snprintf(name, sizeof name,
                  "Stencil Id:%d, Op:%d, Comp:%d, WriteMask:%d, ReadMask:%d, ColorMask:%d, AlphaClip:%d", stencilId,
                  operation, compareFunction, writeMask, readMask, colorMask, entry.useAlphaClip ? 1 : 0);
    if (ops.setName)
        ops.setName(entry.customMaterial, std::string(name) + " (" + baseName + ")");
    Object* custom = entry.customMaterial;
    if (ops.setInt)
    {
        ops.setInt(custom, kStencilProperty, stencilId);
        ops.setInt(custom, kStencilOpProperty, operation);
        ops.setInt(custom, kStencilCompProperty, compareFunction);
        ops.setInt(custom, kStencilReadMaskProperty, readMask);
        ops.setInt(custom, kStencilWriteMaskProperty, writeMask);
        ops.setInt(custom, kColorMaskProperty, colorMask);
        // Unlike the six properties checked above, this one is optional: a material without it
        // still gets its stencil values and the keyword.
        if (ops.hasProperty && ops.hasProperty(custom, kAlphaClipProperty))
            ops.setInt(custom, kAlphaClipProperty, entry.useAlphaClip ? 1 : 0);
    }
    if (ops.setKeyword)
        ops.setKeyword(custom, kAlphaClipKeyword, entry.useAlphaClip);
    List().push_back(entry);
    return custom;
}

// A pointer that matches no entry falls through the loop without effect, so handing back a base
// that Add returned unchanged does nothing, unless that base is itself a cached copy.
void StencilMaterialCache::Remove(Object* custom)
{
    if (custom == nullptr)
        return;
    std::vector<StencilMaterialEntry>& list = List();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].customMaterial != custom)
            continue;
        if (--list[i].count == 0)
        {
            if (operations().destroy && Alive(custom))
                operations().destroy(custom);
            list[i].baseMaterial = nullptr;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // A copy belongs to one entry at most, so the search can stop here; the erase has also
        // shifted the later indices.
        return;
    }
}
}
