/*
 * Walks UTF-16 text from left to right and turns each recognised tag into a record, then drops the
 * records together if they fail a stack check. A backward pass first notes where the next '>'
 * lies, and a '<' with none after it is passed over. MatchTag names the tag and reads its value,
 * handing a quad to ParseQuadAttributes; both read through one TagScanner, which borrows the
 * caller's text. A '<' that starts no recognised tag yields no record.
 */
#include "Runtime/Text/RichTextTags.h"

#include <cstdlib>
#include <string>

#include "Runtime/Core/Math/Color.h"

namespace
{
// The index is the kind: for the first six, 1 << index is the matching RichTextTagFlags bit, as
// color at 2 gives 4, kTagColor. The kKind constants and cases 6 to 9 in ParseQuadAttributes rely
// on this order too.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
constexpr int kTagNameCount = 10;
constexpr int kKindColor = 2, kKindSize = 3, kKindMaterial = 4, kKindQuad = 5;

struct TagScanner
{
    const uint16_t* text;
    int length;
    // The position of the first '>' at or after each index (length when
    // none), so a tag that never closes costs no scan to the end.
    std::vector<int> nextClose;

    uint16_t At(int i) const { return text[i]; }

    // Compares the name at position; the index just after it, or -1.
    int MatchName(int position, const char* name) const
    {
        int i = position;
        for (const char* c = name; *c != 0; ++c, ++i)
        {
            if (i >= length)
                return -1;
            // Case is folded in the text alone, so the names in the table have to be lower case.
            uint16_t unit = At(i);
            if (unit >= 'A' && unit <= 'Z')
                unit = uint16_t(unit - 'A' + 'a');
            if (unit != uint16_t(*c))
                return -1;
        }
        // A name that ends with the text counts as no match, so callers can read At() on a result
        // of 0 or more without a bounds check.
        return i < length ? i : -1;
    }

