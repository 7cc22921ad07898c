// The scrollbar as the managed runtime lays it out: the selectable's
// fields, then the scrollbar's own stored ones in declaration order, its
// value event (an event of one float, made by the constructor) last.
#pragma once

#include "platform/zarvik/Registry.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/SelectableObjects.h"

namespace KovexEngine::UI
{
struct ScrollbarEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return zarvik::corlib().single; }
    static inline ZarvikClass* zarvik_class;
};

struct ScrollbarObject : SelectableObject
{
    RectTransform* m_HandleRect;
    int32_t m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_NumberOfSteps;
    ScrollbarEventObject* m_OnValueChanged;
    static inline ZarvikClass* zarvik_class;
};

}

namespace KovexEngine::UI
{
struct PointerEventDataObject; // ScriptPointerData.h
}

#include "scripts/ui/Scrollbar.bindings.h"
#include "scripts/ui/ScrollbarEvent.bindings.h"

namespace KovexEngine::UI
{
void ScrollbarObject_ctor(ScrollbarObject* self, const ZarvikMethod*);
}
