#include "scripts/ui/StencilMaterialCache.h"

#include <cstdio>

#include "scripts/ui/CanvasUpdateRegistry.h"

namespace KovexEngine::UI
{
std::vector<StencilMaterialEntry>& StencilMaterialCache::List()
{
    static std::vector<StencilMaterialEntry>* list = new std::vector<StencilMaterialEntry>();
    return *list;
}

MaterialOperations& StencilMaterialCache::operations()
{
    static MaterialOperations* ops = new MaterialOperations();
    return *ops;
}

Object* StencilMaterialCache::Add(Object* base, int stencilId, int operation, int compareFunction, int colorMask,
                                  int readMask, int writeMask)
{
    if ((stencilId <= 0 && colorMask == kColorWriteAll) || base == nullptr)
        return base;
    const MaterialOperations& ops = operations();
    const std::string baseName = ops.name ? ops.name(base) : std::string();
    for (const char* property : {kStencilProperty, kStencilOpProperty, kStencilCompProperty,
                                 kStencilReadMaskProperty, kStencilWriteMaskProperty, kColorMaskProperty})
    {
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
    entry.customMaterial = ops.copy ? ops.copy(base) : nullptr;
    if (entry.customMaterial == nullptr)
        return base; // nothing to copy into: masking has no effect
    entry.stencilId = stencilId;
    entry.operation = operation;
    entry.compareFunction = compareFunction;
    entry.readMask = readMask;
    entry.writeMask = writeMask;
    entry.colorMask = colorMask;
    entry.useAlphaClip = operation != kStencilKeep && writeMask > 0;

    char name[160];
    std::snprintf(name, sizeof name, "Stencil Id:%d, Op:%d, Comp:%d, WriteMask:%d, ReadMask:%d, ColorMask:%d, AlphaClip:%d",
                  stencilId, operation, compareFunction, writeMask, readMask, colorMask, entry.useAlphaClip ? 1 : 0);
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
        if (ops.hasProperty && ops.hasProperty(custom, kAlphaClipProperty))
            ops.setInt(custom, kAlphaClipProperty, entry.useAlphaClip ? 1 : 0);
    }
    if (ops.setKeyword)
        ops.setKeyword(custom, kAlphaClipKeyword, entry.useAlphaClip);
    List().push_back(entry);
    return custom;
}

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
        return;
    }
}
}
