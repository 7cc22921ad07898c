// The animated menu button of the three tab screens: a small splash
// sprite that opens the side menu when tapped.
#pragma once

#include "platform/uikit/UIButton.h"

class XYSpriteView;

class SpriteButton : public UIButton {
public:
    static std::shared_ptr<SpriteButton> button();

    const std::string& key() const { return key_; }
    // Registers the sprite under the key and starts the shared timer.
    void setKey(const std::string& key);
    void showLeftViewController();
    const std::shared_ptr<XYSpriteView>& sprite() const { return sprite_; }

private:
    std::string key_;
    std::shared_ptr<XYSpriteView> sprite_;
};
