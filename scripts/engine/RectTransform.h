// KovexEngine.RectTransform's own members (listed in RectTransform.bindings):
// anchors, pivot, anchored position and size delta over the address-passing
// internal calls, the corner queries, the helpers that place a rectangle
// against a parent edge or size it along one axis, and the static event
// through which the engine asks layout code to reapply the properties it
// drives (ReapplyDrivenProperties.bindings).
// KovexEngine.RectDriveTracker is the value type layout components keep to
// record what they drive; it records nothing (RectDriveTracker.bindings).
#pragma once

#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Transform.h"

namespace KovexEngine
{
// KovexEngine.RectTransform+ReapplyDrivenProperties (RectTransform driven).
struct ReapplyDrivenProperties : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
struct RectTransformStatics
{
    ReapplyDrivenProperties* reapplyDrivenProperties;
};
RectTransformStatics& GetRectTransformStatics();

struct RectDriveTracker
{
    static inline ZarvikClass* zarvik_class;
};

// Edges of the parent: 0 left, 1 right, 2 top, 3 bottom. Axes: 0 x, 1 y.
inline constexpr int32_t kRectEdgeLeft = 0;
inline constexpr int32_t kRectEdgeRight = 1;
inline constexpr int32_t kRectEdgeTop = 2;
inline constexpr int32_t kRectEdgeBottom = 3;

}

#include "scripts/engine/ReapplyDrivenProperties.bindings.h"
#include "scripts/engine/RectDriveTracker.bindings.h"
#include "scripts/engine/RectTransform.bindings.h"

namespace KovexEngine
{
// The class with its nested delegate and statics is declared while
// Transform's hierarchy is (DeclareRectTransformClass); its members and the
// drive tracker after RegisterTransform.
void RegisterRectTransform(ZarvikImage* image);
}
