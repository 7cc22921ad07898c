/*
 * Puts a player layer into the view it builds and keeps that layer on the current player and the
 * view's bounds.
 */
#include "platform/media/uikit/AVPlayerViewController.h"

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

void AVPlayerViewController::setPlayer(const std::shared_ptr<AVPlayer>& player) {
    player_ = player;
    // Before loading there is no layer yet; loadView hands it the kept player.
    if (layer_) layer_->setPlayer(player);
}

void AVPlayerViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    layer_ = AVPlayerLayer::playerLayerWithPlayer(player_);
    layer_->setFrame(view->bounds());
    view->layer()->addSublayer(layer_);
    setView(view);
}

void AVPlayerViewController::viewDidLayoutSubviews() {
    if (layer_ && isViewLoaded()) layer_->setFrame(view()->bounds());
}
