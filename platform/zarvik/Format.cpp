// Composite formatting (String.Format) for managed code: the value types'
// ToString and the log's formatted messages. Digits are the invariant
// culture's: there is no format provider on this side.
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zarvik {
namespace {

// Expands a UTF-16 template into a new managed string. zarvik_string_format scans the template
// once, copies literal text and parses each braced item; format_append_argument then turns the
// chosen argument into text, which is padded to the item's width. Numbers pass through
// format_parse_spec and then format_real or format_integer, while other objects are asked for
// their own ToString. Errors leave as managed exceptions thrown from any depth, so a partly built
// result is simply dropped. The limit below is exclusive and bounds both item indexes and widths.
constexpr int32_t kFormatMaxWidth = 1000000;

[[noreturn]] void format_raise(const char* message) {
    zarvik_raise_exception(zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "FormatException", message));
}

[[noreturn]] void format_raise_bad_format() { format_raise("Input string was not in a correct format."); }

// Each byte becomes one UTF-16 unit, so the text has to be ASCII. The step through unsigned char
// stops a byte above 0x7F from being sign-extended.
void format_append_ascii(std::u16string& out, const char* text) {
    for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
}

// The specifier letter and its precision (-1 when none was given).
struct FormatSpec {
    // With these defaults an item without a specifier formats like one with a bare G.
    char letter = 'G';
    int precision = -1;
};

// Accepts one letter in either case and up to two digits, so the precision is 0 to 99: "f2" gives
// F and 2, "D" gives D and -1, and "N2" or "F100" raises.
FormatSpec format_parse_spec(const std::u16string& spec) {
    FormatSpec parsed;
    if (spec.empty()) return parsed;
    char16_t letter = spec[0];
    if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
    if (letter != u'F' && letter != u'G' && letter != u'D') format_raise("Format specifier was invalid.");
    parsed.letter = static_cast<char>(letter);
    if (spec.size() > 1) {
        if (spec.size() > 3) format_raise("Format specifier was invalid.");
        int precision = 0;
        for (size_t i = 1; i < spec.size(); ++i) {
            if (spec[i] < u'0' || spec[i] > u'9') format_raise("Format specifier was invalid.");
            precision = precision * 10 + (spec[i] - u'0');
        }
        parsed.precision = precision;
    }
    return parsed;
}

// "F<n>" as the class library prints it: the value first cut to its type's
// significant digits (7 for a float, 15 for a double), then rounded half
// away from zero at the n-th decimal, so 2.25f shows as 2.3 with "F1".
std::string format_fixed(double value, int decimals, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
    const bool negative = buffer[0] == '-';
    const char* p = buffer + (negative ? 1 : 0);
    std::string digits;
    // Stops at the 'e', which the exponent is read from next. Only digits are kept, so the decimal
    // separator is skipped whatever character it is.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // The digits stand for 0.d1d2d3... x 10^(exponent + 1).
    const int keep = exponent + 1 + decimals;
    // A negative keep means the rounding position lies before the first digit's left neighbour, so
    // nothing can round up: 0.001 with one decimal has exponent -3 and keep -1, and shows as 0.0.
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        // The digit just after the kept ones decides. 2.25f with one decimal gives digits 2250000,
        // exponent 0 and keep 2; digits[2] is '5', so "22" becomes "23" and the result is 2.3.
        const bool round_up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (round_up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] != '9') {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
                digits[static_cast<size_t>(i)] = '0';
            }
            // The carry ran past the first digit, so the number gains a place. 9.96 with one
            // decimal goes from "99" to "00" to "100" with exponent 1, giving 10.0. With keep 0
            // the loop does not run at all: 0.06 becomes the single digit 1 with exponent -1,
            // giving 0.1.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    // Positions outside the digits read as zero on both sides. That fills places beyond the
    // significant digits, so 123456789f without decimals shows as 123456800, and the zeros after
    // the point in 0.05, whose first digit is at position 0 but whose decimals start at -1.
    auto digit_at = [&](int position) {  // position 0 is the first digit
        return position >= 0 && position < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(position)]
                                                                           : '0';
    };
    std::string text;
    if (exponent < 0) text.push_back('0');
    else
        for (int i = 0; i <= exponent; ++i) text.push_back(digit_at(i));
    if (decimals > 0) {
        text.push_back('.');
        for (int i = 1; i <= decimals; ++i) text.push_back(digit_at(exponent + i));
    }
    // A value that rounds to zero loses its sign: -0.004 with two decimals shows as 0.00.
    bool all_zero = true;
    for (char ch : text) all_zero = all_zero && (ch == '0' || ch == '.');
    if (negative && !all_zero) text.insert(text.begin(), '-');
    return text;
}

