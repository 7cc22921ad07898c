#include "app/account/OpenedScreenStandIns.h"

#include "platform/uikit/UIColor.h"

namespace {

void setUpStandIn(BaseViewController& screen) {
    screen.setCloseBtn("nav_back");
    screen.view()->setBackgroundColor(UIColor::whiteColor());
}

}  // namespace

void VideoScreenStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setUpStandIn(*this);
    // A null model gives an empty title.
    setTitle(model_ ? model_->columnname : "");
}

void StarPageStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setUpStandIn(*this);
    setTitle(model_ ? model_->columnname : "");
}

void VRPlayerStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setUpStandIn(*this);
}

void TitledScreenStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setUpStandIn(*this);
}
