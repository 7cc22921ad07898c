// The layout components' engine side: a layout group, layout element,
// content size fitter or aspect ratio fitter keeps its logic object in its
// m_Peer, made when the engine first enables it (or when a group above
// gathers its children) and placed on its rect transform's node in the
// engine's rect tree (EngineRectTree), in the canvas's units. The stored
// fields are read into it when it is enabled and before every layout
// pass. The graphics on a group's children and on a fitter's own object
// report their preferred sizes there through a size source of the node.
//
// The layout runs in the canvas update registry's layout stages: before
// them the tree reads the engine's rects (a group's children in the
// engine's child order, as active as their objects), after them what the
// layout set goes back to the engine's rect transforms. The size changes
// that writing sends back to the components are the layout's own and ask
// for nothing.
//
// A canvas scaler keeps its logic object the same way and sets its canvas's
// scale factor and reference pixels per unit when enabled and every frame.
#pragma once

#include <functional>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/CanvasScaler.h"
#include "scripts/ui/Fitters.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/LayoutElement.h"
#include "scripts/ui/LayoutGroup.h"
#include "scripts/ui/LayoutQueries.bindings.h"
#include "scripts/ui/LayoutRootRebuilder.bindings.h"

namespace KovexEngine::UI
{
// The component's logic object, made on first use; null for one that is
// gone or has no rect transform (a canvas scaler needs none).
LayoutGroup* LayoutGroupOf(LayoutGroupObject* component);
LayoutElement* LayoutElementOf(LayoutElementObject* component);
ContentSizeFitter* ContentSizeFitterOf(ContentSizeFitterObject* component);
AspectRatioFitter* AspectRatioFitterOf(AspectRatioFitterObject* component);
CanvasScaler* CanvasScalerOf(CanvasScalerObject* component);

// The logic object of a component already bound, else null: a property set
// before the engine first enables the component is only stored, and read
// when it is bound.
LayoutGroup* BoundLayoutGroupOf(LayoutGroupObject* component);
LayoutElement* BoundLayoutElementOf(LayoutElementObject* component);
ContentSizeFitter* BoundContentSizeFitterOf(ContentSizeFitterObject* component);
// Runs the change on a bound aspect fitter with the engine's rects read
// before and what it set written back after, as it sizes its rect at once.
void ChangeAspectRatioFitter(AspectRatioFitterObject* component, const std::function<void(AspectRatioFitter&)>& change);

// A bound graphic's layout input changed (enabled, disabled, resized, new
// content): the layout its rect takes part in is rebuilt in the next
// canvas update. Nothing while no layout component is bound.
void RequestEngineLayoutRebuild(Component* component);

// The managed face of the layout rebuilder, whose handler the layout
// subscribes to the engine's reapplyDrivenProperties event.
void RegisterLayoutRootRebuilder(ZarvikImage* image);
}
