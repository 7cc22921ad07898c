#include "scripts/ui/LayoutElement.h"

#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
template <class T>
void LayoutElement::Set(T& field, T value)
{
    if (SetValue(field, value))
        MarkDirty();
}
template void LayoutElement::Set(bool&, bool);
template void LayoutElement::Set(float&, float);

void LayoutElement::MarkDirty()
{
    if (IsActive())
        LayoutRootRebuilder::RequestLayoutRebuild(node());
}

void LayoutElement::OnDisable()
{
    // The component already reads as inactive here; the parent must still
    // close the gap it leaves.
    LayoutRootRebuilder::RequestLayoutRebuild(node());
}
}
