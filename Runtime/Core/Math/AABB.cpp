/*
 * Carries a centre and half-extent box through a matrix in two ways: one weighs the half extents
 * by absolute matrix elements, the other measures the box around transformed corners. Both read
 * local completely before writing out, so the two may be the same object.
 */
#include "Runtime/Core/Math/AABB.h"

#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>

void TransformAABB(const AABB& local, const Matrix4x4f& matrix, AABB& out)
{
    const Vector3f center = matrix.MultiplyPoint3(local.m_Center);
    Vector3f extent;
    for (int r = 0; r < 3; ++r)
    {
        // Absolute values let every input axis add its full reach: row (0, -2, 0) with extents (1,
        // 3, 5) gives 6.
        extent[r] = std::fabs(matrix.Get(r, 0)) * local.m_Extent.x + std::fabs(matrix.Get(r, 1)) * local.m_Extent.y +
                    std::fabs(matrix.Get(r, 2)) * local.m_Extent.z;
    }
    out.m_Center = center;
    out.m_Extent = extent;
}

void TransformAABBCorners(const AABB& local, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f minimum, maximum;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The bits of corner pick the signs: 5 is binary 101, hence +x, -y, +z.
        const Vector3f p(local.m_Center.x + ((corner & 1) ? local.m_Extent.x : -local.m_Extent.x),
                         local.m_Center.y + ((corner & 2) ? local.m_Extent.y : -local.m_Extent.y),
                         local.m_Center.z + ((corner & 4) ? local.m_Extent.z : -local.m_Extent.z));
        const Vector3f q = matrix.MultiplyPoint3(p);
        for (int i = 0; i < 3; ++i)
        {
            // Corner 0 seeds both bounds, so their earlier contents do not matter.
            if (corner == 0 || q[i] < minimum[i])
                minimum[i] = q[i];
            if (corner == 0 || q[i] > maximum[i])
                maximum[i] = q[i];
        }
    }
    out.m_Center = (minimum + maximum) * 0.5f;
    out.m_Extent = (maximum - minimum) * 0.5f;
}
