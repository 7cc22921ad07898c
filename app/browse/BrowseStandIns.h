// Stand-in for the content detail screens a tapped item opens (the inline
// player and the picture-and-text screen) until they are built: it records
// what it was given, so the routing can be checked.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/media/screens/VideoViewDelegate.h"

#include <memory>
#include <string>

class ColumnModel;
class RecommendModel;

// One class for both screens: `screenName` is the class the real screen has.
class ContentDetailStandIn : public BaseViewController {
public:
    explicit ContentDetailStandIn(std::string screenName) : screenName_(std::move(screenName)) {}
    void viewDidLoad() override;
    std::string pageName() const override { return screenName_; }

    const std::string& screenName() const { return screenName_; }
    std::weak_ptr<VideoViewDelegate> delegate;
    std::shared_ptr<RecommendModel> recommendModel;
    std::shared_ptr<ColumnModel> columnModel;
    std::string infoId;

private:
    std::string screenName_;
};
