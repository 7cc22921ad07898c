// The scrollbar as the managed runtime lays it out: the selectable's
// fields, then the scrollbar's own stored ones in declaration order, then
// its run-time value event, an event of one float made by the constructor
// whose listeners are run-time ones.
#pragma once

#include "scripts/engine/Events.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/SelectableObjects.h"

namespace KovexEngine::UI
{
struct ScrollbarObject : SelectableObject
{
    RectTransform* m_HandleRect;
    int32_t m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_NumberOfSteps;
    ScriptEventOf<1>* m_OnValueChanged; // run time only: a ScriptEvent<float>
    static inline ZarvikClass* zarvik_class;
};

void ScrollbarObject_ctor(ScrollbarObject* self, const ZarvikMethod*);
}
