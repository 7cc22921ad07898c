// What the image cache holds: a decoded image of whatever kind the process
// draws with, and what it costs in memory. The cache itself knows nothing
// of UIKit; the image-view conveniences (uikit/) install a decoder that
// makes UIImages, and without one an image is its encoded bytes.
#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>

class CachedImage {
public:
    virtual ~CachedImage() = default;
    // Bytes it keeps alive; what the memory cache's limit counts.
    virtual std::size_t memoryCost() const = 0;
};

// An image kept as its encoded bytes (the default decoder's result).
class EncodedImage final : public CachedImage {
public:
    explicit EncodedImage(Value::Bytes bytes) : bytes_(std::move(bytes)) {}
    const Value::Bytes& bytes() const { return bytes_; }
    std::size_t memoryCost() const override { return bytes_.size(); }

private:
    Value::Bytes bytes_;
};

// Makes an image from bytes; partial is true for the first bytes of a
// download still under way. Answers nullptr when the bytes are not (yet) an
// image. Runs on background queues, so it must be safe on any thread.
using ImageDecoder = std::function<std::shared_ptr<const CachedImage>(const Value::Bytes& bytes, bool partial)>;

// The process's decoder; an empty one puts back the default, which makes
// an EncodedImage of complete, non-empty bytes and nothing of partial ones.
void setImageDecoder(ImageDecoder decoder);
std::shared_ptr<const CachedImage> decodeImage(const Value::Bytes& bytes, bool partial);
