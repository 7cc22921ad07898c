// Managed strings: UTF-16 in place, made from UTF-8 (a malformed sequence
// becomes U+FFFD, never an error), the intern pool and the literals of the
// metadata, each one string object per index.
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarvik {

// Builds managed strings and keeps one shared object per interned text. UTF-8 input is either
// widened directly when it is ASCII or decoded to UTF-16 first, and both ways end in
// zarvik_string_new_utf16, which allocates the object. The intern pool and the literal table hold
// collector handles, not pointers, and share one lock that is not recursive. A literal is decoded
// and interned on first request, then served from its handle.
const std::string* string_literal_text(int32_t index);
int32_t string_literal_count();

namespace {

// Decodes one sequence per round. Anything malformed yields U+FFFD and advances a single byte, so
// decoding resumes at the next one: E2 82 41 gives U+FFFD, U+FFFD, "A".
std::u16string strings_from_utf8(const unsigned char* s, size_t n) {
    std::u16string out;
    // One unit per byte is the upper bound, since even a four-byte sequence makes only two units.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            // A need of 0 marks a byte that cannot lead: a continuation byte, C0 or C1 (overlong
            // forms only), or anything above F4. With those two gone, two-byte sequences need no
            // shortest-form test below.
            size_t need = b >= 0xF0 ? (b <= 0xF4 ? 4 : 0) : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
            if (need && i + need <= n) {
                // The mask keeps the lead byte's payload bits. For E2 82 AC need is 3 and the mask
                // 0x0F, so value goes 0x2, 0x82, 0x20AC.
                uint32_t value = b & (0xFF >> (need + 1));
                size_t k = 1;
                for (; k < need && (s[i + k] & 0xC0) == 0x80; ++k) value = (value << 6) | (s[i + k] & 0x3F);
                bool shortest = (need == 3 && value >= 0x800) || (need == 4 && value >= 0x10000) || need == 2;
                if (k == need && shortest && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                    cp = value;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction: the top bits give 0xD83D, the low ten
            // 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

struct StringPools {
    std::mutex lock;
    std::unordered_map<std::u16string, uint32_t> interned;  // strong handles
    // Handles by literal index; 0 marks a literal not made yet.
    std::vector<uint32_t> literals;
};

StringPools& string_pools() {
    static StringPools* p = new StringPools;
    return *p;
}

}  // namespace
}  // namespace zarvik

extern "C" {

ZarvikString* zarvik_string_new_utf16(const char16_t* units, int32_t count) {
    if (count < 0) count = 0;
    // Room for one unit beyond the length. The count is widened before the addition, so INT32_MAX
    // does not overflow.
    size_t size = offsetof(ZarvikString, chars) + (static_cast<size_t>(count) + 1) * sizeof(char16_t);
    // Characters hold no references: the collector need not scan them.
    auto* s = reinterpret_cast<ZarvikString*>(zarvik::allocate_instance(zarvik::corlib().string, size));
    s->length = count;
    // Null units with a positive count leave the characters for the caller to fill, as the ASCII
    // path below does.
    if (count && units) std::memcpy(s->chars, units, static_cast<size_t>(count) * sizeof(char16_t));
    return s;
}

ZarvikString* zarvik_string_new_len(const char* utf8, uint32_t byte_count) {
    if (!utf8) byte_count = 0;
    // ASCII, the common case, is widened straight into the new string.
    unsigned char high = 0;
    // The OR of all bytes stays below 0x80 only when no byte has its top bit set.
    for (uint32_t i = 0; i < byte_count; ++i) high |= static_cast<unsigned char>(utf8[i]);
    if (high < 0x80 && byte_count <= static_cast<uint32_t>(INT32_MAX)) {
        ZarvikString* s = zarvik_string_new_utf16(nullptr, static_cast<int32_t>(byte_count));
        for (uint32_t i = 0; i < byte_count; ++i) s->chars[i] = static_cast<unsigned char>(utf8[i]);
        return s;
    }
    std::u16string units = zarvik::strings_from_utf8(reinterpret_cast<const unsigned char*>(utf8), byte_count);
    return zarvik_string_new_utf16(units.data(), static_cast<int32_t>(units.size()));
}

ZarvikString* zarvik_string_new(const char* utf8) {
    // Null stays null here, whereas zarvik_string_new_len turns it into an empty string.
    if (!utf8) return nullptr;
    return zarvik_string_new_len(utf8, static_cast<uint32_t>(std::strlen(utf8)));
}

int32_t zarvik_string_length(const ZarvikString* string) { return string ? string->length : 0; }
char16_t* zarvik_string_chars(ZarvikString* string) { return string ? string->chars : nullptr; }

ZarvikString* zarvik_string_intern(ZarvikString* string) {
    if (!string) return nullptr;
    auto& p = zarvik::string_pools();
    std::lock_guard<std::mutex> guard(p.lock);
    std::u16string key(string->chars, static_cast<size_t>(string->length));
    auto [it, inserted] = p.interned.try_emplace(key, 0);
    // The first string seen with a text becomes the pooled object. Its strong handle is not freed
    // here, so later equal strings get that same object back.
    if (inserted) it->second = zarvik_gchandle_new(&string->header, false);
    return reinterpret_cast<ZarvikString*>(zarvik_gchandle_get_target(it->second));
}

ZarvikString* zarvik_string_is_interned(ZarvikString* string) {
    if (!string) return nullptr;
    auto& p = zarvik::string_pools();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.interned.find(std::u16string(string->chars, static_cast<size_t>(string->length)));
    return it == p.interned.end() ? nullptr : reinterpret_cast<ZarvikString*>(zarvik_gchandle_get_target(it->second));
}

ZarvikString* zarvik_string_literal_from_index(int32_t index) {
    const std::string* text = zarvik::string_literal_text(index);
    if (!text) return nullptr;
    auto& p = zarvik::string_pools();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (static_cast<size_t>(index) < p.literals.size() && p.literals[index])
            return reinterpret_cast<ZarvikString*>(zarvik_gchandle_get_target(p.literals[index]));
    }
    // Literals are interned, so equal literals of different indices are one object.
    ZarvikString* made = zarvik_string_intern(zarvik_string_new_len(text->data(), static_cast<uint32_t>(text->size())));
    std::lock_guard<std::mutex> guard(p.lock);
    // New slots are filled with 0, so indices skipped over still read as not made.
    if (p.literals.size() <= static_cast<size_t>(index)) p.literals.resize(static_cast<size_t>(index) + 1, 0);
    // The lock was released while the string was made, because zarvik_string_intern takes it too.
    // Another thread may have filled the slot meanwhile; its handle is then kept and no second one
    // is created.
    if (!p.literals[index]) p.literals[index] = zarvik_gchandle_new(&made->header, false);
    return reinterpret_cast<ZarvikString*>(zarvik_gchandle_get_target(p.literals[index]));
}

// The copy comes from strdup, which stops at the first NUL and allocates with malloc, matching the
// free below.
char* zarvik_string_to_utf8(const ZarvikString* string) { return strdup(zarvik::Utf8Of(string).c_str()); }

void zarvik_free_utf8(char* text) { std::free(text); }

}  // extern "C"
