// Matrix4x4: the members that are not inline and do more than forward; the
// internal calls and the class's registration come from Matrix4x4.bindings.
#include "scripts/engine/Math/Matrix4x4.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
#include "scripts/engine/Math/Matrix4x4.bindings.inc"

// Column i through the one-index form, so i outside 0 to 3 raises.
Vector4 Matrix4x4_GetColumn(Matrix4x4* self, int32_t i, const ZarvikMethod*)
{
    if (i < 0 || i > 3)
        RaiseValueIndexError(kMatrixIndexMessage);
    return {Matrix4x4_get_Item(self, i * 4, nullptr), Matrix4x4_get_Item(self, i * 4 + 1, nullptr),
            Matrix4x4_get_Item(self, i * 4 + 2, nullptr), Matrix4x4_get_Item(self, i * 4 + 3, nullptr)};
}

// The Vector4 hashes of the columns, combined as a Vector4's components.
int32_t Matrix4x4_GetHashCode(Matrix4x4* self, const ZarvikMethod*)
{
    int32_t column[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        Vector4 c = Matrix4x4_GetColumn(self, i, nullptr);
        column[i] = Vector4_GetHashCode(&c, nullptr);
    }
    return column[0] ^ HashShiftLeft(column[1], 2) ^ (column[2] >> 2) ^ (column[3] >> 1);
}

// Column by column with Vector4's Equals: the sixteen floats, NaN equal to NaN.
bool Matrix4x4_Equals(Matrix4x4* self, ZarvikObject* other, const ZarvikMethod*)
{
    return BoxedFloatsEqual(self, other, 16);
}

Matrix4x4 Matrix4x4_get_inverse(Matrix4x4* self, const ZarvikMethod*)
{
    return Matrix4x4_Inverse(nullptr, *self, nullptr);
}

// The elements in row order: m00, m01, m02, m03, m10, ...
ZarvikString* Matrix4x4_ToString(Matrix4x4* self, const ZarvikMethod*)
{
    const Matrix4x4& m = *self;
    return FormatBoxedFloats(kMatrixFormat, {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21,
                                             m.m22, m.m23, m.m30, m.m31, m.m32, m.m33});
}
}
