// Formatting in the manner of stringWithFormat:, without C varargs.
//
// Each argument carries its kind, so a conversion that does not fit its
// argument is caught instead of reading garbage:
//
//   NSString::stringWithFormat("%s [Line %d] %@", __func__, __LINE__, text);
//   NSString::stringWithFormat("%@M/%.fM", {done, fileLength});
//
// Conversions: %@ and %s take a text; %d %i take an integer; %u %x %X take an
// integer; %f takes a real or an integer; %% is a percent sign. Flags
// "-+ 0#", a width and a precision (".2", "." alone meaning 0) work as in C;
// the length modifiers l, ll, q, z, t, j are accepted. Integers are never
// cut to 32 bits; a negative value given to %u, %x or %X shows its two's
// complement, in 32 bits without a length modifier and in 64 bits with one,
// as C prints it. Texts are padded and cut in UTF-16 units.
//
// A mismatch never stops the formatting: the conversion is replaced by a
// marker such as "%!d(text)", "%!@(missing)", "%!(extra integer)" and the
// result reports the first error in words.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// One argument of a format. A text it is given by reference is only
// referred to (it must outlive the argument); a temporary std::string is
// moved in and kept, so a list of arguments never refers to a dead text.
class FormatArg {
public:
    enum class Kind { integer, unsignedInteger, real, text };

    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::integer), integer_(v) {}
    template <std::unsigned_integral T>
    FormatArg(T v) : kind_(Kind::unsignedInteger), unsigned_(v) {}
    FormatArg(bool v) : kind_(Kind::integer), integer_(v ? 1 : 0) {}
    template <typename T>
    requires std::is_enum_v<T> FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    template <std::floating_point T>
    FormatArg(T v) : kind_(Kind::real), real_(double(v)) {}
    // A null pointer prints "(null)", as a nil object did.
    FormatArg(const char* v) : kind_(Kind::text), text_(v ? std::string_view(v) : "(null)") {}
    FormatArg(char* v) : FormatArg(static_cast<const char*>(v)) {}
    // Other pointers would quietly turn into booleans.
    template <typename T>
    FormatArg(T*) = delete;
    FormatArg(std::string_view v) : kind_(Kind::text), text_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::text), text_(v) {}
    FormatArg(std::string&& v) : kind_(Kind::text), owned_(std::move(v)), owns_(true) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    unsigned long long unsignedInteger() const { return unsigned_; }
    double real() const { return real_; }
    std::string_view text() const { return owns_ ? std::string_view(owned_) : text_; }

private:
    Kind kind_;
    long long integer_ = 0;
    unsigned long long unsigned_ = 0;
    double real_ = 0.0;
    std::string_view text_;
    std::string owned_;
    bool owns_ = false;
};

struct FormatResult {
    std::string text;   // always filled, with markers where conversions failed
    std::string error;  // empty when format and arguments agree
    bool ok() const { return error.empty(); }
};

namespace NSString {

FormatResult formatWithArguments(std::string_view format, std::span<const FormatArg> args);

inline std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    return formatWithArguments(format, std::span<const FormatArg>(args.begin(), args.size())).text;
}

template <typename... Args>
std::string stringWithFormat(std::string_view format, const Args&... args) {
    return stringWithFormat(format, {FormatArg(args)...});
}

}  // namespace NSString
