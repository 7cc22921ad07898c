// The per-vertex and per-matrix kernels the hot loops go through: 4x4
// matrix copy, transpose and products, strided vertex transforms that repack
// a stream, quad vertices, skinning by one, two or four bones and vertex
// normals. Free functions without state; they allocate nothing and may run
// on any thread. The SSE and portable forms give the same bytes: each output
// value is computed with the same operations in the same order.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

void CopyMatrix4x4f(const float* source, float* destination);
void TransposeMatrix4x4f(const float* source, float* destination);
// out = a x b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = base x a[i] x b[i]; out may be a.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);

// Rows: position; position and normal; position, normal and tangent.
// Columns: 0..5 extra 32-bit words copied from extra (at the input stride).
typedef void (*TransformVertexStreamKernel)(const uint8_t* input, const uint8_t* inputEnd, const uint8_t* extra,
                                            const Matrix4x4f& matrix, uint8_t* output, uint32_t stride,
                                            const uint8_t* tangent);
extern const TransformVertexStreamKernel StridedVertexTransformKernels[3][6];

// 20-byte input vertices (position, uv); output position, [normal], colour,
// uv, [tangent]. Index: 0 plain, 1 with normal, 2 with normal and tangent.
typedef void (*TransformQuadVerticesKernel)(const uint8_t* input, const uint8_t* inputEnd, const Matrix4x4f& matrix,
                                            uint8_t* output, uint32_t color);
extern const TransformQuadVerticesKernel TransformQuadVerticesKernels[3];

// Bone influences.
struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};
struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};

// The channels a skinning kernel writes; the first three index the kernel
// tables' columns, kSkinPositionTangent is served by the generic family only
// (SkinVerticesGenericGuarded).
enum SkinChannels : int
{
    kSkinPosition = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
    kSkinPositionTangent = 3,
};

// Packed vertices (stride 12, 24 or 40), output in the same layout.
typedef void (*SkinVerticesVectorisedKernel)(const Matrix4x4f* poses, const uint8_t* input, const uint8_t* inputEnd,
                                             const void* influences, uint8_t* output);
// [bone count index: 0 one bone, 1 two, 2 four][channels]
extern const SkinVerticesVectorisedKernel SkinVerticesVectorised[3][3];

// Any layout: position at 0, normal and tangent at their offsets; every
// channel is read and written as 16 bytes, so the caller guards the last
// vertex (SkinVerticesGenericGuarded).
typedef void (*SkinVerticesGenericKernel)(const uint8_t* input, uint32_t count, uint32_t normalOffset,
                                          uint32_t tangentOffset, uint32_t inputStride, uint8_t* output,
                                          uint32_t outputStride, const Matrix4x4f* poses, const void* influences);
// [bone count index][channels other than kSkinPositionTangent]
extern const SkinVerticesGenericKernel SkinVerticesGeneric[3][3];
int SkinBoneCountIndex(int bonesPerVertex);
// Runs the generic kernel on the first count - 1 vertices in place and the
// last through scratch vertices, so no access leaves the caller's buffers.
void SkinVerticesGenericGuarded(int bonesPerVertex, SkinChannels channels, const uint8_t* input, uint32_t count,
                                uint32_t normalOffset, uint32_t tangentOffset, uint32_t inputStride, uint8_t* output,
                                uint32_t outputStride, const Matrix4x4f* poses, const void* influences);

// Area-weighted unit normals; a vertex on no triangle gets (0, 0, 0).
void CalculateVertexNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* indices,
                            uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals, uint32_t normalStride);
