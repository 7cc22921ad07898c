/*
 * Makes a button with a sprite on top and ties it to the shared sprite manager. button() has to
 * come first, since it creates the sprite that setKey() registers and starts; until then the first
 * picture stands still.
 */
#include "app/frame/SpriteButton.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/XYSpriteView.h"
#include "platform/uikit/UIApplication.h"

std::shared_ptr<SpriteButton> SpriteButton::button() {
    auto button = std::make_shared<SpriteButton>();
    button->sprite_ = std::make_shared<XYSpriteView>(CGRectMake(0, 0, 22, 29));
    button->sprite_->formatImgCountRepeatCount("img_splash_%d.png", 76, 0);
    button->sprite_->showImgWithIndex(0);
    // With touches off, a tap on the sprite falls through to the button below it.
    button->sprite_->setUserInteractionEnabled(false);
    button->addSubview(button->sprite_);
    button->addTargetActionForControlEvents(button, &SpriteButton::showLeftViewController, UIControlEventTouchUpInside);
    return button;
}

void SpriteButton::setKey(const std::string& key) {
    key_ = key;
    auto manager = XYSpriteManager::sharedInstance();
    manager->setSprite(key, sprite_);
    // The manager is shared, so this interval is not set for this sprite alone.
    manager->setInterval(0.035);
    manager->startTimer();
    sprite_->start();
}

void SpriteButton::showLeftViewController() {
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (delegate && delegate->sideViewController())
        delegate->sideViewController()->showLeftViewControllerAnimated(true);
}
