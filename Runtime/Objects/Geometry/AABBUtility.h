// Bounding-box helpers shared by renderers, culling and meshes: distance
// to a box, its corners, boxes through matrices and containment. The
// per-renderer bounds update TransformAABB (one 3x3 absolute product) comes
// with the box type itself.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() {}
    MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}
};

// Centre and extent 0, for callers that need an empty box.
extern const AABB kZeroAABB;

// 0 for a point inside or on the box.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);

// Index bit 0 picks x high, bit 1 y high, bit 2 z high.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// Walks the low face, then the high face, each counter-clockwise:
// (- - -) (+ - -) (+ + -) (- + -), then the same with z high.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);

// The exact box around the eight transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out);

// True when a lies within b on every axis (touching faces count as inside).
bool IsAABBInside(const AABB& a, const AABB& b);
