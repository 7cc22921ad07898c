// What a detail screen tells the list it was opened from: the user liked
// the item there, so the list reloads.
#pragma once

class VideoViewDelegate {
public:
    virtual ~VideoViewDelegate() = default;
    virtual void hasZanRefresh() = 0;
};
