// Three process-wide stacks of the device's view, world and projection
// matrices, saved and restored around immediate drawing; and the barycentric
// coordinates the light-probe interpolation uses.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class GfxDevice;

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16,
    };

    MatrixStack() { Reset(); }
    void Reset();
    // Stores the matrix in the slot that is the top before the push.
    void Push(const Matrix4x4f& matrix);
    void Pop();
    const Matrix4x4f& GetTop() const { return matrices[depth - 1]; }
    int GetDepth() const { return depth; }

private:
    Matrix4x4f matrices[kStackDepth];
    int depth;
};

MatrixStack& GetViewMatrixStack();
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetProjectionMatrixStack();

// GL.PushMatrix and GL.PopMatrix on a device.
void PushDeviceMatrices(GfxDevice& device);
void PopDeviceMatrices(GfxDevice& device);

// (u, v, w) of p in triangle a, b, c; w = 1 - u - v.
Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
