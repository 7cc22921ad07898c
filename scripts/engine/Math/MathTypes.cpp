// The value types' registration and the checks that each matches the
// engine's native type field for field: internal calls take their address
// and read them as the native type.
#include <cstddef>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
static_assert(sizeof(Vector3) == sizeof(Vector3f));
static_assert(offsetof(Vector3, x) == offsetof(Vector3f, x));
static_assert(offsetof(Vector3, y) == offsetof(Vector3f, y));
static_assert(offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Quaternion) == sizeof(Quaternionf));
static_assert(offsetof(Quaternion, x) == offsetof(Quaternionf, x));
static_assert(offsetof(Quaternion, y) == offsetof(Quaternionf, y));
static_assert(offsetof(Quaternion, z) == offsetof(Quaternionf, z));
static_assert(offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
// Element (row, column) at row + column * 4, as the native matrix keeps it.
static_assert(offsetof(Matrix4x4, m10) == 1 * sizeof(float));
static_assert(offsetof(Matrix4x4, m01) == 4 * sizeof(float));
static_assert(offsetof(Matrix4x4, m23) == (2 + 3 * 4) * sizeof(float));
static_assert(offsetof(Matrix4x4, m33) == 15 * sizeof(float));

Vector3 Quaternion_op_Multiply(ZarvikObject*, Quaternion rotation, Vector3 point, const ZarvikMethod*)
{
    const float x = rotation.x * 2.0f;
    const float y = rotation.y * 2.0f;
    const float z = rotation.z * 2.0f;
    const float xx = rotation.x * x;
    const float yy = rotation.y * y;
    const float zz = rotation.z * z;
    const float xy = rotation.x * y;
    const float xz = rotation.x * z;
    const float yz = rotation.y * z;
    const float wx = rotation.w * x;
    const float wy = rotation.w * y;
    const float wz = rotation.w * z;
    Vector3 result;
    result.x = (1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z;
    result.y = (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z;
    result.z = (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z;
    return result;
}

void RegisterVector3(ZarvikImage* image)
{
    zarvik::ClassDef<Vector3>(image, "KovexEngine", "Vector3")
        .field("x", &Vector3::x)
        .field("y", &Vector3::y)
        .field("z", &Vector3::z)
        .done();
}

void RegisterQuaternion(ZarvikImage* image)
{
    zarvik::ClassDef<Quaternion>(image, "KovexEngine", "Quaternion")
        .field("x", &Quaternion::x)
        .field("y", &Quaternion::y)
        .field("z", &Quaternion::z)
        .field("w", &Quaternion::w)
        .static_method<&Quaternion_op_Multiply>("op_Multiply")
        .done();
}
}

namespace KovexEngine
{
void RegisterMatrix4x4(ZarvikImage* image)
{
    zarvik::ClassDef<Matrix4x4> matrix(image, "KovexEngine", "Matrix4x4");
    matrix.field("m00", &Matrix4x4::m00).field("m10", &Matrix4x4::m10).field("m20", &Matrix4x4::m20);
    matrix.field("m30", &Matrix4x4::m30).field("m01", &Matrix4x4::m01).field("m11", &Matrix4x4::m11);
    matrix.field("m21", &Matrix4x4::m21).field("m31", &Matrix4x4::m31).field("m02", &Matrix4x4::m02);
    matrix.field("m12", &Matrix4x4::m12).field("m22", &Matrix4x4::m22).field("m32", &Matrix4x4::m32);
    matrix.field("m03", &Matrix4x4::m03).field("m13", &Matrix4x4::m13).field("m23", &Matrix4x4::m23);
    matrix.field("m33", &Matrix4x4::m33).done();
}
}
