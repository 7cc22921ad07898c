/*
 * Derives six inward-facing planes from a world-to-clip matrix, since each clip limit, such as w +
 * x >= 0, is itself linear in the world position.
 */
#include "Runtime/Camera/Culling/Plane.h"

#include <cmath>

void ExtractFrustumPlanes(const Matrix4x4f& m, Plane planes[kPlaneFrustumCount])
{
    for (int row = 0; row < 3; ++row)
    {
        for (int sign = 0; sign < 2; ++sign)
        {
            const float s = sign == 0 ? 1.0f : -1.0f;
            // The index follows FrustumPlaneIndex: row 2 with sign 1 writes entry 5, kPlaneFar.
            Plane& plane = planes[row * 2 + sign];
            plane.normal = Vector3f(m.Get(3, 0) + s * m.Get(row, 0), m.Get(3, 1) + s * m.Get(row, 1),
                                    m.Get(3, 2) + s * m.Get(row, 2));
            plane.distance = m.Get(3, 3) + s * m.Get(row, 3);
            const float length = Magnitude(plane.normal);
            // A degenerate matrix leaves the plane unnormalised rather than
            // dividing by zero.
            if (length > 0.0f)
            {
                plane.normal /= length;
                plane.distance /= length;
            }
        }
    }
}
