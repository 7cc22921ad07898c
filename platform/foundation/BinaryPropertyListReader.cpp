// The binary property-list reader. Layout: the magic, the objects, a table
// of their offsets, and a 32-byte trailer giving the sizes of offsets and
// references, the object count, the top object and where the table starts.
#include "platform/foundation/BinaryPropertyListReader.h"

#include "platform/foundation/NSString.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plistcodec {
namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr std::size_t kTrailerSize = 32;

class Reader {
public:
    Reader(std::string_view bytes, bool uidAsNull, int maxDepth)
        : bytes_(bytes), uidAsNull_(uidAsNull), maxDepth_(maxDepth) {}

    std::optional<Value> run(std::string* error) {
        Value top;
        if (!readTrailer() || !read(top_, 0, top)) {
            if (error) *error = error_;
            return std::nullopt;
        }
        return top;
    }

private:
    std::string_view bytes_;
    bool uidAsNull_;
    int maxDepth_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, tableAt_ = 0;
    std::vector<bool> open_;  // objects being read: a reference to one is a cycle
    // Objects may be shared; a file that shares collections inside
    // collections would expand without end. Files of ours read each
    // reference about once.
    std::uint64_t readsLeft_ = 0;
    std::string error_;

    bool fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    // A big-endian unsigned of 1 to 8 bytes that lies before `limit`.
    bool uintAt(std::uint64_t at, unsigned size, std::uint64_t limit, std::uint64_t& out) const {
        if (size == 0 || size > 8 || at > limit || limit - at < size) return false;
        out = 0;
        for (unsigned i = 0; i < size; ++i) out = (out << 8) | static_cast<unsigned char>(bytes_[at + i]);
        return true;
    }

    bool readTrailer() {
        const std::uint64_t size = bytes_.size();
        if (size < kBinaryPropertyListMagic.size() + kTrailerSize + 1 ||
            bytes_.substr(0, kBinaryPropertyListMagic.size()) != kBinaryPropertyListMagic)
            return fail("not a binary property list");
        const std::uint64_t trailer = size - kTrailerSize;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        refSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        uintAt(trailer + 8, 8, size, count_);
        uintAt(trailer + 16, 8, size, top_);
        uintAt(trailer + 24, 8, size, tableAt_);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return fail("the property list's trailer is damaged");
        if (count_ == 0 || top_ >= count_ || tableAt_ < kBinaryPropertyListMagic.size() || tableAt_ > trailer ||
            count_ > (trailer - tableAt_) / offsetSize_)
            return fail("the property list's trailer is damaged");
        open_.assign(count_, false);
        readsLeft_ = 16 * size + 4096;
        return true;
    }

    bool offsetOf(std::uint64_t ref, std::uint64_t& at) const {
        if (ref >= count_ || !uintAt(tableAt_ + ref * offsetSize_, offsetSize_, bytes_.size() - kTrailerSize, at))
            return false;
        return at >= kBinaryPropertyListMagic.size() && at < tableAt_;
    }

