/*
 * Saves and restores a device's view, world and projection matrices on three shared stacks, and
 * computes barycentric coordinates in a triangle. PushDeviceMatrices and PopDeviceMatrices move
 * the three stacks together, so their calls must be paired to keep the depths equal.
 */
#include "Runtime/GfxDevice/MatrixStack.h"

#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Depth starts at 1, not 0, so GetTop has a slot to return; Pop never goes below that.
void MatrixStack::Reset()
{
    depth = 1;
    matrices[0].SetIdentity();
}

// The new top slot is not written, so GetTop returns this matrix only after the matching Pop. With
// 16 slots, 15 pushes fit; a further one is logged and dropped.
void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    matrices[depth - 1] = matrix;
    ++depth;
}

void MatrixStack::Pop()
{
    if (depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --depth;
}

MatrixStack& GetViewMatrixStack()
{
    static MatrixStack stack;
    return stack;
}

MatrixStack& GetWorldMatrixStack()
{
    static MatrixStack stack;
    return stack;
}

MatrixStack& GetProjectionMatrixStack()
{
    static MatrixStack stack;
    return stack;
}

void PushDeviceMatrices(GfxDevice& device)
{
    GetViewMatrixStack().Push(device.GetViewMatrix());
    GetWorldMatrixStack().Push(device.GetWorldMatrix());
    GetProjectionMatrixStack().Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices(GfxDevice& device)
{
    GetWorldMatrixStack().Pop();
    GetViewMatrixStack().Pop();
    GetProjectionMatrixStack().Pop();
    device.SetViewMatrix(GetViewMatrixStack().GetTop());
    device.SetWorldMatrix(GetWorldMatrixStack().GetTop());
    device.SetProjectionMatrix(GetProjectionMatrixStack().GetTop());
}

// Each weight is the signed area of the triangle p forms with the opposite edge, divided by the
// whole area, which must not be zero. For a (0,0,0), b (1,0,0), c (0,1,0) and p (0.25,0.25,0) the
// result is (0.5, 0.25, 0.25). Outside the triangle a weight turns negative.
Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f e1(b.x - a.x, b.y - a.y, b.z - a.z);
    const Vector3f e2(c.x - a.x, c.y - a.y, c.z - a.z);
    const Vector3f n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    const float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
    // Project onto the plane where the normal is largest: drop that axis.
    int drop = 0;
    if (ay > ax && ay >= az)
        drop = 1;
    else if (az > ax && az > ay)
        drop = 2;
    auto project = [drop](const Vector3f& v, float& s, float& t)
    {
        if (drop == 0)
        {
            s = v.y;
            t = v.z;
        }
        else if (drop == 1)
        {
            // The order z, x rather than x, z makes the projected area equal n.y with its sign.
            s = v.z;
            t = v.x;
        }
        else
        {
            s = v.x;
            t = v.y;
        }
    };
    const float area = drop == 0 ? n.x : drop == 1 ? n.y : n.z;
    float ps, pt, bs, bt, cs, ct, as, at;
    project(p, ps, pt);
    project(a, as, at);
    project(b, bs, bt);
    project(c, cs, ct);
    const float areaPBC = (bs - ps) * (ct - pt) - (bt - pt) * (cs - ps);
    const float areaPCA = (cs - ps) * (at - pt) - (ct - pt) * (as - ps);
    const float u = areaPBC / area;
    const float v = areaPCA / area;
    return Vector3f(u, v, 1.0f - u - v);
}
