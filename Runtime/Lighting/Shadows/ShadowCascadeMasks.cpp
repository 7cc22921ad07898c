/*
 * Narrows each caster's cascade mask in two passes: a sphere distance test across the light for
 * the stable fit, then a plane test against each cascade's slice. Both passes only clear bits, so
 * the cascades must be fitted before this runs.
 */
#include "Runtime/Lighting/Shadows/ShadowCascadeMasks.h"

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"

void CalculateCascadeCasterMasks(int cascadeCount, int shadowProjection, bool orthographic,
                                 const ShadowCascade cascades[4], const ShadowFitLight& light,
                                 const ShadowCullData& data, std::vector<ShadowCasterItem>& items)
{
    // The masks are left as they came in.
    if (cascadeCount <= 1 && shadowProjection == 0)
        return;
    const int all = (1 << cascadeCount) - 1;
    for (ShadowCasterItem& item : items)
        item.mask = all;
    if (shadowProjection == 1)
        for (int c = 0; c < cascadeCount; ++c)
        {
            // An unfitted cascade has no sphere to test against, so its bit stays set.
            if (!cascades[c].valid)
                continue;
            const float sx = Dot(cascades[c].sphereCenter, light.right);
            const float sy = Dot(cascades[c].sphereCenter, light.up);
            for (ShadowCasterItem& item : items)
            {
                // Distance is measured across the light only, since a caster anywhere along the
                // light's direction can still shade the sphere. A box extent of (3, 4, 0) and a
                // radius of 10 give a reach of 15.
                const float dx = Dot(item.bounds.m_Center, light.right) - sx;
                const float dy = Dot(item.bounds.m_Center, light.up) - sy;
                const float reach = Magnitude(item.bounds.m_Extent) + cascades[c].sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    item.mask &= ~(1 << c);
            }
        }
    if (cascadeCount <= 1)
        return;
    for (int c = 0; c < cascadeCount; ++c)
    {
        if (!cascades[c].valid)
            continue;
        // The shadow range's planes with near and far moved onto this
        // cascade's slice; the side planes are the same for every cascade.
        Plane frustum[6];
        for (int i = 0; i < 6; ++i)
            frustum[i] = data.shadowPlanes[i];
        // The normals point inward, so a smaller distance pulls a plane in: from near 0.3 to a
        // split at 10 it drops by 9.7.
        frustum[kPlaneNear].distance -= cascades[c].nearSplit - data.nearDistance;
        frustum[kPlaneFar].distance += cascades[c].farSplit - data.shadowDistance;
        // Only the ends that separate neighbouring cascades are tested.
        const bool skip[6] = {true, true, true, true, c == 0, c == cascadeCount - 1};
        Plane planes[kMaxShadowCasterPlanes];
        // The ratios are relative to the camera's own near and far planes, because the frustum
        // corners are unprojected onto those.
        const int count = CalculateShadowCasterCullPlanes(
            orthographic, frustum, data.clipToWorld, data.eyePosition, kShadowLightDirectional, light.forward, planes,
            skip, cascades[c].nearSplit / data.nearDistance, cascades[c].farSplit / data.farDistance);
        for (ShadowCasterItem& item : items)
            if (!IntersectAABBPlaneBounds(item.bounds, planes, count))
                item.mask &= ~(1 << c);
    }
}
