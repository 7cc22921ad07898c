/*
 * Keeps laid-out text meshes so that a repeated request costs a search instead of a new layout.
 * GetGenerator compares the request with each record, and on a miss builds a record with its mesh,
 * bounds and cursor positions and stores it; both paths stamp the current frame, which
 * PurgeUnusedGenerators uses to drop records left idle. The cache owns the records and each
 * record's mesh goes with it. The remaining functions place a finished record in a rectangle and
 * convert between character indices and points.
 */
#include "Runtime/Text/TextGeneratorCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// A record last used in frame 10 is still kept in frame 15 and goes in frame 16.
constexpr int kPurgeAfterFrames = 5;
constexpr uint32_t kTextMeshHideFlags = 61;
} // namespace

Mesh* CreateTextMesh()
{
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AwakeAfterLoad(4);
    mesh->SetHideFlags(kTextMeshHideFlags);
    return mesh;
}

namespace
{

std::vector<CachedTextMesh*>& Cache()
{
    // Allocated once and not deleted, so the list stays usable while other static objects are
    // being destroyed at exit.
    static std::vector<CachedTextMesh*>* cache = new std::vector<CachedTextMesh*>();
    return *cache;
}

int CacheFrameCount()
{
    const TimeManager* time = GetTimeManager();
    // With no time manager the frame is 0, so the age of a record never comes out positive and
    // nothing is purged.
    return time != nullptr ? time->GetFrameCount() : 0;
}

void DestroyCachedTextMesh(CachedTextMesh* record)
{
    if (record->mesh != nullptr)
        DestroySingleObject(record->mesh);
    delete record;
}

bool SameText(const CachedTextMesh& record, const TextGeneratorRequest& request)
{
    // Lengths are counted in 16-bit units and memcmp in bytes, hence the doubling. Empty texts
    // match without touching either pointer, which may be null then.
    return record.text.size() == size_t(request.length) &&
           (request.length == 0 || std::memcmp(record.text.data(), request.text, size_t(request.length) * 2) == 0);
}

void FillMesh(CachedTextMesh& record, const TextMeshGenerator& generator, const std::vector<UIVertex>& vertices)
{
    if (record.mesh == nullptr)
        record.mesh = CreateTextMesh();
    else
        record.mesh->Clear(true);
    Mesh* mesh = record.mesh;
    if (mesh == nullptr)
        return;
    // 65532 is 16383 whole quads, and its highest index, 65531, fits the 16-bit index lists.
    const uint32_t count = uint32_t(std::min<size_t>(vertices.size(), 65532));
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colours(count);
    std::vector<float> uvs(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colours[i] = vertices[i].color;
        uvs[2 * i] = vertices[i].uv0.x;
        uvs[2 * i + 1] = vertices[i].uv0.y;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colours.data(), count);
    mesh->SetUv(0, uvs.data(), 2, count);
    // One submesh per material; the count is set first because the loop fills the submeshes by
    // number, leaving out those with an empty list.
    mesh->SetSubMeshCount(generator.GetMaterialCount(), false);
    for (int m = 0; m < generator.GetMaterialCount(); ++m)
    {
        const std::vector<uint16_t>& list = generator.GetIndices(m);
        if (!list.empty())
            mesh->SetIndices(list.data(), uint32_t(list.size()), m, kPrimitiveTriangles, 1);
    }
    // The box takes a centre and half sizes: bounds from x 0 with width 40 give 20 and 20. They
    // come from the text's measured bounds, not from the vertices.
    const Rectf& b = record.bounds;
    mesh->SetLocalAABB(
        AABB(Vector3f(b.x + b.width / 2, b.y + b.height / 2, 0), Vector3f(b.width / 2, b.height / 2, 0)));
    // Copied because the generator is a local of the caller. When no mesh could be made this is
    // not reached, and the positions of a new record stay empty.
    record.cursorPositions = generator.GetPositions();
}

// A stored tab size may be any float: NaN or one past int's range is no
// whole number, so it is bounded before it becomes one.
int WholeTabSize(float size)
{
    // NaN is tested first since std::clamp would pass it on to the conversion, which is undefined
    // for it. 3.7 becomes 3.
    return std::isnan(size) ? 0 : int(std::clamp(size, -1e6f, 1e6f));
}

void BuildCachedTextMesh(CachedTextMesh& record, TextRenderingPrivate::Font& font)
{
    // Four vertices for each UTF-16 unit and one spare quad, so a text of 10 units gets 44.
    std::vector<UIVertex> vertices(record.text.size() * 4 + 4);
    TextMeshSettings settings;
    settings.colour = record.colour;
    settings.fontSize = record.fontSize;
    settings.wrapWidth = record.wrapWidth;
    settings.maximumHeight = FLT_MAX;
    settings.richText = record.richText;
    settings.fontStyle = record.fontStyle;
    settings.alignment = record.alignment;
    settings.tabSize = WholeTabSize(record.tabSize);
    settings.pixelCorrect = record.pixelCorrect;
    settings.lineSpacing = record.lineSpacing;
    settings.pixelsPerPoint = record.pixelsPerPoint;
    TextMeshGenerator generator(record.text.data(), int(record.text.size()), font, settings, vertices.data(),
                                int(vertices.size()));
    generator.Prepare();
    // Six indices make the two triangles of a quad; reserving for the first material avoids
    // regrowth while Generate appends.
    generator.GetIndices(0).reserve(size_t(generator.GetCharacterCount()) * 6);
    generator.Generate();
    // Must precede FillMesh, which reads the record's bounds for the mesh's box.
    record.bounds = generator.GetTextBounds();
    FillMesh(record, generator, vertices);
}
} // namespace

