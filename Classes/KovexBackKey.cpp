#include "Classes/KovexBackKey.h"

#include "Runtime/Platform/iOS/ShellInputInterface.h"
#include "platform/dispatch/Dispatch.h"

namespace
{
constexpr int kBackKey = 27;
// Long enough for a few of the engine's frames to see it held.
constexpr int64_t kHeldNanoseconds = 150000000;
} // namespace

void KovexPressBackKey()
{
    KovexSetKeyState(kBackKey, 1);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, kHeldNanoseconds), dispatch_get_main_queue(),
                   [] { KovexSetKeyState(kBackKey, 0); });
}
