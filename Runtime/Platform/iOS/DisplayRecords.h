// The engine's side of the shell's displays: the per-display records that
// cameras rendering to a further display size their viewport from, the
// display count the camera registration and the render loop ask for, the
// display list handed to scripts when screens come or go, and the scripts'
// display size calls. The shell's
// display manager installs the queries it answers. Main thread only.
#pragma once

#include <cstdint>

class UIScreen;

constexpr int kMaxDisplayRecords = 8;

// Of each record only the rendering size is filled.
struct KovexDisplayRecord
{
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};

struct ShellDisplayQueries
{
    int (*displayCount)() = nullptr;
    bool (*displayAvailable)(const UIScreen* screen) = nullptr;
    // Both make the display's window, view and surface when missing: the
    // size rendered at, and the drawable's own size.
    void (*renderingResolution)(const UIScreen* screen, int* width, int* height) = nullptr;
    void (*systemResolution)(const UIScreen* screen, int* width, int* height) = nullptr;
};
// Installs the queries (and the engine's display queries over them); empty
// queries take them away again.
void SetShellDisplayQueries(const ShellDisplayQueries& queries);

// Null for an index above 7, not below the number of connected screens, or
// without the shell's queries; else the index's record, filled now.
const KovexDisplayRecord* KovexGetDisplayRecord(int display);

// Raises the display-list event and hands scripts the connected screens.
void KovexUpdateDisplayList();

// Whether the scripts' display size calls are entered for registration.
bool DisplayInternalCallsEntered();