    // The count of a data, text or collection object: in the marker's low
    // nibble, or (0xF) in an integer object that follows it. `at` moves
    // past what was read.
    bool lengthOf(unsigned low, std::uint64_t& at, std::uint64_t& length) {
        if (low != 0xF) {
            length = low;
            return true;
        }
        if (at >= tableAt_) return fail("an object runs past its end");
        const auto marker = static_cast<unsigned char>(bytes_[at]);
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3) return fail("an object's length is damaged");
        const unsigned size = 1u << (marker & 0xF);
        if (!uintAt(at + 1, size, tableAt_, length)) return fail("an object runs past its end");
        at += 1 + size;
        return true;
    }

    // `count` items of `unit` bytes from `at` lie within the objects.
    bool fits(std::uint64_t at, std::uint64_t count, std::uint64_t unit) const {
        return at <= tableAt_ && count <= (tableAt_ - at) / unit;
    }

    bool refAt(std::uint64_t at, std::uint64_t& ref) const { return uintAt(at, refSize_, tableAt_, ref); }

    bool readInteger(unsigned low, std::uint64_t at, Value& out) {
        if (low <= 3) {
            std::uint64_t u = 0;
            if (!uintAt(at, 1u << low, tableAt_, u)) return fail("an object runs past its end");
            // 1, 2 and 4 bytes are unsigned and fit; 8 bytes carry the sign.
            out = Value(static_cast<long long>(u));
            return true;
        }
        if (low != 4) return fail("an integer of an unknown size");
        std::uint64_t high = 0, rest = 0;
        if (!uintAt(at, 8, tableAt_, high) || !uintAt(at + 8, 8, tableAt_, rest))
            return fail("an object runs past its end");
        if (high == 0) out = Value(static_cast<unsigned long long>(rest));  // beyond INT64_MAX: unsigned
        else if (high == ~std::uint64_t{0} && (rest >> 63) != 0) out = Value(static_cast<long long>(rest));
        else return fail("an integer beyond 64 bits");
        return true;
    }

    bool readReal(unsigned low, std::uint64_t at, Value& out) {
        std::uint64_t bits = 0;
        if (low == 2) {
            if (!uintAt(at, 4, tableAt_, bits)) return fail("an object runs past its end");
            out = Value(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits))));
            return true;
        }
        if (low != 3) return fail("a real of an unknown size");
        if (!uintAt(at, 8, tableAt_, bits)) return fail("an object runs past its end");
        out = Value(std::bit_cast<double>(bits));
        return true;
    }

    bool readCollection(unsigned type, std::uint64_t at, std::uint64_t length, int depth, Value& out) {
        const std::uint64_t perItem = type == 0xD ? 2 : 1;
        if (length > tableAt_ || !fits(at, length * perItem, refSize_)) return fail("an object runs past its end");
        if (type != 0xD) {
            Value::Array items;
            items.reserve(static_cast<std::size_t>(length));
            for (std::uint64_t i = 0; i < length; ++i) {
                std::uint64_t ref = 0;
                Value item;
                if (!refAt(at + i * refSize_, ref) || !read(ref, depth + 1, item)) return fail("a damaged reference");
                items.push_back(std::move(item));
            }
            out = Value(std::move(items));
            return true;
        }
        ValueDictionary dict;
        for (std::uint64_t i = 0; i < length; ++i) {
            std::uint64_t keyRef = 0, valueRef = 0;
            Value key, item;
            if (!refAt(at + i * refSize_, keyRef) || !refAt(at + (length + i) * refSize_, valueRef))
                return fail("a damaged reference");
            if (!read(keyRef, depth + 1, key) || !read(valueRef, depth + 1, item)) return false;
            if (!key.isText()) return fail("a dictionary key that is no text");
            dict.setObjectForKey(std::move(item), key.text());
        }
        out = Value(std::move(dict));
        return true;
    }

    bool read(std::uint64_t ref, int depth, Value& out) {
        if (depth > maxDepth_) return fail("nested too deeply");
        if (readsLeft_-- == 0) return fail("objects shared too often to read");
        std::uint64_t at = 0;
        if (!offsetOf(ref, at)) return fail("a damaged reference");
        if (open_[ref]) return fail("an object that contains itself");
        open_[ref] = true;
        const bool read = readObject(at, depth, out);
        open_[ref] = false;
        return read;
    }

    bool readObject(std::uint64_t at, int depth, Value& out) {
        const auto marker = static_cast<unsigned char>(bytes_[at++]);
        const unsigned type = marker >> 4, low = marker & 0xF;
        std::uint64_t length = 0;
        switch (type) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                out = Value(marker == 0x09);
                return true;
            }
            return fail(marker == 0x00 ? "a property list cannot hold null" : "an unknown kind of object");
        case 0x1: return readInteger(low, at, out);
        case 0x2: return readReal(low, at, out);
        case 0x3: {
            std::uint64_t bits = 0;
            if (marker != 0x33) return fail("an unknown kind of object");
            if (!uintAt(at, 8, tableAt_, bits)) return fail("an object runs past its end");
            out = Value::date(std::bit_cast<double>(bits) + kSecondsFrom1970To2001);
            return true;
        }
        case 0x4:
        case 0x5: {
            if (!lengthOf(low, at, length)) return false;
            if (!fits(at, length, 1)) return fail("an object runs past its end");
            const std::string_view raw = bytes_.substr(at, static_cast<std::size_t>(length));
            if (type == 0x4) {
                out = Value(Value::Bytes(raw.begin(), raw.end()));
                return true;
            }
            std::u16string units(raw.begin(), raw.end());  // 8-bit text: each byte one character
            for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<unsigned char>(raw[i]);
            out = Value(NSString::fromUTF16(units));
            return true;
        }
        case 0x6: {
            if (!lengthOf(low, at, length)) return false;
            if (!fits(at, length, 2)) return fail("an object runs past its end");
            std::u16string units(static_cast<std::size_t>(length), u'\0');
            for (std::size_t i = 0; i < units.size(); ++i)
                units[i] = static_cast<char16_t>((static_cast<unsigned char>(bytes_[at + 2 * i]) << 8) |
                                                 static_cast<unsigned char>(bytes_[at + 2 * i + 1]));
            out = Value(NSString::fromUTF16(units));
            return true;
        }
        case 0x8: {
            std::uint64_t uid = 0;
            if (!uintAt(at, low + 1, tableAt_, uid)) return fail("an object runs past its end");
            out = uidAsNull_ ? Value() : Value(static_cast<long long>(uid));
            return true;
        }
        case 0xA:
        case 0xC:  // a set reads as an array
        case 0xD:
            if (!lengthOf(low, at, length)) return false;
            return readCollection(type, at, length, depth, out);
        default: return fail("an unknown kind of object");
        }
    }
};

}  // namespace

std::optional<Value> readBinaryPropertyList(std::string_view bytes, bool uidAsNull, int maxDepth, std::string* error) {
    return Reader(bytes, uidAsNull, maxDepth).run(error);
}

}  // namespace plistcodec
