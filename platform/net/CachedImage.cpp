/*
 * Holds one process-wide decoder behind a mutex and runs it, or the plain byte-keeping default,
 * for each image.
 */
#include "platform/net/CachedImage.h"

#include <mutex>

namespace {

struct DecoderSetting {
    std::mutex mutex;
    std::shared_ptr<const ImageDecoder> decoder;
};

// Never destroyed: decodes may still run on pool threads while the process exits.
DecoderSetting& setting() {
    static auto* s = new DecoderSetting;
    return *s;
}

std::shared_ptr<const CachedImage> decodeAsBytes(const Value::Bytes& bytes, bool partial) {
    if (partial || bytes.empty()) return nullptr;
    return std::make_shared<EncodedImage>(bytes);
}

}  // namespace

void setImageDecoder(ImageDecoder decoder) {
    // An empty function is stored as a null pointer, which decodeImage takes as the default.
    auto held = decoder ? std::make_shared<const ImageDecoder>(std::move(decoder)) : nullptr;
    std::lock_guard lock(setting().mutex);
    setting().decoder = std::move(held);
}

std::shared_ptr<const CachedImage> decodeImage(const Value::Bytes& bytes, bool partial) {
    std::shared_ptr<const ImageDecoder> decoder;
    {
        // Only the pointer is copied under the lock. Decodes can then run in parallel, and a
        // decoder replaced meanwhile lives until its last call returns.
        std::lock_guard lock(setting().mutex);
        decoder = setting().decoder;
    }
    return decoder ? (*decoder)(bytes, partial) : decodeAsBytes(bytes, partial);
}
