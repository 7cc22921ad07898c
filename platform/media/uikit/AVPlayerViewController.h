// AVPlayerViewController: a view controller whose view shows its player's
// picture over its background colour (a player layer filling the view),
// with or without the platform's playback controls.
#pragma once

#include "platform/media/AVPlayer.h"
#include "platform/media/uikit/AVPlayerLayer.h"
#include "platform/uikit/UIViewController.h"

#include <memory>

class AVPlayerViewController : public UIViewController {
public:
    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    void setPlayer(const std::shared_ptr<AVPlayer>& player);
    bool showsPlaybackControls() const { return showsControls_; }
    void setShowsPlaybackControls(bool shows) { showsControls_ = shows; }
    // The layer that shows the picture, once the view is loaded.
    const std::shared_ptr<AVPlayerLayer>& playerLayer() const { return layer_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<AVPlayer> player_;
    std::shared_ptr<AVPlayerLayer> layer_;
    bool showsControls_ = true;
};
