// Axis-aligned bounding box as centre and half extent (renderer and mesh
// bounds).
#pragma once

#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }
};

// Centre through the full matrix; extent per axis the sum over the inputs of
// |matrix element| x extent. Exact for rotations, never smaller than the box.
void TransformAABB(const AABB& local, const Matrix4x4f& matrix, AABB& out);

// The box around the eight corners, each transformed with its translation.
void TransformAABBCorners(const AABB& local, const Matrix4x4f& matrix, AABB& out);
