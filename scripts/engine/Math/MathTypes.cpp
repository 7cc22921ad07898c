// The checks that each value type matches the engine's native type field
// for field: internal calls take their address and read them as the native
// type, so a size or an offset that drifts breaks every caller silently.
#include <cstddef>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Curves.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Rect.h"

namespace KovexEngine
{
// Size and offsets are both needed: swapped x and y would pass the size test alone, and an extra
// field at the end would pass the offset tests alone. The static zarvik_class pointer takes no
// room in an instance, so it does not count here.
static_assert(sizeof(Vector2) == sizeof(Vector2f));
static_assert(offsetof(Vector2, x) == offsetof(Vector2f, x));
static_assert(offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Vector3) == sizeof(Vector3f));
static_assert(offsetof(Vector3, x) == offsetof(Vector3f, x));
static_assert(offsetof(Vector3, y) == offsetof(Vector3f, y));
static_assert(offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Vector4) == sizeof(Vector4f));
static_assert(offsetof(Vector4, x) == offsetof(Vector4f, x));
static_assert(offsetof(Vector4, y) == offsetof(Vector4f, y));
static_assert(offsetof(Vector4, z) == offsetof(Vector4f, z));
static_assert(offsetof(Vector4, w) == offsetof(Vector4f, w));
// The order matters most here: a native type with w first would have the same size, and only the
// offsets would show it.
static_assert(sizeof(Quaternion) == sizeof(Quaternionf));
static_assert(offsetof(Quaternion, x) == offsetof(Quaternionf, x));
static_assert(offsetof(Quaternion, y) == offsetof(Quaternionf, y));
static_assert(offsetof(Quaternion, z) == offsetof(Quaternionf, z));
static_assert(offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
// Element (row, column) at row + column * 4, as the native matrix keeps it.
static_assert(offsetof(Matrix4x4, m00) == offsetof(Matrix4x4f, m_Data));
// One row down is one float, 4 bytes. In a row-major layout this place would belong to m01.
static_assert(offsetof(Matrix4x4, m10) == 1 * sizeof(float));
// One column across is four floats, 16 bytes.
static_assert(offsetof(Matrix4x4, m01) == 4 * sizeof(float));
// An element off the diagonal, to tell the layout from its transpose: m23 is element 2 + 12 = 14,
// at byte 56, while row-major order would put it at element 11, byte 44.
static_assert(offsetof(Matrix4x4, m23) == (2 + 3 * 4) * sizeof(float));
static_assert(offsetof(Matrix4x4, m33) == 15 * sizeof(float));
// Position then size, matched by name: a rectangle kept as two corners would also be four floats
// and pass the size test.
static_assert(sizeof(Rect) == sizeof(Rectf));
static_assert(offsetof(Rect, x) == offsetof(Rectf, x));
static_assert(offsetof(Rect, y) == offsetof(Rectf, y));
static_assert(offsetof(Rect, width) == offsetof(Rectf, width));
static_assert(offsetof(Rect, height) == offsetof(Rectf, height));
static_assert(sizeof(Color) == sizeof(ColorRGBAf));
static_assert(offsetof(Color, r) == offsetof(ColorRGBAf, r));
static_assert(offsetof(Color, g) == offsetof(ColorRGBAf, g));
static_assert(offsetof(Color, b) == offsetof(ColorRGBAf, b));
static_assert(offsetof(Color, a) == offsetof(ColorRGBAf, a));
// One byte per channel, so a native type in b, g, r, a order would match in size and swap red with
// blue unnoticed but for the offsets.
static_assert(sizeof(Color32) == sizeof(ColorRGBA32));
static_assert(offsetof(Color32, r) == offsetof(ColorRGBA32, r));
static_assert(offsetof(Color32, g) == offsetof(ColorRGBA32, g));
static_assert(offsetof(Color32, b) == offsetof(ColorRGBA32, b));
static_assert(offsetof(Color32, a) == offsetof(ColorRGBA32, a));
static_assert(sizeof(Bounds) == sizeof(AABB));
// The second member is m_Extents here and m_Extent in the native type, so the pairs are matched by
// hand.
static_assert(offsetof(Bounds, m_Center) == offsetof(AABB, m_Center));
static_assert(offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
// The key array goes to the native curve as it stands.
static_assert(sizeof(Keyframe) == sizeof(::Keyframe));
// The leading :: names the native struct. Without it the name would resolve to KovexEngine's own
// Keyframe, and each test would compare the type with itself and pass whatever the native layout
// was.
static_assert(offsetof(Keyframe, m_Time) == offsetof(::Keyframe, time));
static_assert(offsetof(Keyframe, m_Value) == offsetof(::Keyframe, value));
static_assert(offsetof(Keyframe, m_InSlope) == offsetof(::Keyframe, inSlope));
static_assert(offsetof(Keyframe, m_OutSlope) == offsetof(::Keyframe, outSlope));
}
