// 3x3 float matrix, column-major (index c * 3 + r): rotations, and the
// inverse-transpose that carries normals.
#pragma once

#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() { SetIdentity(); }
    explicit Matrix3x3f(const Matrix4x4f& m); // its upper-left 3x3

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& s);
    Matrix3x3f& Transpose();

    // Through Matrix4x4f::InvertFull: false (and all zeros) when singular.
    bool Invert();
    bool InvertTranspose();

    static const Matrix3x3f identity;
};