    // The value after the '=' at position up to a terminator; end gets the
    // terminator's index (-1 when the text ends first).
    std::string ReadValue(int position, bool endAtBlank, int& end) const
    {
        std::string value;
        int i = position + 1;
        // The '=' may be the last unit, which makes i equal to length; nextClose has length + 1
        // entries, so this lookup stays in range.
        const int close = nextClose[size_t(i < length ? i : length)];
        for (; i < length && i <= close; ++i)
        {
            const uint16_t unit = At(i);
            if (unit == '>' || (endAtBlank && unit == ' '))
                break;
            value.push_back(char(unit & 0xFF));
        }
        end = i < length ? i : -1;
        // Strips one pair of equal quotes: a quoted 12 becomes plain 12, while two quotes with
        // nothing between them are left as they are.
        if (value.size() > 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }
};

uint32_t ReadColour(const std::string& value)
{
    ColorRGBA32 colour(0xFFFFFFFFu);
    if (!ParseColorString(value.c_str(), colour))
        return 0xFFFFFFFFu;
    return colour.GetUInt32();
}

int32_t ReadInteger(const std::string& value)
{
    // Text with no leading number gives 0, and what follows the number is dropped: 12px reads as
    // 12.
    return int32_t(std::strtol(value.c_str(), nullptr, 10));
}

bool IsOpening(const RichTextTag& tag)
{
    return (tag.flags & kTagClosing) == 0 && (tag.flags & 0x3F) != 0;
}

bool TagsNest(const std::vector<RichTextTag>& tags)
{
    // Holds the flags of the tags still open. For <b><i></b></i> it is 1, 2 when the closing 1
    // arrives; 2 is on top, so the check fails. Flags are compared whole, attribute bits included.
    std::vector<int32_t> stack;
    for (const RichTextTag& tag : tags)
    {
        if (IsOpening(tag))
        {
            stack.push_back(tag.flags);
            continue;
        }
        if (stack.empty() || stack.back() != (tag.flags & ~kTagClosing))
            return false;
        stack.pop_back();
    }
    return stack.empty();
}

// The quad's attributes from position up to its '>'; the '>' index or -1.
int ParseQuadAttributes(const TagScanner& scan, int position, RichTextTag& tag)
{
    int i = position;
    while (i < scan.length && scan.At(i) != '>')
    {
        bool matched = false;
        for (int kind = 0; kind < kTagNameCount && !matched; ++kind)
        {
            const int after = scan.MatchName(i, kTagNames[kind]);
            if (after < 0 || scan.At(after) != '=')
                continue;
            matched = true;
            int end = -1;
            const std::string value = scan.ReadValue(after, true, end);
            switch (kind)
            {
            case kKindColor:
                tag.colour = ReadColour(value);
                tag.flags |= kTagColor;
                break;
            case kKindSize:
                tag.size = ReadInteger(value);
                tag.flags |= kTagSize;
                break;
            case kKindMaterial:
                tag.material = ReadInteger(value);
                tag.flags |= kTagMaterial;
                break;
            case 6:
                tag.quadX = std::strtof(value.c_str(), nullptr);
                break;
            case 7:
                tag.quadY = std::strtof(value.c_str(), nullptr);
                break;
            case 8:
                tag.quadWidth = std::strtof(value.c_str(), nullptr);
                break;
            case 9:
                tag.quadHeight = std::strtof(value.c_str(), nullptr);
                break;
            // The names b, i and quad land here: their value is skipped whole, so a name inside it
            // is not taken for another attribute.
            default:
                break;
            }
            if (end < 0)
                return -1;
            i = end;
        }
        // Steps over blanks and unknown characters one at a time, so an attribute name is also
        // found in the middle of a word.
        if (!matched)
            ++i;
    }
    return i < scan.length ? i : -1;
}

// The tag starting at the '<' at start; its last index, or -1 for no tag.
int MatchTag(const TagScanner& scan, int start, std::vector<RichTextTag>& out)
{
    int position = start + 1;
    if (position >= scan.length)
        return -1;
    const bool closing = scan.At(position) == '/';
    if (closing)
        ++position;
    for (int kind = 0; kind < kTagNameCount; ++kind)
    {
        const int after = scan.MatchName(position, kTagNames[kind]);
        if (after < 0)
            continue;
        const uint16_t next = scan.At(after);
        const bool accepted =
            next == '>' || (!closing && next == '=') || (!closing && kind == kKindQuad && next == ' ');
        if (!accepted)
            continue;
        RichTextTag tag;
        tag.start = start;
        tag.flags = (kind <= kKindQuad ? 1 << kind : 0) | (closing ? kTagClosing : 0);
        int end = after;
        if (!closing && kind == kKindQuad)
            end = ParseQuadAttributes(scan, after, tag);
        else if (!closing && next == '=' && (kind == kKindColor || kind == kKindSize || kind == kKindMaterial))
        {
            const std::string value = scan.ReadValue(after, false, end);
            if (kind == kKindColor)
                tag.colour = ReadColour(value);
            else if (kind == kKindSize)
                tag.size = ReadInteger(value);
            else
                tag.material = ReadInteger(value);
        }
        if (end < 0)
            return -1;
        tag.length = end - start + 1;
        out.push_back(tag);
        if (!closing && kind == kKindQuad)
        {
            // TagsNest needs a partner for the quad, so a zero-length closing record follows it at
            // once, with the same flags because they are compared whole. <quad size=20> gives 32 +
            // 8 = 40 at 0 with length 14, then 40 with kTagClosing at 14.
            RichTextTag automaticEnd = tag;
            automaticEnd.start = end + 1;
            automaticEnd.length = 0;
            automaticEnd.flags |= kTagClosing;
            out.push_back(automaticEnd);
        }
        return end;
    }
    return -1;
}
} // namespace

std::vector<RichTextTag> ParseRichTextTags(const uint16_t* text, int length)
{
    std::vector<RichTextTag> tags;
    if (text == nullptr || length <= 0)
        return tags;
    TagScanner scan{text, length, std::vector<int>(size_t(length) + 1, length)};
    for (int i = length - 1; i >= 0; --i)
        scan.nextClose[size_t(i)] = text[i] == '>' ? i : scan.nextClose[size_t(i) + 1];
    for (int i = 0; i < length; ++i)
    {
        if (text[i] != '<' || scan.nextClose[size_t(i)] >= length)
            continue;
        const int end = MatchTag(scan, i, tags);
        // Resumes after the tag. On -1 the scan moves on by one unit, so a '<' further inside the
        // rejected stretch still gets its own try.
        if (end >= 0)
            i = end;
    }
    if (!TagsNest(tags))
        tags.clear();
    return tags;
}