// The list changes with each new, purged or cleared record, so neither an iterator nor a record
// pointer should be kept across those calls.
const std::vector<CachedTextMesh*>& GetCachedTextMeshes()
{
    return Cache();
}

CachedTextMesh* GetGenerator(const TextGeneratorRequest& request)
{
    TextRenderingPrivate::Font* font = request.font != nullptr ? request.font : GetBuiltinFont();
    if (font == nullptr)
        return nullptr;
    // For a font that is not dynamic both stay 0, so requests that differ just in size or style
    // share one record. The cap has the same effect on sizes 500 and 600.
    int size = 0, style = 0;
    if (font->IsDynamic())
    {
        size = std::min(request.fontSize, 500);
        style = request.fontStyle;
    }
    int alignment = request.alignment;
    // Alignment 3 takes the column of the anchor: anchor 5 gives alignment 2.
    if (request.anchor >= 0 && request.anchor <= 8 && alignment == 3)
        alignment = request.anchor % 3;
    const int fontID = font->GetInstanceID();
    for (CachedTextMesh* record : Cache())
    {
        // Anchor 9 accepts a record with whatever anchor and alignment it has. When nothing
        // matches, the new record is stored under anchor 0.
        if (record->font == fontID &&
            (request.anchor == 9 || (record->anchor == request.anchor && record->alignment == alignment)) &&
            record->wrapWidth == request.wrapWidth && record->tabSize == request.tabSize &&
            record->lineSpacing == request.lineSpacing && SameText(*record, request) && record->fontSize == size &&
            record->pixelsPerPoint == request.pixelsPerPoint && record->fontStyle == style &&
            record->richText == request.richText && record->pixelCorrect == request.pixelCorrect &&
            record->colour == request.colour)
        {
            record->lastUsed = CacheFrameCount();
            return record;
        }
    }
    // Reached on a miss alone, so a text that stays cached does not repeat the warning each frame.
    if (!font->IsDynamic() && (request.fontStyle != 0 || request.fontSize != 0))
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    auto* record = new CachedTextMesh();
    record->font = fontID;
    record->anchor = request.anchor == 9 ? 0 : request.anchor;
    record->pixelCorrect = request.pixelCorrect;
    record->wrapWidth = request.wrapWidth;
    record->alignment = alignment;
    record->lineSpacing = request.lineSpacing;
    record->tabSize = request.tabSize;
    record->richText = request.richText;
    record->fontSize = size;
    record->pixelsPerPoint = request.pixelsPerPoint;
    record->fontStyle = style;
    record->colour = request.colour;
    // The text is copied, so the caller's buffer may go away after the call.
    if (request.length > 0)
        record->text.assign(request.text, request.text + request.length);
    // The record enters the list after it is built, so a lookup made in the meantime cannot find
    // it half filled.
    BuildCachedTextMesh(*record, *font);
    record->lastUsed = CacheFrameCount();
    Cache().push_back(record);
    return record;
}

void ClearGeneratorCache()
{
    std::vector<CachedTextMesh*>& cache = Cache();
    // Destroying a mesh may run code that looks the cache up: take the list first.
    std::vector<CachedTextMesh*> records;
    records.swap(cache);
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        DestroyCachedTextMesh(*it);
}

void PurgeUnusedGenerators()
{
    std::vector<CachedTextMesh*>& cache = Cache();
    const int frame = CacheFrameCount();
    // Walking backwards keeps the positions still to be visited unchanged by the erase. The record
    // leaves the list before it is destroyed, for the reason given in ClearGeneratorCache.
    for (size_t i = cache.size(); i-- > 0;)
        if (frame - cache[i]->lastUsed > kPurgeAfterFrames)
        {
            CachedTextMesh* record = cache[i];
            cache.erase(cache.begin() + std::ptrdiff_t(i));
            DestroyCachedTextMesh(record);
        }
}

