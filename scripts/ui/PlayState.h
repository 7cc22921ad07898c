// Whether the application is playing rather than being edited. The player
// always plays, so this stays true there; the editing branches of the
// components (a drop-down's value setter, a scroll view's need to scroll)
// are reached by setting it false.
#pragma once

namespace KovexEngine::UI
{
bool& ApplicationIsPlaying();
}
