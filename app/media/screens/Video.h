// The one shared holder of the address the VR players play: a network
// address or "file://" and the path of a downloaded file. Set by whoever
// presents a player, read by the player when it appears. Main thread only.
#pragma once

#include <memory>
#include <string>

class Video {
public:
    static const std::shared_ptr<Video>& getInstance();
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }

private:
    std::string url_;
};
