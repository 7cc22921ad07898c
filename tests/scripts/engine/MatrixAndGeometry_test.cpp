// Matrix4x4, Bounds, Ray, Plane and LayerMask as scripts see them: the
// matrix's element order and index errors, its product (against glm and a
// triple loop written here), inverse and TRS through their internal calls,
// the bounds' tolerance equality with its NaN rule, and plane raycasts.
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Matrix4x4.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/ValueTypesSupport.h"

namespace KovexEngine
{
namespace
{
// An empty subclass that keeps the matrix and geometry tests in a suite of their own.
class MatrixAndGeometryTest : public EngineScriptsTest
{
};

// Takes the values in memory order, which runs down the columns: index = row + column * 4, so the
// second value is m10 and the fifth m01. Written out as a grid, the list looks transposed.
Matrix4x4 Elements(const float (&values)[16])
{
    Matrix4x4 m;
    std::memcpy(&m, values, sizeof m);
    return m;
}

// Compares bytes and not numbers: a NaN matches the same NaN, and 0 differs from -0. Use it only
// where an exact result is expected.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(MatrixAndGeometryTest, LayoutsMatchTheNativeTypes)
{
    struct Case
    {
        ZarvikClass* klass;
        const char* field;
        size_t nativeOffset;
    };
    // m10 at one float and m01 at four fix the column order; m23 is at 2 + 3 * 4 = 14. The bounds
    // rows are measured against the native box itself, so moving a field on either side breaks the
    // test.
    const Case cases[] = {
        {Matrix4x4::zarvik_class, "m00", 0},
        {Matrix4x4::zarvik_class, "m10", 1 * sizeof(float)},
        {Matrix4x4::zarvik_class, "m01", 4 * sizeof(float)},
        {Matrix4x4::zarvik_class, "m23", (2 + 3 * 4) * sizeof(float)},
        {Matrix4x4::zarvik_class, "m33", 15 * sizeof(float)},
        {Bounds::zarvik_class, "m_Center", offsetof(AABB, m_Center)},
        {Bounds::zarvik_class, "m_Extents", offsetof(AABB, m_Extent)},
        {Ray::zarvik_class, "m_Direction", sizeof(Vector3)},
        {Plane::zarvik_class, "m_Distance", sizeof(Vector3)},
    };
    for (const Case& c : cases)
    {
        ZarvikField* field = zarvik_class_get_field_from_name(c.klass, c.field);
        ASSERT_NE(field, nullptr) << c.field;
        // The runtime counts a field's offset from the start of the boxed object, header included;
        // taking the header off gives the offset within the bare value.
        EXPECT_EQ(static_cast<size_t>(zarvik_field_get_offset(field)) - sizeof(ZarvikObject), c.nativeOffset)
            << c.klass->name << "." << c.field;
    }
    // Equal sizes matter along with equal offsets, because arrays of these values step by the
    // size.
    EXPECT_EQ(Matrix4x4::zarvik_class->native_size, static_cast<int32_t>(sizeof(Matrix4x4f)));
    EXPECT_EQ(Bounds::zarvik_class->native_size, static_cast<int32_t>(sizeof(AABB)));
    EXPECT_EQ(LayerMask::zarvik_class->native_size, 4);
    // The native matrix reads element (row, column) where the managed one
    // keeps mRC.
    Matrix4x4 m = Elements({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // Valid only while both types share the layout proved above. Each element holds its own index,
    // so (2, 3) must read 14 and (3, 0) must read 3.
    const Matrix4x4f& native = reinterpret_cast<const Matrix4x4f&>(m);
    EXPECT_EQ(native.Get(2, 3), m.m23);
    EXPECT_EQ(native.Get(3, 0), m.m30);
}

TEST_F(MatrixAndGeometryTest, ElementsByIndexAndByRowAndColumn)
{
    Matrix4x4 m = Elements({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // Row 1, column 2 is index 1 + 2 * 4 = 9.
    EXPECT_EQ(Matrix4x4_get_ItemRowColumn(&m, 1, 2, nullptr), m.m12);
    EXPECT_EQ(Matrix4x4_get_ItemRowColumn(&m, 4, 0, nullptr), m.m01) << "rows are not range-tested: element 4";
    EXPECT_EQ(Matrix4x4_get_Item(&m, 15, nullptr), 15.0f);
    const std::string error = "IndexOutOfRangeException: Invalid matrix index!";
    struct Case
    {
        const char* what;
        // Each call is stored and runs only when RaisedBy invokes it. The lambdas capture m by
        // reference, so a stray write would show in the comparison after the loop.
        std::function<void()> call;
    };
    // Only the combined index is tested: (0, 4) and (4, 3) both come to 16, one past the end.
    // Column 2^30 times 4 is 2^32, which is 0 in 32 bits, so the range must be tested before or
    // without that multiplication.
    const Case cases[] = {
        {"[16]", [&] { Matrix4x4_get_Item(&m, 16, nullptr); }},
        {"[-1]", [&] { Matrix4x4_get_Item(&m, -1, nullptr); }},
        {"[16] = ", [&] { Matrix4x4_set_Item(&m, 16, 1, nullptr); }},
        {"[0, 4]", [&] { Matrix4x4_get_ItemRowColumn(&m, 0, 4, nullptr); }},
        {"[3, 3] + 1 row", [&] { Matrix4x4_set_ItemRowColumn(&m, 4, 3, 1, nullptr); }},
        {"GetColumn(4)", [&] { Matrix4x4_GetColumn(&m, 4, nullptr); }},
        {"GetColumn(-1)", [&] { Matrix4x4_GetColumn(&m, -1, nullptr); }},
        {"GetColumn(2^30): no wrap to column 0", [&] { Matrix4x4_GetColumn(&m, 1 << 30, nullptr); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy(c.call), error) << c.what;
    EXPECT_TRUE(SameMatrix(m, Elements({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}))) << "nothing written";
    Matrix4x4_set_ItemRowColumn(&m, 3, 1, -7, nullptr);
    EXPECT_EQ(m.m31, -7.0f);
    // Column 2 begins at index 2 * 4 = 8 and runs to 11.
    const Vector4 column = Matrix4x4_GetColumn(&m, 2, nullptr);
    EXPECT_EQ(column.x, 8.0f);
    EXPECT_EQ(column.w, 11.0f);
}

TEST_F(MatrixAndGeometryTest, ProductsAgreeWithALoopAndWithGlm)
{
    // A fixed seed repeats the same matrices on each run, so a failure can be reproduced.
    std::mt19937 random(970);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    for (int round = 0; round < 100; ++round)
    {
        float a[16], b[16];
        for (int i = 0; i < 16; ++i)
        {
            a[i] = value(random);
            b[i] = value(random);
        }
        const Matrix4x4 product = Matrix4x4_op_Multiply(nullptr, Elements(a), Elements(b), nullptr);
        const float* got = &product.m00;
        // The product's sums in the order scripts see: aR0 b0C first.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                // Float addition is not associative, so the order of these sums is part of what is
                // tested. Each step is stored before the next is added; regrouping them could
                // change the last bit.
                float sum = a[row] * b[column * 4];
                sum += a[row + 4] * b[column * 4 + 1];
                sum += a[row + 8] * b[column * 4 + 2];
                sum += a[row + 12] * b[column * 4 + 3];
                EXPECT_EQ(Bits(got[row + column * 4]), Bits(sum)) << row << "," << column;
            }
        glm::mat4 ga, gb;
        // glm also stores its matrices by columns, so the elements can be copied across without a
        // transpose.
        std::memcpy(&ga, a, sizeof a);
        std::memcpy(&gb, b, sizeof b);
        const glm::mat4 gp = ga * gb;
        EXPECT_EQ(std::memcmp(&gp, &product, sizeof product), 0) << "glm sums in the same order";

        const Vector4 v = {value(random), value(random), value(random), value(random)};
        const Vector4 mv = Matrix4x4_op_MultiplyVector4(nullptr, Elements(a), v, nullptr);
        // Row 1 of the matrix is spread over elements 1, 5, 9 and 13, one from each column.
        EXPECT_EQ(mv.y, a[1] * v.x + a[5] * v.y + a[9] * v.z + a[13] * v.w);
    }
    Matrix4x4 translate = Matrix4x4_get_identity(nullptr, nullptr);
    translate.m03 = 10;
    translate.m13 = 20;
    translate.m23 = 30;
    translate.m30 = 99; // the bottom row plays no part in either
    // The point gains the last column, giving 1 + 10, 2 + 20 and 3 + 30, while the direction on
    // the next line ignores it. A full product would use m30 only for w, which neither method
    // returns.
    EXPECT_TRUE(Matrix4x4_MultiplyPoint3x4(&translate, {1, 2, 3}, nullptr) == (Vector3{11, 22, 33}));
    EXPECT_TRUE(Matrix4x4_MultiplyVector(&translate, {1, 2, 3}, nullptr) == (Vector3{1, 2, 3}));
}

TEST_F(MatrixAndGeometryTest, InverseAndTRSThroughTheirInternalCalls)
{
    const Matrix4x4 identity = Matrix4x4_get_identity(nullptr, nullptr);
    EXPECT_TRUE(SameMatrix(Matrix4x4_Inverse(nullptr, identity, nullptr), identity));
    const Matrix4x4 zero = Matrix4x4_get_zero(nullptr, nullptr);
    EXPECT_TRUE(SameMatrix(Matrix4x4_Inverse(nullptr, zero, nullptr), zero));
    Matrix4x4 singular = identity;
    singular.m22 = 0;
    // Clearing one diagonal element makes the determinant 0. The result is a zero matrix and not
    // an exception or infinities, so a caller has to look for it.
    EXPECT_TRUE(SameMatrix(Matrix4x4_get_inverse(&singular, nullptr), zero)) << "singular: all zeros";

    const float s = std::sqrt(0.5f);
    const Matrix4x4 trs = Matrix4x4_TRS(nullptr, {1, 2, 3}, {0, 0, s, s}, {2, 2, 2}, nullptr);
    // A quarter turn about z, scaled by 2, then moved: (1, 0, 0) -> (1, 4, 3).
    const Vector3 moved = Matrix4x4_MultiplyPoint3x4(const_cast<Matrix4x4*>(&trs), {1, 0, 0}, nullptr);
    EXPECT_NEAR(moved.x, 1, 1e-5f);
    EXPECT_NEAR(moved.y, 4, 1e-5f);
    EXPECT_NEAR(moved.z, 3, 1e-5f);
    // The product with its inverse has to come back to the identity; rounding in both steps calls
    // for a tolerance instead of a byte comparison.
    const Matrix4x4 back = Matrix4x4_op_Multiply(nullptr, trs, Matrix4x4_Inverse(nullptr, trs, nullptr), nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&back.m00)[i], (&identity.m00)[i], 1e-5f) << i;
}

TEST_F(MatrixAndGeometryTest, MatrixEqualsHashAndText)
{
    Matrix4x4 m = Elements({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, kNaN});
    // Equals follows the components' own Equals, under which NaN equals NaN, and not the ==
    // operator, under which it doesn't.
    EXPECT_TRUE(Matrix4x4_Equals(&m, Box(m), nullptr)) << "NaN equal to NaN";
    // A boxed value of another type is unequal; it doesn't raise.
    EXPECT_FALSE(Matrix4x4_Equals(&m, Box(Vector4{1, 2, 3, 4}), nullptr));
    int32_t columns[4];
    for (int i = 0; i < 4; ++i)
    {
        Vector4 c = Matrix4x4_GetColumn(&m, i, nullptr);
        columns[i] = Vector4_GetHashCode(&c, nullptr);
    }
    // The columns' hashes are mixed by shifts. The left shift goes through unsigned because
    // shifting a negative int left isn't portable, while the right shifts stay signed and keep the
    // sign bit.
    EXPECT_EQ(Matrix4x4_GetHashCode(&m, nullptr), columns[0] ^
                                                      static_cast<int32_t>(static_cast<uint32_t>(columns[1]) << 2) ^
                                                      (columns[2] >> 2) ^ (columns[3] >> 1));
    Matrix4x4 identity = Matrix4x4_get_identity(nullptr, nullptr);
    identity.m03 = 2.5f;
    // m03 sits at index 12 in memory but ends the first line of text, so the text runs by rows
    // although the storage runs by columns. The last row ends in a newline too.
    EXPECT_EQ(Utf8(Matrix4x4_ToString(&identity, nullptr)), "1.00000\t0.00000\t0.00000\t2.50000\n"
                                                            "0.00000\t1.00000\t0.00000\t0.00000\n"
                                                            "0.00000\t0.00000\t1.00000\t0.00000\n"
                                                            "0.00000\t0.00000\t0.00000\t1.00000\n")
        << "rows in order";
}

TEST_F(MatrixAndGeometryTest, BoundsEdgesEncapsulationAndEquality)
{
    Bounds b;
    // The arguments are centre and full size, and the size is stored halved: (4, 6, 8) gives
    // extents (2, 3, 4), so min is (1 - 2, 2 - 3, 3 - 4).
    Bounds_ctor(&b, {1, 2, 3}, {4, 6, 8}, nullptr);
    EXPECT_TRUE(Bounds_get_extents(&b, nullptr) == (Vector3{2, 3, 4}));
    EXPECT_TRUE(Bounds_get_min(&b, nullptr) == (Vector3{-1, -1, -1}));
    EXPECT_TRUE(Bounds_get_max(&b, nullptr) == (Vector3{3, 5, 7}));
    // Keeping max means both stored fields change: the centre becomes the midpoint of (0, 0, 0)
    // and (3, 5, 7).
    Bounds_set_min(&b, {0, 0, 0}, nullptr);
    EXPECT_TRUE(Bounds_get_max(&b, nullptr) == (Vector3{3, 5, 7})) << "max kept";
    EXPECT_TRUE(Bounds_get_center(&b, nullptr) == (Vector3{1.5f, 2.5f, 3.5f}));
    Bounds_set_max(&b, {2, 2, 2}, nullptr);
    EXPECT_TRUE(Bounds_get_min(&b, nullptr) == (Vector3{0, 0, 0})) << "min kept";
    // Each axis grows by itself: x = -1 lowers min, z = 5 raises max, and y = 1 already lies
    // between 0 and 2.
    Bounds_EncapsulatePoint(&b, {-1, 1, 5}, nullptr);
    EXPECT_TRUE(Bounds_get_min(&b, nullptr) == (Vector3{-1, 0, 0}));
    EXPECT_TRUE(Bounds_get_max(&b, nullptr) == (Vector3{2, 2, 5}));
    Bounds other;
    Bounds_ctor(&other, {10, 0, 0}, {2, 2, 2}, nullptr);
    // The other box spans 9 to 11 in x and -1 to 1 in y and z, so of the upper edges only x moves.
    Bounds_EncapsulateBounds(&b, other, nullptr);
    EXPECT_TRUE(Bounds_get_max(&b, nullptr) == (Vector3{11, 2, 5}));
    Bounds_set_size(&b, {2, 2, 2}, nullptr);
    EXPECT_TRUE(Bounds_get_size(&b, nullptr) == (Vector3{2, 2, 2}));

    struct Case
    {
        const char* what;
        // The rows fill the two fields directly, without the constructor, so the second vector is
        // the extents and is not halved.
        Bounds a, b;
        bool equal, unequal, equals;
    };
    // The second row's centres differ by about 3e-6 in z, which the operators accept as equal and
    // Equals does not. The NaN row is the reverse: the operators call it unequal to itself, while
    // Equals returns true. Code that uses one in place of the other changes behaviour in exactly
    // these cases.
    const Case cases[] = {
        {"the same", {{1, 2, 3}, {1, 1, 1}}, {{1, 2, 3}, {1, 1, 1}}, true, false, true},
        {"within the tolerance", {{1, 2, 3}, {1, 1, 1}}, {{1, 2, 3.000003f}, {1, 1, 1}}, true, false, false},
        {"NaN centre against itself", {{kNaN, 0, 0}, {1, 1, 1}}, {{kNaN, 0, 0}, {1, 1, 1}}, false, true, true},
        {"other extents", {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 1, 2}}, false, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Bounds_op_Equality(nullptr, c.a, c.b, nullptr), c.equal) << c.what;
        EXPECT_EQ(Bounds_op_Inequality(nullptr, c.a, c.b, nullptr), c.unequal) << c.what;
        Bounds a = c.a;
        EXPECT_EQ(Bounds_Equals(&a, Box(c.b), nullptr), c.equals) << c.what;
    }
    Bounds hashed = {{1, 2, 3}, {0, 0, -2}};
    // The extents' hash is shifted before the two are combined, so a box whose centre equals its
    // extents doesn't simply cancel to 0.
    EXPECT_EQ(Bounds_GetHashCode(&hashed, nullptr),
              Vector3_GetHashCode(&hashed.m_Center, nullptr) ^
                  static_cast<int32_t>(static_cast<uint32_t>(Vector3_GetHashCode(&hashed.m_Extents, nullptr)) << 2));
    EXPECT_EQ(Utf8(Bounds_ToString(&hashed, nullptr)), "Center: (1.0, 2.0, 3.0), Extents: (0.0, 0.0, -2.0)");
}

TEST_F(MatrixAndGeometryTest, RaysNormaliseAndPlanesRaycast)
{
    Ray ray;
    Ray_ctor(&ray, {1, 1, 1}, {0, 0, 5}, nullptr);
    EXPECT_TRUE(Ray_get_direction(&ray, nullptr) == (Vector3{0, 0, 1}));
    // The direction was normalised on construction, so 2 is a distance: z is 1 + 2 = 3, not 1 + 2
    // * 5 = 11.
    EXPECT_TRUE(Ray_GetPoint(&ray, 2, nullptr) == (Vector3{1, 1, 3}));
    Ray degenerate;
    Ray_ctor(&degenerate, {0, 0, 0}, {1e-6f, 0, 0}, nullptr);
    EXPECT_TRUE(Ray_get_direction(&degenerate, nullptr) == (Vector3{0, 0, 0})) << "too short: zero";
    EXPECT_EQ(Utf8(Ray_ToString(&ray, nullptr)), "Origin: (1.0, 1.0, 1.0), Dir: (0.0, 0.0, 1.0)");

    Plane plane;
    Plane_ctor(&plane, {0, 2, 0}, {0, 1, 0}, nullptr);
    EXPECT_TRUE(Plane_get_normal(&plane, nullptr) == (Vector3{0, 1, 0}));
    // The distance is minus the dot product of the normal as given with the point: -(2 * 1) = -2.
    // With the unit normal it would be -1.
    EXPECT_EQ(Plane_get_distance(&plane, nullptr), -2.0f) << "from the normal before normalising";

    Plane floor;
    Plane_ctor(&floor, {0, 1, 0}, {0, 0, 0}, nullptr);
    struct Case
    {
        const char* what;
        Vector3 origin, direction;
        bool hit;
        float enter;
    };
    // The enter value is written on a miss as well: 0 for a parallel ray and the negative distance
    // for a plane behind it, so the return value has to be used to tell a hit. In the slanted row
    // the unit direction falls by 1 / sqrt(2) per unit of length, so a height of 3 takes 3 *
    // sqrt(2), about 4.243.
    const Case cases[] = {
        {"straight down from 5", {0, 5, 0}, {0, -1, 0}, true, 5},
        {"parallel", {0, 5, 0}, {1, 0, 0}, false, 0},
        {"plane behind the origin", {0, 5, 0}, {0, 1, 0}, false, -5},
        {"slanted", {0, 3, 0}, {0, -1, 1}, true, 3 * std::sqrt(2.0f)},
    };
    for (const Case& c : cases)
    {
        Ray r;
        Ray_ctor(&r, c.origin, c.direction, nullptr);
        // A value no row expects, so a miss that left it unwritten would fail the comparison.
        float enter = 123;
        EXPECT_EQ(Plane_Raycast(&floor, r, &enter, nullptr), c.hit) << c.what;
        EXPECT_NEAR(enter, c.enter, 1e-5f) << c.what;
    }
    // A negative mask has its top bit set; the conversions must carry all 32 bits there and back
    // without limiting the range.
    EXPECT_EQ(LayerMask_op_ImplicitToInt(nullptr, LayerMask_op_ImplicitFromInt(nullptr, -5, nullptr), nullptr), -5);
}
}
}
