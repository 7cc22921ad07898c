// The control-ID list of one behaviour or window: the IDs its controls got,
// matched by hint in call order so a control keeps its ID across the
// layout, input and draw passes, and the Tab record of its last KeyDown.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

struct GUITabRecord
{
    enum State : int32_t
    {
        kSearching = 1,
        kFocusedMet = 2,
        kSuccessorMet = 3
    };
    int32_t tabState = kSearching;
    int32_t firstID = -1;
    int32_t lastID = -1;
    int32_t previousID = -1;
    int32_t nextID = -1;
    bool hasFocus = false;
};

struct IDListEntry
{
    int32_t hint;
    int32_t id;
    uint8_t focusable;
    float rect[4];
};

struct IDList
{
    GUITabRecord tab;
    dynamic_array<IDListEntry> entries{MemLabel::DynamicArray};
    int32_t position = 0;
};
