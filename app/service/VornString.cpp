/*
 * Provides text helpers, many of which pass straight to the foundation classes; transliteration,
 * the file digest and the reading of hexadecimal text do their own work here. Failure shows in
 * different ways: the file digest and the decoders give an empty optional, while transliteration
 * gives back the original text. The one state kept between calls is the transliterator, which a
 * mutex guards.
 */
#include "app/service/VornString.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/foundation/UUID.h"

#include <unicode/utrans.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace VornString {

namespace {

// Made once: building a transliterator reads ICU's rule data.
struct Pinyin {
    // Held for a whole conversion, because all callers share the one transliterator.
    std::mutex mutex;
    UTransliterator* transliterator = nullptr;

    Pinyin() {
        UErrorCode status = U_ZERO_ERROR;
        // The steps run in order: Han becomes Latin with tone marks, NFD splits letters from
        // marks, the marks are removed and NFC recombines the rest. So 中 becomes "zhōng" and then
        // "zhong".
        transliterator = utrans_openU(u"Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", -1, UTRANS_FORWARD, nullptr,
                                      0, nullptr, &status);
        // Null marks the failure for later calls, which then return their text unchanged; creation
        // isn't tried again.
        if (U_FAILURE(status)) transliterator = nullptr;
    }
    ~Pinyin() {
        if (transliterator) utrans_close(transliterator);
    }
};

}  // namespace

std::string chineseCharactersTurnEnglish(std::string_view text) {
    static Pinyin pinyin;
    std::lock_guard lock(pinyin.mutex);
    if (!pinyin.transliterator) return std::string(text);
    const std::u16string source = NSString::toUTF16(text);
    // A syllable takes up to about eight units; grow once more if not enough.
    for (std::size_t capacity = source.size() * 8 + 16;; capacity *= 2) {
        // The conversion works in place, so each try starts from a fresh copy of the source; a try
        // that overflowed may have altered the buffer.
        std::vector<UChar> buffer(source.begin(), source.end());
        buffer.resize(capacity);
        int32_t length = static_cast<int32_t>(source.size());
        // Both numbers are read and written by the call: length is the size of the text and limit
        // the end of the range to convert. Afterwards length is the size of the result.
        int32_t limit = length;
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(pinyin.transliterator, buffer.data(), &length, static_cast<int32_t>(capacity), 0, &limit,
                           &status);
        // Two characters start with 2 * 8 + 16 = 32 units, then 64, and so on. The bound ends the
        // doubling; an overflow beyond it falls to the failure case below.
        if (status == U_BUFFER_OVERFLOW_ERROR && capacity < (1u << 26)) continue;
        if (U_FAILURE(status)) return std::string(text);
        return NSString::fromUTF16(
            std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(length)));
    }
}

bool containsString(std::string_view text, std::string_view searched) {
    return NSString::containsString(text, searched);
}

std::string stringWithUUID() { return UUID::randomUUIDString(); }

std::string stringByTrim(std::string_view text) { return NSString::stringByTrimmingWhitespaceAndNewlines(text); }

std::optional<std::string> getFileMD5WithPath(const std::string& path) {
    std::error_code ec;
    // Opening a directory as a stream can succeed on some platforms, so directories are ruled out
    // first. With ec the test doesn't throw, and a missing path is caught by the open below.
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    Crypto::Digest digest(Crypto::Algorithm::md5);
    char chunk[8192];
    // The last, short read fails but still delivers bytes, which gcount reveals: 10000 bytes come
    // as 8192 and then 1808. An empty file adds nothing and gets the digest of no bytes.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        digest.update(std::string_view(chunk, static_cast<std::size_t>(file.gcount())));
        if (file.eof()) break;
    }
    // Reaching the end also leaves the stream failed, so only bad() tells a read error, after
    // which the digest would cover just part of the file.
    if (file.bad()) return std::nullopt;
    const auto bytes = digest.finish();
    if (bytes.empty()) return std::nullopt;
    return Crypto::hexString(bytes);
}

std::string base64Encoding(std::string_view text) { return Base64::encode(text); }

std::optional<std::string> stringWithBase64Encoding(std::string_view text) {
    auto decoded = Base64::decodeToString(text);
    if (!decoded) return std::nullopt;
    // Read as UTF-8: bytes that are not a text give nothing, not a mangled one.
    if (NSString::fromUTF16(NSString::toUTF16(*decoded)) != *decoded) return std::nullopt;
    return decoded;
}

std::string md5String(std::string_view text) { return Crypto::md5Hex(text); }

Value::Bytes hexToBytes(std::string_view text) {
    Value::Bytes bytes;
    // Takes whole pairs only: "abc" gives the one byte 0xab, and the last character is dropped.
    for (std::size_t i = 0; i + 2 <= text.size(); i += 2) {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {  // a pair stops at its first non-digit
            const char c = text[j];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            // The pair still yields a byte from the digits before this point: "1g" gives 0x01 and
            // "g1" gives 0. The result therefore has one byte per pair, whatever the text holds.
            if (digit < 0) break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

std::string stringFromByte(std::uint8_t byte) {
    // Two digits and the terminating zero; a byte can't need more.
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

std::string hexStringfromData(const Value::Bytes& data) { return Crypto::hexString(data); }

bool isMobileNumber(std::string_view text) {
    // Every pattern takes exactly eleven digits beginning with 1. Unlike Utils::isMobileNumber,
    // these allow no 0, 86 or 17951 in front and no numbers beginning with 14 or 17, so the two
    // tests aren't interchangeable.
    static constexpr const char* kPatterns[] = {
        R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)",
        R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
        R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
        R"(^1(3[0-2]|5[256]|8[56])\d{8}$)",
    };
    for (const char* pattern : kPatterns)
        if (Regex::matches(text, pattern)) return true;
    return false;
}

std::string URLEncodedString(std::string_view text) { return URLEncoding::percentEncode(text); }

std::optional<std::string> URLDecodedString(std::string_view text) { return URLEncoding::percentDecode(text); }

}  // namespace VornString
