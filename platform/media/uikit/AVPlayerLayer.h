// AVPlayerLayer: a layer that shows the picture of its player's current
// item. While it has a player it takes, about 30 times a second of the
// clock seam, the item's frame at the item's current time as its contents
// (aspect-fit by default, as the video gravity says), so a window drawn
// into a PNG shows the frame the player is at. Before the first frame the
// layer shows nothing of its own.
#pragma once

#include "platform/uikit/CALayer.h"

#include <memory>
#include <string>

class AVPlayer;
class AVPlayerItem;
class AVPlayerItemVideoOutput;
class NSTimer;

inline constexpr const char* AVLayerVideoGravityResizeAspect = "resizeAspect";
inline constexpr const char* AVLayerVideoGravityResizeAspectFill = "resizeAspectFill";
inline constexpr const char* AVLayerVideoGravityResize = "resize";

class AVPlayerLayer : public CALayer {
public:
    static constexpr double kFrameInterval = 1.0 / 30;

    static std::shared_ptr<AVPlayerLayer> playerLayerWithPlayer(const std::shared_ptr<AVPlayer>& player);
    ~AVPlayerLayer() override;

    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    void setPlayer(const std::shared_ptr<AVPlayer>& player);
    const std::string& videoGravity() const { return contentsGravity(); }
    void setVideoGravity(std::string gravity) { setContentsGravity(std::move(gravity)); }
    // A frame of the current item is in the contents.
    bool isReadyForDisplay() const { return contents() != nullptr; }

    // Takes the current item's frame at its current time; true when a new
    // one went into the contents. The refresh timer calls it.
    bool displayCurrentFrame();

private:
    void attachOutput();
    void detachOutput();

    std::shared_ptr<AVPlayer> player_;
    std::weak_ptr<AVPlayerItem> item_;
    std::shared_ptr<AVPlayerItemVideoOutput> output_;
    std::shared_ptr<NSTimer> refresh_;
};