std::string format_real(double value, FormatSpec spec, int significant) {
    // NaN and the infinities are settled before the letter is looked at, so D raises only for
    // finite values.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (spec.letter == 'D') format_raise("Format specifier was invalid.");
    if (spec.letter == 'F') return format_fixed(value, spec.precision < 0 ? 2 : spec.precision, significant);
    char buffer[64];
    // G without a precision, or with 0, uses the type's own significant digits.
    const int digits = spec.precision <= 0 ? significant : spec.precision;
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    for (char* p = buffer; *p; ++p)
        if (*p == 'e') *p = 'E';
    std::string text = buffer;
    if (text == "-0") text = "0";
    return text;
}

// The value carries the bits of a uint64 as well; is_unsigned turns them back, so a stored -1
// prints as 18446744073709551615.
std::string format_integer(int64_t value, bool is_unsigned, FormatSpec spec) {
    char buffer[64];
    if (is_unsigned) std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    else std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    std::string text = buffer;
    if (spec.letter == 'D' && spec.precision > 0) {
        // The sign does not count towards the precision and the zeros go after it: -7 with D3
        // gives -007.
        const bool negative = text[0] == '-';
        const size_t digits = text.size() - (negative ? 1 : 0);
        if (digits < static_cast<size_t>(spec.precision))
            text.insert(negative ? 1 : 0, static_cast<size_t>(spec.precision) - digits, '0');
    } else if (spec.letter == 'F') {
        // The decimals are appended as text instead of going through a double, so large 64-bit
        // values keep all their digits.
        const int decimals = spec.precision < 0 ? 2 : spec.precision;
        if (decimals > 0) {
            text.push_back('.');
            text.append(static_cast<size_t>(decimals), '0');
        }
    }
    return text;
}

void format_append_argument(std::u16string& out, ZarvikObject* argument, const std::u16string& spec_text) {
    // A null argument adds no text, but the caller still pads the empty piece to the item's width.
    if (!argument) return;
    const Corlib& c = corlib();
    ZarvikClass* klass = argument->klass;
    if (klass == c.string) {
        const auto* text = reinterpret_cast<const ZarvikString*>(argument);
        out.append(text->chars, static_cast<size_t>(text->length));
        return;
    }
    const void* value = klass->value_type ? zarvik_object_unbox(argument) : nullptr;
    if (klass == c.single || klass == c.double_class) {
        const double real = klass == c.single ? static_cast<double>(*static_cast<const float*>(value))
                                              : *static_cast<const double*>(value);
        format_append_ascii(out, format_real(real, format_parse_spec(spec_text), klass == c.single ? 7 : 15).c_str());
        return;
    }
    struct IntegerKind {
        ZarvikClass* klass;
        int size;
        bool is_unsigned;
    };
    const IntegerKind kinds[] = {{c.sbyte, 1, false}, {c.byte, 1, true},   {c.int16, 2, false}, {c.uint16, 2, true},
                                 {c.int32, 4, false}, {c.uint32, 4, true}, {c.int64, 8, false}, {c.uint64, 8, true}};
    // An enum shows as the name of its value, or as the number when no
    // member has it.
    const ZarvikClass* numeric = klass->is_enum ? klass->element_class : klass;
    for (const IntegerKind& kind : kinds) {
        if (numeric != kind.klass) continue;
        // Widening keeps the numeric value, so byte 255 stays 255 and sbyte -1 stays -1; a uint64
        // keeps only its bits, which is why is_unsigned is passed on below.
        int64_t number = 0;
        // Each branch widened on its own: a conditional between a signed and
        // an unsigned type would convert the signed one first.
        if (kind.size == 8) std::memcpy(&number, value, sizeof number);
        else if (kind.is_unsigned && kind.size == 1) number = *static_cast<const uint8_t*>(value);
        else if (kind.is_unsigned && kind.size == 2) number = *static_cast<const uint16_t*>(value);
        else if (kind.is_unsigned) number = *static_cast<const uint32_t*>(value);
        else if (kind.size == 1) number = *static_cast<const int8_t*>(value);
        else if (kind.size == 2) number = *static_cast<const int16_t*>(value);
        else number = *static_cast<const int32_t*>(value);
        // The name is used only when the item has no specifier: with D, an enum member worth 3
        // prints as 3.
        if (const char* member = zarvik_enum_get_name(klass, number); member && spec_text.empty()) {
            format_append_ascii(out, member);
            return;
        }
        const FormatSpec spec = format_parse_spec(spec_text);
        format_append_ascii(out, format_integer(number, kind.is_unsigned, spec).c_str());
        return;
    }
    if (klass == c.boolean) {
        format_append_ascii(out, *static_cast<const bool*>(value) ? "True" : "False");
        return;
    }
    // The lookup by name finds a declaration; the virtual lookup at the call then picks the
    // override for the argument's actual class. A method without code falls through to the type
    // name.
    const ZarvikMethod* to_string = zarvik_class_get_method_from_name(klass, "ToString", 0);
    if (to_string && to_string->code && zarvik_method_is_instance(to_string)) {
        ZarvikException* thrown = nullptr;
        ZarvikObject* result =
            zarvik_runtime_invoke(zarvik_object_get_virtual_method(argument, to_string), argument, nullptr, &thrown);
        // The invoke hands a managed exception back through thrown, so it has to be raised again
        // to reach the caller.
        if (thrown) zarvik_raise_exception(thrown);
        if (result) {
            const auto* text = reinterpret_cast<const ZarvikString*>(result);
            out.append(text->chars, static_cast<size_t>(text->length));
        }
        return;
    }
    char* name = zarvik_type_get_name(&klass->byval_arg);
    format_append_ascii(out, name ? name : "");
    zarvik_free(name);
}

}  // namespace
}  // namespace zarvik

