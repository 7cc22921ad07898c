// KovexEngine.RectTransform's own members: anchors, pivot, anchored
// position and size delta over the address-passing internal calls, the
// corner queries, the helpers that place a rectangle against a parent edge
// or size it along one axis, and the static event through which the engine
// asks layout code to reapply the properties it drives.
// KovexEngine.RectDriveTracker is the value type layout components keep to
// record what they drive; it records nothing.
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

void ReapplyDrivenProperties_ctor(ReapplyDrivenProperties* self, ZarvikObject* target, void* method,
                                  const ZarvikMethod*);
void ReapplyDrivenProperties_Invoke(ReapplyDrivenProperties* self, RectTransform* driven, const ZarvikMethod*);

Rect RectTransform_get_rect(RectTransform* self, const ZarvikMethod*);
Vector2 RectTransform_get_anchorMin(RectTransform* self, const ZarvikMethod*);
void RectTransform_set_anchorMin(RectTransform* self, Vector2 value, const ZarvikMethod*);
Vector2 RectTransform_get_anchorMax(RectTransform* self, const ZarvikMethod*);
void RectTransform_set_anchorMax(RectTransform* self, Vector2 value, const ZarvikMethod*);
Vector2 RectTransform_get_anchoredPosition(RectTransform* self, const ZarvikMethod*);
void RectTransform_set_anchoredPosition(RectTransform* self, Vector2 value, const ZarvikMethod*);
Vector2 RectTransform_get_sizeDelta(RectTransform* self, const ZarvikMethod*);
void RectTransform_set_sizeDelta(RectTransform* self, Vector2 value, const ZarvikMethod*);
Vector2 RectTransform_get_pivot(RectTransform* self, const ZarvikMethod*);
void RectTransform_set_pivot(RectTransform* self, Vector2 value, const ZarvikMethod*);
void RectTransform_add_reapplyDrivenProperties(ZarvikObject*, ReapplyDrivenProperties* handler, const ZarvikMethod*);
void RectTransform_remove_reapplyDrivenProperties(ZarvikObject*, ReapplyDrivenProperties* handler, const ZarvikMethod*);
void RectTransform_SendReapplyDrivenProperties(ZarvikObject*, RectTransform* driven, const ZarvikMethod*);
// Arrays of Vector3: null or shorter than 4 logs an error and writes nothing.
void RectTransform_GetLocalCorners(RectTransform* self, ZarvikArray* corners, const ZarvikMethod*);
void RectTransform_GetWorldCorners(RectTransform* self, ZarvikArray* corners, const ZarvikMethod*);
void RectTransform_SetInsetAndSizeFromParentEdge(RectTransform* self, int32_t edge, float inset, float size,
                                                 const ZarvikMethod*);
void RectTransform_SetSizeWithCurrentAnchors(RectTransform* self, int32_t axis, float size, const ZarvikMethod*);

void RectDriveTracker_Add(RectDriveTracker* self, Object* driver, RectTransform* rectTransform,
                          int32_t drivenProperties, const ZarvikMethod*);
void RectDriveTracker_Clear(RectDriveTracker* self, const ZarvikMethod*);

// The class with its nested delegate and statics, while Transform's
// hierarchy is declared; its members after RegisterTransform.
void DeclareRectTransform(ZarvikImage* image);
void RegisterRectTransform(ZarvikImage* image);
}
