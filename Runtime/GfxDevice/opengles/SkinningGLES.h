// GPU skinning with transform feedback: bone matrices live in a pose buffer
// on the GPU (a uniform array, a uniform buffer or a float texture, chosen by
// how many bones it holds); a generated vertex program writes the skinned
// position, normal and tangent of every source vertex into a destination
// vertex buffer with rasterisation off. Requests queue until one asks for a
// flush.
#pragma once

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GfxDeviceGLES;
class VertexBuffer;
class DataBufferGLES;
class Matrix4x4f;

// How the bone rows reach the GPU.
class TFMethod
{
public:
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    // A float array of at least count floats to fill with the bone rows.
    virtual float* BeginUpdate(size_t count) = 0;
    virtual void EndUpdate() = 0;
    virtual void Bind(GLint location) = 0;
    virtual void AfterDraw() {}
    virtual bool CanHold(int capacity) const = 0;
    int Kind() const { return m_Kind; }

private:
    int m_Kind;
};

class TransformFeedbackSkinPoseBuffer
{
public:
    int capacity = 0;
    std::unique_ptr<TFMethod> method;
};

struct SkinSourceStreamGLES
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

std::unique_ptr<TFMethod> MakeTFMethodGLES(int kind);
// Bone capacity of a bone count: rounded up to a multiple of 8.
int SkinBoneCapacityGLES(int boneCount);
// The method kind a capacity gets: 0 uniform array, 1 uniform buffer, 2 texture.
int SkinMethodKindGLES(int capacity);
std::string SkinningVertexShaderGLES(int capacity, int bonesPerVertex, uint32_t channelMask, int kind);

void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int boneCount);
// Channel mask bits: 1 << 1 normal, 1 << 7 tangent. False when the program
// for the combination cannot be built (the request is dropped).
bool SkinOnGPUGLES(GfxDeviceGLES& device, const SkinSourceStreamGLES& source, VertexBuffer* skin,
                   TransformFeedbackSkinPoseBuffer& pose, VertexBuffer* destination, int vertexCount,
                   int bonesPerVertex, uint32_t channelMask, bool flush);
void ReleaseSkinningProgramsGLES();
