/*
 * Holds a digest and clock helper, a queue that starts operations on behalf of delegates, and the
 * arithmetic for fitting images into sizes. The queue pairs each operation with its delegate's
 * address and clears out ended entries when one is added or a delegate is removed. The image
 * functions compute a ratio and apply it to both sides, so proportions are kept.
 */
#include "app/service/SmallClasses.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPOperation.h"
#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <cmath>

std::string MD5EncryptionAndNowTime::md5HexDigest(std::string_view text) { return Crypto::md5Hex(text); }

std::string MD5EncryptionAndNowTime::getTheCurrentSystemTime() {
    // The fraction of a millisecond is cut off: 1.5 s gives "1500".
    return std::to_string(static_cast<long long>(NSDate::date().timeIntervalSince1970() * 1000));
}

SEAOperationQueue& SEAOperationQueue::mainQueue() {
    static SEAOperationQueue queue;
    return queue;
}

// An operation stays until it has ended, not only finished: one whose
// transfer is done may still have its completion waiting on the main queue,
// and a delegate that asks to be forgotten must not hear it.
void SEAOperationQueue::dropFinished() {
    std::erase_if(operations_, [](const auto& entry) { return !entry.first || entry.first->hasEnded(); });
}

void SEAOperationQueue::addOperationWithDelegate(const std::shared_ptr<HTTPOperation>& operation,
                                                 const void* delegate) {
    if (!operation) return;
    dropFinished();
    operations_.emplace_back(operation, delegate);
    operation->start();
}

// A null delegate matches the entries that name none, and cancels those.
void SEAOperationQueue::removeOperationsWithDelegate(const void* delegate) {
    for (auto& [operation, owner] : operations_) {
        if (owner != delegate) continue;
        owner = nullptr;
        operation->cancel();
    }
    // Erasing waits until the loop is over, because it would invalidate the loop's iterators.
    dropFinished();
}

// Ended entries can linger until the next add or removal, so they are left out of the count here.
std::size_t SEAOperationQueue::operationCount() const {
    return static_cast<std::size_t>(std::count_if(operations_.begin(), operations_.end(),
                                                  [](const auto& entry) { return !entry.first->hasEnded(); }));
}

RegisterServiceTool& RegisterServiceTool::sharedRegisterServiceTool() {
    static RegisterServiceTool tool;
    return tool;
}

namespace {

CGSize scaled(const std::shared_ptr<UIImage>& image, CGFloat factor) {
    const CGSize size = image->size();
    return CGSizeMake(size.width * factor, size.height * factor);
}

// Guards the divisions below: a missing image or a zero side would leave no usable ratio.
bool hasArea(const std::shared_ptr<UIImage>& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

}  // namespace

CGSize VornScaleImage::scaleTargetSizeWithImage(CGSize size, const std::shared_ptr<UIImage>& image) {
    if (!hasArea(image)) return CGSizeZero;
    // A 200 x 50 image in 100 x 100 has the ratios 0.5 and 2; the smaller gives 100 x 25.
    return scaled(image, std::min(size.width / image->size().width, size.height / image->size().height));
}

CGSize VornScaleImage::scaleTargetSizeGetMaxWithImage(CGSize size, const std::shared_ptr<UIImage>& image) {
    if (!hasArea(image)) return CGSizeZero;
    // For the same image the larger ratio, 2, gives 400 x 100, which overflows the width.
    return scaled(image, std::max(size.width / image->size().width, size.height / image->size().height));
}

CGSize VornScaleImage::scaleSizeWidthWithImage(CGFloat width, const std::shared_ptr<UIImage>& image) {
    if (!hasArea(image)) return CGSizeZero;
    if (image->size().width <= width) return image->size();
    return scaled(image, width / image->size().width);
}

CGSize VornScaleImage::scaleSizeHeightWithImage(CGFloat height, const std::shared_ptr<UIImage>& image) {
    if (!hasArea(image)) return CGSizeZero;
    if (image->size().height <= height) return image->size();
    return scaled(image, height / image->size().height);
}