// For example, "{0,-5}|{1:F1}" with the int 42 and the float 2.25 gives "42   |2.3".
extern "C" ZarvikString* zarvik_string_format(const ZarvikString* format, ZarvikArray* args) {
    using namespace zarvik;
    if (!format)
        zarvik_raise_exception(zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentNullException",
                                                              "Value cannot be null.\nParameter name: format"));
    const char16_t* text = format->chars;
    const size_t length = static_cast<size_t>(format->length);
    // A null array counts as empty: plain text still formats, and the first item raises the index
    // error.
    const size_t count = args ? static_cast<size_t>(args->max_length) : 0;
    auto** items = args ? reinterpret_cast<ZarvikObject**>(zarvik_array_data(args)) : nullptr;
    std::u16string out;
    size_t i = 0;
    while (i < length) {
        const char16_t ch = text[i++];
        if (ch == u'}') {
            if (i < length && text[i] == u'}') {
                out.push_back(u'}');
                ++i;
                continue;
            }
            format_raise_bad_format();
        }
        if (ch != u'{') {
            out.push_back(ch);
            continue;
        }
        if (i < length && text[i] == u'{') {
            out.push_back(u'{');
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        if (i >= length || text[i] < u'0' || text[i] > u'9') format_raise_bad_format();
        size_t index = 0;
        while (i < length && text[i] >= u'0' && text[i] <= u'9') {
            index = index * 10 + static_cast<size_t>(text[i++] - u'0');
            // Checked after every digit, so the index cannot overflow however many digits follow.
            if (index >= kFormatMaxWidth) format_raise_bad_format();
        }
        while (i < length && text[i] == u' ') ++i;
        int32_t width = 0;
        bool left_align = false;
        if (i < length && text[i] == u',') {
            ++i;
            while (i < length && text[i] == u' ') ++i;
            // The minus must stand directly before the digits: "{0, -5}" is accepted and "{0,- 5}"
            // raises.
            if (i < length && text[i] == u'-') {
                left_align = true;
                ++i;
            }
            if (i >= length || text[i] < u'0' || text[i] > u'9') format_raise_bad_format();
            while (i < length && text[i] >= u'0' && text[i] <= u'9') {
                width = width * 10 + (text[i++] - u'0');
                if (width >= kFormatMaxWidth) format_raise_bad_format();
            }
            while (i < length && text[i] == u' ') ++i;
        }
        std::u16string spec;
        if (i < length && text[i] == u':') {
            ++i;
            // The specifier ends at the first closing brace, so "{0:F2}}}" is the item with F2
            // followed by an escaped brace.
            while (i < length && text[i] != u'}') {
                if (text[i] == u'{') format_raise_bad_format();
                spec.push_back(text[i++]);
            }
        }
        // Catches a template that ends inside an item, as well as stray text such as "{0x}".
        if (i >= length || text[i] != u'}') format_raise_bad_format();
        ++i;
        if (index >= count)
            format_raise("Index (zero based) must be greater than or equal to zero and less than the size of the "
                         "argument list.");
        // Built apart from the output because right alignment needs its length first. The width is
        // a minimum in UTF-16 units; a longer piece is never cut.
        std::u16string piece;
        format_append_argument(piece, items[index], spec);
        const size_t pad = piece.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - piece.size() : 0;
        if (!left_align) out.append(pad, u' ');
        out += piece;
        if (left_align) out.append(pad, u' ');
    }
    return zarvik_string_new_utf16(out.data(), static_cast<int32_t>(out.size()));
}
