// A cheap fingerprint of what the screen would show: the windows and their
// view trees with frames, scroll offsets, visibility, alpha, texts, images
// and layer contents. Equal fingerprints mean nothing worth drawing again
// changed; a window that redraws only on change, and the snapshots written
// on each screen change, compare them instead of drawing every frame.
#pragma once

#include <cstddef>
#include <memory>

class UIView;

std::size_t viewTreeSignature(const std::shared_ptr<UIView>& view);
// Every visible window of the application, with its root controller.
std::size_t screenSignature();
