// The scroll view as the managed runtime lays it out: the behaviour's
// fields, then its stored ones in declaration order, its position event
// (an event of one Vector2, made by the constructor) last, then the view
// rect it resolved and the logic object.
#pragma once

#include "scripts/engine/Events.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/ScrollbarObjects.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
struct ScrollPositionEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return Vector2::zarvik_class; }
    static inline ZarvikClass* zarvik_class;
};

struct ScrollRectObject : UIBehaviourObject
{
    RectTransform* m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    int32_t m_MovementType;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_ScrollSensitivity;
    RectTransform* m_Viewport;
    ScrollbarObject* m_HorizontalScrollbar;
    ScrollbarObject* m_VerticalScrollbar;
    int32_t m_HorizontalScrollbarVisibility;
    int32_t m_VerticalScrollbarVisibility;
    float m_HorizontalScrollbarSpacing;
    float m_VerticalScrollbarSpacing;
    ScrollPositionEventObject* m_OnValueChanged;
    RectTransform* m_ViewRect; // run time only: the view rect, once resolved
    void* m_Peer;              // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/ScrollPositionEvent.bindings.h"
#include "scripts/ui/ScrollRect.bindings.h"

namespace KovexEngine::UI
{
void ScrollRectObject_ctor(ScrollRectObject* self, const ZarvikMethod*);
}
