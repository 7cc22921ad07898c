// Matrix4x4: the members that are not inline, its two internal calls (each
// also a raw managed method sharing the call's cell), and the class's
// registration. The matrix goes to an internal call as a local copy.
#include "scripts/engine/Math/Matrix4x4.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
namespace
{
KOVEX_ICALL(kMatrixInverse,
            "KovexEngine.Matrix4x4::INTERNAL_CALL_Inverse(KovexEngine.Matrix4x4&,KovexEngine.Matrix4x4&)",
            void (*)(Matrix4x4*, Matrix4x4*));
KOVEX_ICALL(kMatrixTRS,
            "KovexEngine.Matrix4x4::INTERNAL_CALL_TRS(KovexEngine.Vector3&,KovexEngine.Quaternion&,KovexEngine."
            "Vector3&,KovexEngine.Matrix4x4&)",
            void (*)(Vector3*, Quaternion*, Vector3*, Matrix4x4*));
}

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

void Matrix4x4_INTERNAL_CALL_Inverse(ZarvikObject*, Matrix4x4* m, Matrix4x4* value, const ZarvikMethod*)
{
    kMatrixInverse.Get()(m, value);
}

void Matrix4x4_INTERNAL_CALL_TRS(ZarvikObject*, Vector3* position, Quaternion* rotation, Vector3* scale,
                                 Matrix4x4* value, const ZarvikMethod*)
{
    kMatrixTRS.Get()(position, rotation, scale, value);
}

Matrix4x4 Matrix4x4_Inverse(ZarvikObject*, Matrix4x4 m, const ZarvikMethod*)
{
    Matrix4x4 value = {};
    Matrix4x4_INTERNAL_CALL_Inverse(nullptr, &m, &value, nullptr);
    return value;
}

Matrix4x4 Matrix4x4_get_inverse(Matrix4x4* self, const ZarvikMethod*)
{
    return Matrix4x4_Inverse(nullptr, *self, nullptr);
}

Matrix4x4 Matrix4x4_TRS(ZarvikObject*, Vector3 position, Quaternion rotation, Vector3 scale, const ZarvikMethod*)
{
    Matrix4x4 value = {};
    Matrix4x4_INTERNAL_CALL_TRS(nullptr, &position, &rotation, &scale, &value, nullptr);
    return value;
}

// The elements in row order: m00, m01, m02, m03, m10, ...
ZarvikString* Matrix4x4_ToString(Matrix4x4* self, const ZarvikMethod*)
{
    const Matrix4x4& m = *self;
    return FormatBoxedFloats(kMatrixFormat, {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21,
                                             m.m22, m.m23, m.m30, m.m31, m.m32, m.m33});
}

void RegisterMatrix4x4(ZarvikImage* image)
{
    zarvik::ClassDef<Matrix4x4> matrix(image, "KovexEngine", "Matrix4x4");
    matrix.flags(kZarvikClassSealed);
    matrix.field("m00", &Matrix4x4::m00).field("m10", &Matrix4x4::m10).field("m20", &Matrix4x4::m20);
    matrix.field("m30", &Matrix4x4::m30).field("m01", &Matrix4x4::m01).field("m11", &Matrix4x4::m11);
    matrix.field("m21", &Matrix4x4::m21).field("m31", &Matrix4x4::m31).field("m02", &Matrix4x4::m02);
    matrix.field("m12", &Matrix4x4::m12).field("m22", &Matrix4x4::m22).field("m32", &Matrix4x4::m32);
    matrix.field("m03", &Matrix4x4::m03).field("m13", &Matrix4x4::m13).field("m23", &Matrix4x4::m23);
    matrix.field("m33", &Matrix4x4::m33);
    matrix.method<&Matrix4x4_get_ItemRowColumn>("get_Item")
        .method<&Matrix4x4_set_ItemRowColumn>("set_Item")
        .method<&Matrix4x4_get_Item>("get_Item")
        .method<&Matrix4x4_set_Item>("set_Item")
        .virtual_method<&Matrix4x4_GetHashCode>("GetHashCode")
        .virtual_method<&Matrix4x4_Equals>("Equals")
        .static_method<&Matrix4x4_Inverse>("Inverse")
        .static_method<&Matrix4x4_INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse")
        .method<&Matrix4x4_get_inverse>("get_inverse")
        .method<&Matrix4x4_GetColumn>("GetColumn")
        .method<&Matrix4x4_MultiplyPoint3x4>("MultiplyPoint3x4")
        .method<&Matrix4x4_MultiplyVector>("MultiplyVector")
        .static_method<&Matrix4x4_get_zero>("get_zero")
        .static_method<&Matrix4x4_get_identity>("get_identity")
        .static_method<&Matrix4x4_TRS>("TRS")
        .static_method<&Matrix4x4_INTERNAL_CALL_TRS>("INTERNAL_CALL_TRS")
        .virtual_method<&Matrix4x4_ToString>("ToString")
        .static_method<&Matrix4x4_op_Multiply>("op_Multiply")
        .static_method<&Matrix4x4_op_MultiplyVector4>("op_Multiply")
        .done();
}
}
