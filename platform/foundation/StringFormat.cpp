// The format walker: each conversion is checked against its argument's kind
// and then printed by snprintf with a format rebuilt from parts we parsed,
// and with an argument of exactly the type that format names, so nothing
// the caller writes can reach snprintf unchecked.
#include "platform/foundation/StringFormat.h"

#include "platform/foundation/NSString.h"

#include <cstdio>

namespace {

// Widths and precisions beyond this are a fault of the format, not a request.
constexpr int kMaxWidth = 4096;

// One parsed conversion, filled by parseSpec and read by the format functions. A width or
// precision of -1 means none was written, and cFormat then leaves it out. "%-8.3f" gives flags
// "-", width 8, precision 3 and conversion 'f'. The source is a view into the caller's format, so
// a Spec must not outlive that text.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    bool hasLength = false;  // l, ll, q, z, t or j
    char conversion = 0;
    std::string_view source;  // the conversion as written, for messages
};

const char* kindName(FormatArg::Kind kind) {
    switch (kind) {
    case FormatArg::Kind::integer:
    case FormatArg::Kind::unsignedInteger: return "integer";
    case FormatArg::Kind::real: return "real";
    case FormatArg::Kind::text: return "text";
    }
    return "?";
}

bool isInteger(FormatArg::Kind k) { return k == FormatArg::Kind::integer || k == FormatArg::Kind::unsignedInteger; }

// Reads a run of digits; false when it exceeds kMaxWidth.
bool readNumber(std::string_view f, std::size_t& i, int& out) {
    // With no digits the result is 0 and not a failure, so the caller has to tell "none" from zero
    // itself.
    out = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        out = out * 10 + (f[i++] - '0');
        // Testing after each digit stops the number long before an int could overflow: "99999"
        // ends at 9999, with the last 9 still unread.
        if (out > kMaxWidth) return false;
    }
    return true;
}

// Parses the conversion that begins at f[i] == '%'. Returns false when the
// format ends first or a number is too large; i ends after what was read.
bool parseSpec(std::string_view f, std::size_t& i, Spec& spec, std::string& problem) {
    const std::size_t start = i++;
    while (i < f.size() && std::string_view("-+ 0#").find(f[i]) != std::string_view::npos) spec.flags += f[i++];
    if (!readNumber(f, i, spec.width)) {
        problem = "width too large";
        return false;
    }
    // If i stands right behind the flags, no width digit was read and the 0 from readNumber is
    // turned back into -1. A leading 0 is taken as a flag, so "%08d" gives flag "0" and width 8.
    if (i == start + 1 + spec.flags.size()) spec.width = -1;
    if (i < f.size() && f[i] == '.') {
        ++i;
        // A point without digits leaves precision 0, as in C: "%.f" prints no decimals.
        if (!readNumber(f, i, spec.precision)) {
            problem = "precision too large";
            return false;
        }
    }
    // Only the presence of a length letter is kept. It does not reach snprintf, because cFormat's
    // callers name the length that fits the value they pass.
    while (i < f.size() && std::string_view("lqztj").find(f[i]) != std::string_view::npos) {
        spec.hasLength = true;
        ++i;
    }
    if (i >= f.size()) {
        problem = "incomplete";
        spec.source = f.substr(start);
        return false;
    }
    spec.conversion = f[i++];
    spec.source = f.substr(start, i - start);
    return true;
}

// Rebuilds the snprintf format, dropping flags the caller's conversion does not list, since some
// pairs, such as "#" with d, are undefined in C. Flags "+#" and width 6 with type "lld" become
// "%+6lld".
std::string cFormat(const Spec& spec, std::string_view flagsAllowed, const char* type) {
    std::string out = "%";
    for (char c : spec.flags)
        if (flagsAllowed.find(c) != std::string_view::npos) out += c;
    if (spec.width >= 0) out += std::to_string(spec.width);
    if (spec.precision >= 0) out += "." + std::to_string(spec.precision);
    out += type;
    return out;
}

