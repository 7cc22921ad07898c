// The slider as the managed runtime lays it out: the selectable's fields,
// then the slider's own stored ones in declaration order, its value event
// (an event of one float, made by the constructor) last.
#pragma once

#include "platform/zarvik/Registry.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/SelectableObjects.h"

namespace KovexEngine::UI
{
struct SliderValueEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return zarvik::corlib().single; }
    static inline ZarvikClass* zarvik_class;
};

struct SliderObject : SelectableObject
{
    RectTransform* m_FillRect;
    RectTransform* m_HandleRect;
    int32_t m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    SliderValueEventObject* m_OnValueChanged;
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/Slider.bindings.h"
#include "scripts/ui/SliderValueEvent.bindings.h"

namespace KovexEngine::UI
{
void SliderObject_ctor(SliderObject* self, const ZarvikMethod*);
}
