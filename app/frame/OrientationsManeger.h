// The two shared flags from which the application delegate answers the
// allowed orientations: a screen that may turn to landscape is in front
// (orientation), and it may also stand upright (isWebView).
#pragma once

#include <memory>

class OrientationsManeger {
public:
    static std::shared_ptr<OrientationsManeger> getInstance();

    bool orientation() const { return orientation_; }
    void setOrientation(bool orientation) { orientation_ = orientation; }
    bool isWebView() const { return isWebView_; }
    void setIsWebView(bool isWebView) { isWebView_ = isWebView; }

private:
    bool orientation_ = false;
    bool isWebView_ = false;
};
