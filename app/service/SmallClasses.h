// Small classes kept from the application's toolbox. Nothing else in the
// application uses them; they are complete and self-contained.
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HTTPOperation;
class UIImage;

class MD5EncryptionAndNowTime {
public:
    // MD5 of the UTF-8 bytes, 32 lowercase hexadecimal digits.
    static std::string md5HexDigest(std::string_view text);
    // Milliseconds since 1970 as decimal text.
    static std::string getTheCurrentSystemTime();
};

// The one operation queue of the process (main thread only). Operations
// may name a delegate; removing a delegate's operations forgets the
// delegate and cancels them, so none of them reports to it again.
class SEAOperationQueue {
public:
    static SEAOperationQueue& mainQueue();
    SEAOperationQueue(const SEAOperationQueue&) = delete;
    SEAOperationQueue& operator=(const SEAOperationQueue&) = delete;

    // Starts the operation and keeps it until it ends.
    void addOperationWithDelegate(const std::shared_ptr<HTTPOperation>& operation, const void* delegate);
    void removeOperationsWithDelegate(const void* delegate);
    std::size_t operationCount() const;

private:
    SEAOperationQueue() = default;
    void dropFinished();
    std::vector<std::pair<std::shared_ptr<HTTPOperation>, const void*>> operations_;
};

class RegisterServiceTool {
public:
    static RegisterServiceTool& sharedRegisterServiceTool();
    RegisterServiceTool(const RegisterServiceTool&) = delete;
    RegisterServiceTool& operator=(const RegisterServiceTool&) = delete;

private:
    RegisterServiceTool() = default;
};

class ViewController : public UIViewController {
public:
    void viewDidLoad() override { UIViewController::viewDidLoad(); }
    void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }
};

// Image sizes in points; the zero size without an image.
class VornScaleImage {
public:
    // Fits inside the size (also enlarging): the smaller of the two ratios.
    static CGSize scaleTargetSizeWithImage(CGSize size, const std::shared_ptr<UIImage>& image);
    // Covers the size: the larger ratio.
    static CGSize scaleTargetSizeGetMaxWithImage(CGSize size, const std::shared_ptr<UIImage>& image);
    // Shrunk in proportion to the width when the image is wider, else as is.
    static CGSize scaleSizeWidthWithImage(CGFloat width, const std::shared_ptr<UIImage>& image);
    // Likewise for the height.
    static CGSize scaleSizeHeightWithImage(CGFloat height, const std::shared_ptr<UIImage>& image);
};
