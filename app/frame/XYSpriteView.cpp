/*
 * Plays a sequence of image files as an animation and drives several such sprites from one timer.
 * A sprite is first given names, either formatted or read from a bundle folder, then a range
 * checked against those names; start lets it react to ticks. The manager's timer calls updateTimer
 * on every registered sprite, and a playing sprite moves one name on per call, showing the names
 * inside its range. Past the last name it starts over or stops, depending on the repeat count.
 */
#include "app/frame/XYSpriteView.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImage.h"

#include <cstdlib>
#include <filesystem>

XYSpriteView::XYSpriteView(CGRect frame) : UIImageView(frame) {}

void XYSpriteView::recomputeTimes() {
    // Both ends count, in either order: 3 to 7 and 7 to 3 give 5 frames.
    framesInRange_ = std::llabs(fromIndex_ - toIndex_) + 1;
    duration_ = static_cast<double>(framesInRange_ / 15) - 1;
    allTime_ = duration_ + interval_;
    timePerFrame_ = duration_ / static_cast<double>(framesInRange_);
}

void XYSpriteView::formatImgCountRepeatCount(const std::string& format, int count, long long repeatCount) {
    repeatCount_ = repeatCount;
    imageNameArray_.clear();
    for (int i = firstImgIndex_; i < firstImgIndex_ + count; ++i)
        imageNameArray_.push_back(NSString::stringWithFormat(format, {i}));
    // Must follow the names, since the range is checked against their number. With firstImgIndex_
    // 1, count 3 and "run%d.png", the names go from run1.png to run3.png and the range is 0 to 2.
    setFromIndexToindex(0, count - 1);
    reset();
}

void XYSpriteView::imagesPathRepeatCountFromIndexToIndex(const std::string& folder, long long repeatCount, int from,
                                                         int to) {
    auto names = allFilesAtPathType(folder, "png");
    // A folder without matching files leaves the previous animation as it was.
    if (names.empty()) return;
    aniPath_ = folder;
    imageNameArray_ = std::move(names);
    repeatCount_ = repeatCount;
    setFromIndexToindex(from, to);
    reset();
}

void XYSpriteView::imagesPathRepeatCount(const std::string& folder, long long repeatCount) {
    // The -1 asks for the whole list in forward order, whatever the second index is.
    imagesPathRepeatCountFromIndexToIndex(folder, repeatCount, -1, 0);
}

bool XYSpriteView::setFromIndexToindex(int from, int to) {
    const long long n = static_cast<long long>(imageNameArray_.size());
    // -1 marks an open end, so it passes; with 10 names, 9 passes and 10 does not. A rejected pair
    // leaves the old range in place.
    auto invalid = [n](int index) { return index < -1 || (index >= 0 && index >= n); };
    if (invalid(from) || invalid(to)) return false;
    isReverseOrder_ = from > to;
    fromIndex_ = from;
    toIndex_ = to;
    if (from == -1) {
        fromIndex_ = 0;
        // One past the last name. showImgWithIndex ignores this index, so the final pass ends with
        // the last picture still up.
        toIndex_ = n;
        isReverseOrder_ = false;
    } else if (to == -1) {
        fromIndex_ = n;
        toIndex_ = 0;
        isReverseOrder_ = true;
    }
    curImageIndex_ = fromIndex_;
    recomputeTimes();
    nameIndex_ = 0;
    return true;
}

void XYSpriteView::showImgWithIndex(int index) {
    if (index < 0 || index >= static_cast<int>(imageNameArray_.size())) return;
    const std::string& name = imageNameArray_[index];
    const std::string relative = aniPath_.empty() ? name : aniPath_ + "/" + name;
    const std::string path = NSBundle::mainBundle()->resourcePath() + "/" + relative;
    std::error_code ec;
    // Checked before the layer is cleared, so a missing file leaves the previous picture and
    // shownFrameName_ untouched.
    if (!std::filesystem::is_regular_file(path, ec)) return;
    layer()->setContents(nullptr);
    layer()->setContents(UIImage::imageWithContentsOfFile(path));
    shownFrameName_ = name;
}

std::vector<std::string> XYSpriteView::allFilesAtPathType(const std::string& folder, const std::string& type) {
    std::vector<std::string> names;
    std::error_code ec;
    const std::string path = NSBundle::mainBundle()->resourcePath() + (folder.empty() ? "" : "/" + folder);
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return names;
    auto endsWith = [](const std::string& s, const std::string& suffix) {
        return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        // The match is case-sensitive, and the added dot keeps out a name that merely ends in the
        // same letters.
        const bool wanted =
            type.empty() ? endsWith(name, ".png") || endsWith(name, ".jpg") : endsWith(name, "." + type);
        if (wanted) names.push_back(name);
    }
    return names;
}

void XYSpriteView::start() {
    // The delegate is told before the state changes, so a state it sets in this callback is
    // overwritten; stop works alike.
    if (auto d = delegate()) d->spriteWillStart(*this);
    state_ = XYSpriteStatePlaying;
}

void XYSpriteView::stop() {
    if (auto d = delegate()) d->spriteWillStop(*this);
    state_ = XYSpriteStateStopped;
}

void XYSpriteView::pause() { state_ = XYSpriteStatePaused; }

