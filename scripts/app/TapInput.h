// The tap input controller of the AR scene's screens: once per frame it
// turns the released left mouse button (a finger) into single and double
// taps and the held back key into back events. A single tap is reported
// 500 ms after its release unless a second release comes sooner within a
// tenth of the shorter screen side (a double tap); the back key fires at
// once and then at most once a second while held. Any element that takes a
// tap sets consumed, which swallows it. Class-wide state, main thread only.
#pragma once

#include <cstdint>

#include "scripts/app/GuiHost.h"
#include "scripts/app/Multicast.h"

namespace AppScripts
{
class TapInput
{
public:
    static void UpdateTaps(TapInputHost& host);
    // Back to the state at start, handlers included.
    static void Reset();

    static inline bool consumed = false;
    static inline Multicast<> onDoubleTap;
    static inline Multicast<> onSingleTap;
    static inline Multicast<> onBack;
    static inline float lastBackTime = 0;
    static inline bool backLatched = false;
    static inline bool tapHandled = false;
    static inline int32_t doubleTapMs = 500;
    static inline float tapRadius = 0.1f;
    static inline bool pendingTap = false;
    static inline Vector3 tapPosition{0, 0, 0};
    static inline int64_t tapTimeMs = 0;
};
}
