// Stand-ins for the screens of other rooms that the account screens open:
// the video detail screen, the star page, the VR player, the shop page and
// the FAQ page. Each is an empty base screen with a title that keeps what
// it was given, so that the opening screen's part can be seen and tested
// until the real one lands.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/models/ColumnModel.h"

#include <memory>
#include <string>
#include <vector>

class VideoScreenStandIn : public BaseViewController {
public:
    explicit VideoScreenStandIn(std::shared_ptr<ColumnModel> model) : model_(std::move(model)) {}
    void viewDidLoad() override;
    const std::shared_ptr<ColumnModel>& model() const { return model_; }

private:
    std::shared_ptr<ColumnModel> model_;
};

class StarPageStandIn : public BaseViewController {
public:
    explicit StarPageStandIn(std::shared_ptr<ColumnModel> model) : model_(std::move(model)) {}
    void viewDidLoad() override;
    const std::shared_ptr<ColumnModel>& model() const { return model_; }

private:
    std::shared_ptr<ColumnModel> model_;
};

class VRPlayerStandIn : public BaseViewController {
public:
    explicit VRPlayerStandIn(std::vector<std::string> urls) : urls_(std::move(urls)) {}
    void viewDidLoad() override;
    const std::vector<std::string>& urlStrArr() const { return urls_; }

private:
    std::vector<std::string> urls_;
};

// The shop page and the FAQ page: a titled screen with a back button.
class TitledScreenStandIn : public BaseViewController {
public:
    explicit TitledScreenStandIn(std::string kind) : kind_(std::move(kind)) {}
    void viewDidLoad() override;
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};