void XYSpriteView::reset() {
    curImageIndex_ = fromIndex_;
    curRepeatCount_ = 0;
    curTime_ = 0;
    state_ = XYSpriteStateStopped;
}

void XYSpriteView::pageAnimate() {
    reset();
    start();
}

void XYSpriteView::setInterval(double interval) {
    interval_ = interval;
    allTime_ = duration_ + interval_;
}

void XYSpriteView::setDelay(double delay) {
    delay_ = delay;
    if (delay > 0) isDelayed_ = true;
}

// Call this after choosing the images or range, as setFromIndexToindex computes the duration
// afresh. With 11 frames and a duration of 2.2, timePerFrame_ becomes 0.2.
void XYSpriteView::durationIntervalDelay(double duration, double interval, double delay) {
    duration_ = duration;
    interval_ = interval;
    setDelay(delay);
    allTime_ = duration_ + interval_;
    timePerFrame_ = framesInRange_ > 0 ? duration_ / static_cast<double>(framesInRange_) : 0;
}

void XYSpriteView::setIsTransformLR(bool mirrored) {
    if (mirrored == isTransformLR_) return;
    isTransformLR_ = mirrored;
    // Built from both flags, so mirroring one axis keeps the other's: with both set the scale is
    // (-1, -1).
    layer()->setTransform(CATransform3DMakeScale(isTransformLR_ ? -1 : 1, isTransformUD_ ? -1 : 1, 1));
}

void XYSpriteView::setIsTransformUD(bool mirrored) {
    if (mirrored == isTransformUD_) return;
    isTransformUD_ = mirrored;
    layer()->setTransform(CATransform3DMakeScale(isTransformLR_ ? -1 : 1, isTransformUD_ ? -1 : 1, 1));
}

void XYSpriteView::resetCATransform3D() { layer()->setTransform(CATransform3DIdentity); }

void XYSpriteView::updateTimer(double step) {
    if (state_ != XYSpriteStatePlaying) return;
    const long long count = static_cast<long long>(imageNameArray_.size());
    if (nameIndex_ < count) {
        const long long low = std::min(fromIndex_, toIndex_), high = std::max(fromIndex_, toIndex_);
        const bool inRange = nameIndex_ >= low && nameIndex_ <= high;
        if (nameIndex_ != lastImgIndex_ && inRange) {
            curImageIndex_ = nameIndex_;
            if (auto d = delegate()) d->spriteOnIndexSprite(static_cast<int>(nameIndex_), *this);
            showImgWithIndex(static_cast<int>(nameIndex_));
        }
        curTime_ += step;
        lastImgIndex_ = static_cast<int>(nameIndex_);
        nameIndex_ += 1;
        return;
    }
    // Reached one call after the last name, so three names take four calls per pass.
    showImgWithIndex(static_cast<int>(toIndex_));
    // With repeatCount_ 2, the first pass ends at 0 + 1 and goes round, the second at 1 + 1 and
    // stops. Zero or less repeats with no end of its own.
    if (repeatCount_ > 0 && curRepeatCount_ + 1 >= static_cast<double>(repeatCount_)) {
        state_ = XYSpriteStateStopped;
        if (auto d = delegate()) d->spriteFinished(*this);
        return;
    }
    nameIndex_ = 0;
    curImageIndex_ = 0;
    showImgWithIndex(0);
    curRepeatCount_ += 1;
    curTime_ -= allTime_;
    curImageIndex_ = fromIndex_;
    state_ = XYSpriteStatePlaying;
}

std::shared_ptr<XYSpriteManager> XYSpriteManager::sharedInstance() {
    static const auto instance = [] {
        auto manager = std::make_shared<XYSpriteManager>();
        manager->sprites_.reserve(5);
        return manager;
    }();
    return instance;
}

void XYSpriteManager::setSprite(const std::string& key, const std::shared_ptr<XYSpriteView>& sprite) {
    for (auto& entry : sprites_) {
        if (entry.first == key) {
            // Replaced in place, so a key occurs once and the update order stays.
            entry.second = sprite;
            return;
        }
    }
    sprites_.emplace_back(key, sprite);
}

void XYSpriteManager::startTimer() {
    if (timer_) return;
    std::weak_ptr<XYSpriteManager> weak = sharedInstance();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(
        0.1,
        [weak] {
            if (auto self = weak.lock()) self->updateSprites();
        },
        true);
    timer_->fire();
}

void XYSpriteManager::stopTimer() {
    if (timer_ && timer_->isValid()) timer_->invalidate();
    // Without the reset, startTimer would see the old timer and return.
    timer_.reset();
}

void XYSpriteManager::updateSprites() {
    // A copy: a sprite's delegate may register or clear sprites.
    auto current = sprites_;
    // The copied pointers keep each sprite alive through the loop; one cleared meanwhile still
    // gets this tick.
    for (auto& entry : current) entry.second->updateTimer(interval_);
}

void XYSpriteManager::startAllSprites() {
    for (auto& entry : sprites_) entry.second->start();
}

void XYSpriteManager::stopAllSprites() {
    for (auto& entry : sprites_) entry.second->stop();
}

void XYSpriteManager::clearAllSprites() {
    // The timer is left as it is, so if running it goes on to serve sprites registered later.
    for (auto& entry : sprites_) entry.second->removeFromSuperview();
    sprites_.clear();
}
