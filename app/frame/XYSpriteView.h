// Frame-by-frame picture animation from numbered image files of the
// bundle. The shared XYSpriteManager steps every registered view once per
// 0.1-second tick; each shown frame is read from its file when shown.
#pragma once

#include "platform/uikit/UIImageView.h"

#include <memory>
#include <string>
#include <vector>

// Declared ahead because the delegate's callbacks take a reference to the view before its class is
// defined.
class XYSpriteView;

// Each callback has an empty body, so a delegate overrides just those it wants. The view refers to
// its delegate weakly.
class XYSpriteDelegate {
public:
    virtual ~XYSpriteDelegate() = default;
    virtual void spriteWillStart(XYSpriteView& /*sprite*/) {}
    virtual void spriteWillStop(XYSpriteView& /*sprite*/) {}
    virtual void spriteFinished(XYSpriteView& /*sprite*/) {}
    virtual void spriteOnIndexSprite(int /*index*/, XYSpriteView& /*sprite*/) {}
};

// The numbers are spelled out and skip 2. state() returns them as a plain int, so code may compare
// against the numbers; renumbering would break it without a compile error.
enum XYSpriteState : int {
    XYSpriteStateIdle = 0,
    XYSpriteStatePlaying = 1,
    XYSpriteStatePaused = 3,
    XYSpriteStateStopped = 4
};

// The view declares no timer of its own; time reaches it through updateTimer.
class XYSpriteView : public UIImageView {
public:
    explicit XYSpriteView(CGRect frame);

    void formatImgCountRepeatCount(const std::string& format, int count, long long repeatCount);
    void imagesPathRepeatCountFromIndexToIndex(const std::string& folder, long long repeatCount, int from, int to);
    void imagesPathRepeatCount(const std::string& folder, long long repeatCount);
    bool setFromIndexToindex(int from, int to);
    void showImgWithIndex(int index);
    static std::vector<std::string> allFilesAtPathType(const std::string& folder, const std::string& type);

    void start();
    void stop();
    void pause();
    void reset();
    void pageAnimate();
    void setInterval(double interval);
    void setDelay(double delay);
    void durationIntervalDelay(double duration, double interval, double delay);
    void setIsTransformLR(bool mirrored);
    void setIsTransformUD(bool mirrored);
    void resetCATransform3D();
    void updateTimer(double step);

    // Refers to the view's own list, so it is valid only while the view lives and shows later
    // changes. Copy it to keep a snapshot.
    const std::vector<std::string>& imageNameArray() const { return imageNameArray_; }
    const std::string& aniPath() const { return aniPath_; }
    int firstImgIndex() const { return firstImgIndex_; }
    // Stores the number and nothing else: the picture on screen stays as it is until a frame is
    // shown again.
    void setFirstImgIndex(int index) { firstImgIndex_ = index; }
    long long repeatCount() const { return repeatCount_; }
    long long fromIndex() const { return fromIndex_; }
    long long toIndex() const { return toIndex_; }
    bool isReverseOrder() const { return isReverseOrder_; }
    int state() const { return state_; }
    long long nameIndex() const { return nameIndex_; }
    long long curImageIndex() const { return curImageIndex_; }
    double curRepeatCount() const { return curRepeatCount_; }
    double curTime() const { return curTime_; }
    double duration() const { return duration_; }
    double allTime() const { return allTime_; }
    bool isDelayed() const { return isDelayed_; }
    // Null when no delegate was set or the last one is gone, so test the result before using it.
    std::shared_ptr<XYSpriteDelegate> delegate() const { return delegate_.lock(); }
    // The caller must keep the delegate alive: one made in the call itself, with no other owner,
    // is gone as soon as the call returns.
    void setDelegate(const std::shared_ptr<XYSpriteDelegate>& delegate) { delegate_ = delegate; }
    // The file name of the frame shown last (empty before any).
    const std::string& shownFrameName() const { return shownFrameName_; }

private:
    void recomputeTimes();

    std::vector<std::string> imageNameArray_;
    std::string aniPath_;
    int firstImgIndex_ = 0;
    long long repeatCount_ = 1;
    // The range starts as -1 to 0. -1 is no position in the name list, so don't index with
    // fromIndex() unchecked.
    long long fromIndex_ = -1, toIndex_ = 0;
    bool isReverseOrder_ = false;
    int state_ = XYSpriteStateIdle;
    long long nameIndex_ = 0;
    int lastImgIndex_ = 0;
    long long curImageIndex_ = 0;
    double curRepeatCount_ = 0, curTime_ = 0, duration_ = 0, interval_ = 0, allTime_ = 0, delay_ = 0;
    bool isDelayed_ = false;
    bool isTransformLR_ = false, isTransformUD_ = false;
    long long framesInRange_ = 0;
    double timePerFrame_ = 0;
    // Weak, so that a delegate which owns the view does not form a cycle that keeps both alive.
    std::weak_ptr<XYSpriteDelegate> delegate_;
    std::string shownFrameName_;
};

class XYSpriteManager {
public:
    static std::shared_ptr<XYSpriteManager> sharedInstance();

    // Key to sprite, in registration order.
    std::vector<std::pair<std::string, std::shared_ptr<XYSpriteView>>>& sprites() { return sprites_; }
    void setSprite(const std::string& key, const std::shared_ptr<XYSpriteView>& sprite);
    double interval() const { return interval_; }
    // Only stores the value; the timer held in timer_ is not touched here.
    void setInterval(double interval) { interval_ = interval; }
    void startTimer();
    void stopTimer();
    void updateSprites();
    void startAllSprites();
    void stopAllSprites();
    void clearAllSprites();
    bool hasTimer() const { return timer_ != nullptr; }

private:
    // A vector rather than a map keeps registration order, but it does not itself keep keys
    // unique. The pointers are owning: a registered view lives at least as long as its entry.
    // Adding or removing entries while walking sprites() can invalidate the iterators.
    std::vector<std::pair<std::string, std::shared_ptr<XYSpriteView>>> sprites_;
    double interval_ = 0;
    // Naming the class in place declares it, so this header needs no NSTimer include.
    std::shared_ptr<class NSTimer> timer_;
};