// T must be exactly the type the format names, as snprintf cannot check it.
template <typename T>
std::string printC(const std::string& format, T value) {
    // The first call only measures. The buffer gets one more byte for the terminator, which the
    // resize after the second call removes.
    const int size = std::snprintf(nullptr, 0, format.c_str(), value);
    // Zero is a normal outcome too: precision 0 with the integer value 0 prints nothing.
    if (size <= 0) return {};
    std::string out(std::size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(std::size_t(size));
    return out;
}

// Pads and cuts a text in UTF-16 units; a cut never splits a surrogate pair.
std::string formatText(const Spec& spec, std::string_view text) {
    std::string out(text);
    if (spec.precision >= 0 && NSString::length(out) > std::size_t(spec.precision)) {
        std::u16string units = NSString::toUTF16(out);
        units.resize(std::size_t(spec.precision));
        // A high surrogate left at the end has lost its partner and is dropped. Precision 1 on one
        // character outside the BMP, two units long, therefore gives an empty text.
        if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
        out = NSString::fromUTF16(units);
    }
    // Measured again after the cut, so width applies to the shortened text: "%5.2s" with "abc"
    // gives three spaces and "ab".
    const std::size_t length = NSString::length(out);
    if (spec.width > 0 && length < std::size_t(spec.width)) {
        const std::string pad(std::size_t(spec.width) - length, ' ');
        out = spec.flags.find('-') != std::string::npos ? out + pad : pad + out;
    }
    return out;
}

// Unsigned arguments go through llu even under %d, so a value above the signed range is not shown
// as negative. "+" and the space are left out there because they belong to signed conversions.
std::string formatSigned(const Spec& spec, const FormatArg& arg) {
    if (arg.kind() == FormatArg::Kind::unsignedInteger)
        return printC(cFormat(spec, "-0", "llu"), arg.unsignedInteger());
    return printC(cFormat(spec, "-+ 0", "lld"), arg.integer());
}

// For -1, "%x" prints ffffffff and "%lx" prints sixteen f's. Only negative values are narrowed to
// 32 bits: 4294967296 under "%x" still prints 100000000.
std::string formatUnsigned(const Spec& spec, const FormatArg& arg) {
    unsigned long long value = arg.unsignedInteger();
    if (arg.kind() == FormatArg::Kind::integer) {
        const long long v = arg.integer();
        // What C prints for a negative value: its two's complement at the
        // width the length modifier names.
        value = v < 0 && !spec.hasLength ? static_cast<unsigned long long>(static_cast<uint32_t>(v))
                                         : static_cast<unsigned long long>(v);
    }
    switch (spec.conversion) {
    case 'x': return printC(cFormat(spec, "-0#", "llx"), value);
    case 'X': return printC(cFormat(spec, "-0#", "llX"), value);
    default: return printC(cFormat(spec, "-0", "llu"), value);
    }
}

// Integers are accepted and converted, so 3 under "%f" prints 3.000000; beyond 2^53 the conversion
// to double may round.
std::string formatReal(const Spec& spec, const FormatArg& arg) {
    double value = arg.real();
    if (arg.kind() == FormatArg::Kind::integer) value = double(arg.integer());
    if (arg.kind() == FormatArg::Kind::unsignedInteger) value = double(arg.unsignedInteger());
    return printC(cFormat(spec, "-+ 0#", "f"), value);
}

// Carries the output and the position in the arguments through one format. A failure leaves a
// marker in the text and the walk goes on, so the result holds everything that could be printed.
struct Walker {
    explicit Walker(std::span<const FormatArg> a) : args(a) {}
    std::span<const FormatArg> args;
    std::size_t next = 0;
    FormatResult result;

    void fail(std::string marker, std::string message) {
        result.text += marker;
        // The first message is kept; later failures add only their markers.
        if (result.error.empty()) result.error = std::move(message);
    }

    void conversion(const Spec& spec) {
        const std::string source(spec.source);
        const bool known = std::string_view("@sdiuxXf").find(spec.conversion) != std::string_view::npos;
        // Returns before an argument is taken, so the next conversion gets it or it counts as left
        // over.
        if (!known) {
            fail(std::string("%!") + spec.conversion + "(unknown)", "unknown conversion " + source);
            return;
        }
        if (next >= args.size()) {
            fail(std::string("%!") + spec.conversion + "(missing)", source + " has no argument");
            return;
        }
        // The argument is used up even if its kind turns out wrong, which keeps later conversions
        // matched with their own arguments.
        const std::size_t index = next++;
        const FormatArg& arg = args[index];
        const FormatArg::Kind kind = arg.kind();
        const auto mismatch = [&](const char* wanted) {
            fail(std::string("%!") + spec.conversion + "(" + kindName(kind) + ")",
                 "argument " + std::to_string(index + 1) + " is " +
                     (kind == FormatArg::Kind::text || kind == FormatArg::Kind::real ? "a " : "an ") + kindName(kind) +
                     ", but " + source + " takes " + wanted);
        };
        switch (spec.conversion) {
        case '@':
        case 's':
            if (kind != FormatArg::Kind::text) return mismatch("a text");
            result.text += formatText(spec, arg.text());
            return;
        case 'd':
        case 'i':
            if (!isInteger(kind)) return mismatch("an integer");
            result.text += formatSigned(spec, arg);
            return;
        case 'u':
        case 'x':
        case 'X':
            if (!isInteger(kind)) return mismatch("an integer");
            result.text += formatUnsigned(spec, arg);
            return;
        default:  // f
            if (kind == FormatArg::Kind::text) return mismatch("a number");
            result.text += formatReal(spec, arg);
            return;
        }
    }
};

}  // namespace

namespace NSString {

// Alternates between copying plain text and handling one conversion, then accounts for unused
// arguments. "%d of %d" with the single integer 3 gives "3 of %!d(missing)" and the error "%d has
// no argument".
FormatResult formatWithArguments(std::string_view format, std::span<const FormatArg> args) {
    Walker w(args);
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        // Without another percent sign the count is npos, which takes the whole rest of the
        // format.
        w.result.text.append(format.substr(i, percent == std::string_view::npos ? percent : percent - i));
        if (percent == std::string_view::npos) break;
        i = percent;
        Spec spec;
        std::string problem;
        if (!parseSpec(format, i, spec, problem)) {
            w.fail("%!(" + problem + ")", "conversion at byte " + std::to_string(percent) + ": " + problem);
            if (problem == "incomplete") break;
            // Skip the rest of the broken conversion up to its letter.
            while (i < format.size() && std::string_view("@sdiuxXf%").find(format[i]) == std::string_view::npos) ++i;
            // Steps over the letter as well, or it would be copied as plain text: "%5000dx" leaves
            // the marker and then "x". No argument is used up.
            if (i < format.size()) ++i;
            continue;
        }
        // Handled before the walker sees it, so it takes no argument; flags and width are ignored,
        // and "%5%" prints "%".
        if (spec.conversion == '%') {
            w.result.text += '%';
            continue;
        }
        w.conversion(spec);
    }
    // Also reached after an incomplete conversion, so a format cut short can end with both
    // markers.
    if (w.next < args.size()) {
        std::string extra;
        for (std::size_t k = w.next; k < args.size(); ++k)
            extra += std::string(extra.empty() ? "" : ", ") + kindName(args[k].kind());
        w.fail("%!(extra " + extra + ")", std::to_string(args.size() - w.next) + " argument(s) left over");
    }
    return std::move(w.result);
}

}  // namespace NSString