Vector2f GetTextOffsetInRect(const CachedTextMesh& record, const Rectf& rect)
{
    // Anchors 0 to 8 run left to right, then top to bottom. The text height is subtracted for the
    // middle and bottom rows, but no width is: x is the left edge, centre or right edge of the
    // rectangle itself. With y 10, h 100 and text height 20 the middle row starts at (10 + 110 -
    // 20) / 2 = 50.
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height, textHeight = record.bounds.height;
    Vector2f offset;
    switch (record.anchor)
    {
    case 0:
        offset = Vector2f(x, y);
        break;
    case 1:
        offset = Vector2f(x + w / 2, y);
        break;
    case 2:
        offset = Vector2f(x + w, y);
        break;
    case 3:
        offset = Vector2f(x, (y + (y + h) - textHeight) / 2);
        break;
    case 4:
        offset = Vector2f(x + w / 2, (y + (y + h) - textHeight) / 2);
        break;
    case 5:
        offset = Vector2f(x + w, (y + (y + h) - textHeight) / 2);
        break;
    case 6:
        offset = Vector2f(x, y + h - textHeight);
        break;
    case 7:
        offset = Vector2f((x + (x + w)) / 2, y + h - textHeight);
        break;
    case 8:
        offset = Vector2f(x + w, y + h - textHeight);
        break;
    default:
        offset = Vector2f(0, 0);
        break;
    }
    if (record.pixelCorrect)
    {
        // Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes
        // -2.
        offset.x = std::floor(offset.x + 0.5f);
        offset.y = std::floor(offset.y + 0.5f);
    }
    return offset;
}

namespace
{
int ClampCursorIndex(const CachedTextMesh& record, int index)
{
    if (index < 0)
        return 0;
    // An index equal to the text's length is allowed: it is the cursor after the last character.
    index = std::min(index, int(record.text.size()));
    // Keeps the end of the index's quad within 16 bits: 16382 gives 65532, while 16383 would give
    // 65536. The 64-bit product cannot overflow.
    if (4 * int64_t(index) + 4 > 65535)
        index = 16382;
    return index;
}
} // namespace

Vector2f GetCursorPosition(const CachedTextMesh& record, const Rectf& rect, int index)
{
    index = ClampCursorIndex(record, index);
    if (record.cursorPositions.empty())
        return GetTextOffsetInRect(record, rect);
    // There may be fewer positions than the text has units, so the index is bounded a second time;
    // the test above rules out an empty list.
    index = std::min(index, int(record.cursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffsetInRect(record, rect);
    const Vector2f& p = record.cursorPositions[size_t(index)];
    return Vector2f(p.x + offset.x, p.y + offset.y);
}

int GetCursorIndexAtPosition(const CachedTextMesh& record, const Rectf& rect, const Vector2f& point)
{
    const Vector2f offset = GetTextOffsetInRect(record, rect);
    // The inverse of GetCursorPosition's last step: the point is moved into the text's own space,
    // where the stored positions are.
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    float lineHeight = 0;
    TextRenderingPrivate::Font* font = dynamic_cast<TextRenderingPrivate::Font*>(FindInstanceIDInMap(record.font));
    // The spacing is scaled from the font's own size to the record's: spacing 18 at size 16
    // becomes 36 at size 32. The record holds an instance ID, so a font that is gone leaves the
    // height at 0.
    if (font != nullptr)
        lineHeight = record.fontSize != 0 && font->m_FontSize != 0
                         ? float(std::min(record.fontSize, 500)) * font->m_LineSpacing / float(font->m_FontSize)
                         : font->m_LineSpacing;
    if (record.pixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5f);
    const std::vector<Vector2f>& positions = record.cursorPositions;
    const int count = int(positions.size());
    int lo = 0, hi = count - 1;
    // The search relies on positions ordered by line from the top and by x within a line. It
    // settles the line first and then the column.
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f& at = positions[size_t(mid)];
        // A position's line covers from at.y up to, but not including, at.y + lineHeight: for y 0
        // and height 20, a point at 19 is inside and one at 20 belongs further on.
        if (at.y <= p.y - lineHeight)
        {
            lo = mid + 1;
            continue;
        }
        if (at.y > p.y)
        {
            hi = mid - 1;
            continue;
        }
        const Vector2f& next = positions[size_t(std::min(mid + 1, count - 1))];
        // Halfway to the neighbour is the border: between 10 and 20 a point at 16 moves on to the
        // later one. The last position of a line has no neighbour there, so 10000 puts its border
        // far to the right and it keeps a click beyond the text; -10000 does the same at the
        // line's start.
        const float nextX = next.y == at.y ? next.x : 10000.0f;
        if ((at.x + nextX) / 2 < p.x)
        {
            lo = mid + 1;
            continue;
        }
        const Vector2f& previous = positions[size_t(std::max(mid - 1, 0))];
        const float previousX = previous.y == at.y ? previous.x : -10000.0f;
        if ((at.x + previousX) / 2 > p.x)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    // The loop can end without a hit. A point right of the final position leaves hi on that
    // position, and a point before the first, or an empty list, leaves hi at -1, which becomes 0.
    return hi < 0 ? 0 : hi;
}
