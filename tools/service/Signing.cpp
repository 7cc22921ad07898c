/*
 * Recomputes a request's signature from its form fields. The fields left after isUnsignedField are
 * sorted by compareSignatureKeys, joined between two copies of the hashed key, and hashed again.
 * Order matters as much as content: two sides that sort the keys differently get different
 * signatures.
 */
#include "tools/service/Signing.h"

#include "tools/service/Utf8.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

namespace velora::service
{

namespace
{

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Digit runs compare by value without forming an integer, so any length works.
int compareDigitRuns(std::u16string_view a, std::u16string_view b)
{
    // Leading zeros go first, so that length can stand for magnitude: "007" becomes "7", and a run
    // of zeros becomes empty, below every other value.
    const auto strip = [](std::u16string_view r)
    {
        const std::size_t first = r.find_first_not_of(u'0');
        return first == std::u16string_view::npos ? std::u16string_view{} : r.substr(first);
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer run is the larger number; at equal length, text order is
    // numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// Walks both keys together, taking a whole digit run from each when both stand at a digit. For
// "a2" and "a10" the letters match, then "2" is shorter than "10", so the result is -1.
int compareNumeric(std::u16string_view a, std::u16string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        if (isDigit(a[i]) && isDigit(b[j]))
        {
            const std::size_t si = i, sj = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            if (const int r = compareDigitRuns(a.substr(si, i - si), b.substr(sj, j - sj)))
                return r;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One key ran out first: the one with characters left is the greater, so "a" sorts before
    // "ab".
    return (i < a.size()) - (j < b.size());
}

} // namespace

int compareSignatureKeys(std::string_view a, std::string_view b)
{
    // Form fields are checked for valid UTF-8 before they get here.
    const std::u16string ua = utf8ToUtf16(a).value_or(std::u16string());
    const std::u16string ub = utf8ToUtf16(b).value_or(std::u16string());
    if (const int r = compareNumeric(ua, ub))
        return r;
    // Reached on a numeric tie, such as "a01" and "a1"; here '0' is below '1', so "a01" comes
    // first.
    return sign(ua.compare(ub));
}

bool isUnsignedField(std::string_view name)
{
    return name == "appid" || name == "timestamp" || name == "v" || name == "mac" || name == "sign";
}

std::string md5Hex(std::string_view data, bool uppercase)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    const char* digits = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i)
    {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 0x0F]);
    }
    return out;
}

std::string signatureOf(const Form& form, std::string_view signKey)
{
    std::vector<const Form::Field*> signedFields;
    for (const Form::Field& f : form.fields())
    {
        if (!isUnsignedField(f.first))
            signedFields.push_back(&f);
    }
    // Sorts pointers into the form, which has to stay unchanged until the text below is built.
    std::sort(signedFields.begin(), signedFields.end(),
              [](const Form::Field* x, const Form::Field* y) { return compareSignatureKeys(x->first, y->first) < 0; });
    const std::string d = md5Hex(signKey, false);
    std::string text = d;
    for (const Form::Field* f : signedFields)
    {
        text += f->first;
        text += f->second;
    }
    text += d;
    return md5Hex(text, true);
}

} // namespace velora::service
