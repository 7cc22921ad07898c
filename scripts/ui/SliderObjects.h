// The slider as the managed runtime lays it out: the selectable's fields,
// then the slider's own stored ones in declaration order, then its
// run-time value event, an event of one float made by the constructor
// whose listeners are run-time ones.
#pragma once

#include "scripts/engine/Events.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/SelectableObjects.h"

namespace KovexEngine::UI
{
struct SliderObject : SelectableObject
{
    RectTransform* m_FillRect;
    RectTransform* m_HandleRect;
    int32_t m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    ScriptEventOf<1>* m_OnValueChanged; // run time only: a ScriptEvent<float>
    static inline ZarvikClass* zarvik_class;
};

void SliderObject_ctor(SliderObject* self, const ZarvikMethod*);
}
