/*
 * Keeps one process-wide flag, initially true, which callers change through the returned
 * reference.
 */
#include "scripts/ui/PlayState.h"

namespace KovexEngine::UI
{
bool& ApplicationIsPlaying()
{
    static bool playing = true;
    return playing;
}
}
