#include "Runtime/Camera/Deferred/DeferredReflections.h"

Kovex::Material* GetDeferredReflectionsMaterial()
{
    return nullptr;
}

bool DeferredReflectionsInUse()
{
    return false;
}

bool CompareReflectionProbesForDeferred(const ReflectionProbe*, const ReflectionProbe*)
{
    return false;
}

void RenderDeferredReflections(DeferredPassContext&, RenderTexture*, RenderTexture*& reflectionsBuffer)
{
    reflectionsBuffer = nullptr;
}

void ApplyDeferredReflections(DeferredPassContext&, RenderTexture*, RenderTexture*) {}
