// Vertex transforms for dynamic batching: the common shapes go through the
// strided kernels, the rest through one per-vertex path with the same
// arithmetic and output order.
#include <cstring>

#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
// Takes the matrix as column-major and w as 1, with the translation in m[12] to m[14]. An identity
// matrix with m[12] = 5 moves (1, 2, 3) to (6, 2, 3).
void TransformPointScalar(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[r] * p[0] + m[4 + r] * p[1]) + m[8 + r] * p[2]) + m[12 + r];
}
// Leaves out the translation, as fits directions, and does not renormalise, so scale in the matrix
// changes the length.
void TransformVectorScalar(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m[r] * v[0] + m[4 + r] * v[1]) + m[8 + r] * v[2];
}

// Inverse transpose of the upper 3x3, as a 4x4 column-major matrix.
Matrix4x4f InverseTranspose3x3(const Matrix4x4f& m)
{
    const float* a = m.m_Data;
    // Cofactors of the first row, used both for the determinant and for the first column of the
    // inverse.
    const float c00 = a[5] * a[10] - a[9] * a[6];
    const float c01 = a[9] * a[2] - a[1] * a[10];
    const float c02 = a[1] * a[6] - a[5] * a[2];
    const float determinant = a[0] * c00 + a[4] * c01 + a[8] * c02;
    // A zero determinant makes every entry below zero, so finite normals become zero vectors
    // instead of infinities or NaN.
    const float inverse = determinant != 0 ? 1.0f / determinant : 0.0f;
    // Inverse (column-major) entries i(r, c); the transpose swaps them.
    float inv[9];
    inv[0] = c00 * inverse;
    inv[1] = c01 * inverse;
    inv[2] = c02 * inverse;
    inv[3] = (a[8] * a[6] - a[4] * a[10]) * inverse;
    inv[4] = (a[0] * a[10] - a[8] * a[2]) * inverse;
    inv[5] = (a[4] * a[2] - a[0] * a[6]) * inverse;
    inv[6] = (a[4] * a[9] - a[8] * a[5]) * inverse;
    inv[7] = (a[8] * a[1] - a[0] * a[9]) * inverse;
    inv[8] = (a[0] * a[5] - a[4] * a[1]) * inverse;
    Matrix4x4f result;
    // Fills only the upper 3x3, which is all TransformVectorScalar reads. A scale of (2, 1, 1) has
    // determinant 2 and gives the diagonal (0.5, 1, 1), which keeps normals perpendicular to the
    // stretched surface.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m_Data[c * 4 + r] = inv[r * 3 + c];
    return result;
}
}

uint32_t TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                  const uint8_t* source, int normalOffset, int tangentOffset, uint32_t stride,
                                  const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes, uint32_t flags)
{
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    // Rounds down to whole words: 10 extra bytes give 2 words, and the last 2 bytes are not
    // written.
    const uint32_t extraWords = extraSource != nullptr ? extraBytes / 4 : 0;
    const bool writeNormal = hasNormal || (flags & kTransformDefaultNormal);
    const bool writeTangent = hasTangent || (flags & kTransformDefaultTangent);
    // Position, normal, two extra words and tangent take 12 + 12 + 8 + 16 = 48 bytes.
    const uint32_t outStride = 12 + (writeNormal ? 12 : 0) + (flags & kTransformDefaultColor ? 4 : 0) +
                               (flags & kTransformDefaultTexCoord ? 8 : 0) + extraWords * 4 + (writeTangent ? 16 : 0);
    if (vertexCount == 0)
        return outStride;

    // The kernel call passes one stride and no normal offset, so extra data must share the vertex
    // stride and normals must start at byte 12. Requests for defaults or the inverse transpose,
    // tangents without normals and more than five extra words take the loop below.
    const bool kernelShape = (flags & 0x1F) == 0 && extraWords <= 5 && extraBytes <= 23 &&
                             (extraSource == nullptr || extraStride == stride) && !(hasTangent && !hasNormal) &&
                             (!hasNormal || normalOffset == 12);
    if (kernelShape)
    {
        const int row = hasTangent ? 2 : hasNormal ? 1 : 0;
        StridedVertexTransformKernels[row][extraWords](source, source + size_t(vertexCount) * stride, extraSource,
                                                       matrix, destination, stride,
                                                       hasTangent ? source + tangentOffset : source);
        return outStride;
    }

    // Only normals use this matrix; tangents lie along the surface and keep the plain one.
    const Matrix4x4f normalMatrix = (flags & kTransformNormalsInverseTranspose) ? InverseTranspose3x3(matrix) : matrix;
    uint8_t* out = destination;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = source + size_t(v) * stride;
        float p[3], r[3];
        std::memcpy(p, in, 12);
        TransformPointScalar(matrix.m_Data, p, r);
        std::memcpy(out, r, 12);
        out += 12;
        if (hasNormal)
        {
            std::memcpy(p, in + normalOffset, 12);
            TransformVectorScalar(normalMatrix.m_Data, p, r);
            std::memcpy(out, r, 12);
            out += 12;
        }
        else if (flags & kTransformDefaultNormal)
        {
            const float normal[3] = {0, 0, 1};
            std::memcpy(out, normal, 12);
            out += 12;
        }
        if (flags & kTransformDefaultColor)
        {
            const uint32_t white = 0xFFFFFFFFu;
            std::memcpy(out, &white, 4);
            out += 4;
        }
        if (flags & kTransformDefaultTexCoord)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
        if (extraWords != 0)
        {
            std::memcpy(out, extraSource + size_t(v) * extraStride, extraWords * 4);
            out += extraWords * 4;
        }
        if (hasTangent)
        {
            float t[4];
            std::memcpy(t, in + tangentOffset, 16);
            TransformVectorScalar(matrix.m_Data, t, r);
            std::memcpy(out, r, 12);
            // The fourth component is not part of the direction and passes through unchanged.
            std::memcpy(out + 12, t + 3, 4);
            out += 16;
        }
        else if (flags & kTransformDefaultTangent)
        {
            const float tangent[4] = {1, 0, 0, 1};
            std::memcpy(out, tangent, 16);
            out += 16;
        }
    }
    return outStride;
}

// Expects positions at byte 0, normals at 12 and tangents at 24, so the stride must be at least
// 12, 24 or 40 for the parts in use. Tangents are transformed only when normals are present too.
void TransformVertexStream(const Matrix4x4f& matrix, uint8_t* destination, size_t byteCount, const uint8_t* source,
                           uint32_t stride, bool hasNormals, bool hasTangents)
{
    if (stride == 0 || byteCount < stride)
        return;
    const int row = hasNormals ? (hasTangents ? 2 : 1) : 0;
    // Rounds down: 100 bytes at stride 40 make two vertices, and the last 20 bytes are neither
    // copied nor transformed.
    const size_t count = byteCount / stride;
    // Same stride on both sides: transform in place after copying the rest.
    if (destination != source)
        std::memmove(destination, source, count * stride);
    for (size_t v = 0; v < count; ++v)
    {
        // Kernel output is tightly packed, so each vertex goes through this buffer of 12 + 12 + 16
        // bytes and is put back part by part, leaving the vertex's other bytes as copied.
        uint8_t packed[40];
        const uint8_t* in = destination + v * stride;
        StridedVertexTransformKernels[row][0](in, in + stride, nullptr, matrix, packed, stride, in + 24);
        std::memcpy(destination + v * stride, packed, 12);
        if (row >= 1)
            std::memcpy(destination + v * stride + 12, packed + 12, 12);
        if (row == 2)
            std::memcpy(destination + v * stride + 24, packed + 24, 16);
    }
}
