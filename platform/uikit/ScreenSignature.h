// A cheap fingerprint of what the screen would show: the windows and their
// view trees with frames, scroll offsets, visibility, alpha, texts, images
// and layer contents. Equal fingerprints mean nothing worth drawing again
// changed; a window that redraws only on change, and the snapshots written
// on each screen change, compare them instead of drawing every frame.
#pragma once

#include "platform/uikit/Geometry.h"

#include <cstddef>
#include <memory>
#include <vector>

class UIView;

std::size_t viewTreeSignature(const std::shared_ptr<UIView>& view);
// Every visible window of the application, with its root controller.
std::size_t screenSignature();

// One view of the screen as drawn: its own look's fingerprint (its
// subviews apart) and its bounds on the screen, in points.
struct ScreenMark {
    const void* view;
    std::size_t look;
    CGRect onScreen;
};
// The visible windows' views in drawing order (a hidden view's subviews
// are not drawn and not listed).
std::vector<ScreenMark> screenMarks();
// Where the screen has to be drawn again to go from one to the other: the
// views that look different or moved, where they were and are (with a
// little room for smoothed edges), in points; the whole screen when views
// came, went or changed order; a null rect when nothing changed.
CGRect changedScreenRect(const std::vector<ScreenMark>& before, const std::vector<ScreenMark>& now);
