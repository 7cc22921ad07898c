// Skinning of meshes by their bones and blend shapes, each frame. Per skinned
// renderer a job is prepared on the main thread (bone poses, influences,
// blend-shape weights, source and destination), then either run on the CPU
// by the vertex kernels, into a device vertex buffer or a CPU array, or
// handed to the device, which skins on the GPU from a pose buffer.
//
// The skinned mesh renderers (SkinnedMeshRenderer.h) in the renderer scene
// are the pass's list. A renderer without bone transforms takes its bone
// matrices from its Animator's evaluated skeleton, by a pose job that runs
// after the Animator's own jobs.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GeometryJobs.h"

class Mesh;
class SharedMeshData;
class Transform;
class VertexBuffer;
struct BlendShapeData;

// What skinning reads and writes of a skinned renderer.
struct SkinnedMeshState
{
    Mesh* mesh = nullptr;
    dynamic_array<int32_t> bones{MemLabel::Renderer}; // Transform instance IDs
    int32_t rootBone = 0;                             // 0: the renderer's own transform
    Transform* ownTransform = nullptr;
    int32_t blendShapeCount = 0;
    dynamic_array<float> blendShapeWeights{MemLabel::Renderer};
    int quality = 0; // bones per vertex; 0 takes the quality level's
    bool hasCloth = false;
    uint32_t geometryJobHandle = 0;
    uint32_t cachedChannelMask = 0;
    VertexBuffer* skinnedVertexBuffer = nullptr;
    bool skinnedVerticesReady = false; // a pass has handed the buffer a job
    // Where the skinned vertices lie (the mesh's box under each bone pose
    // of the last skinning, joined): written by the skin job, read once its
    // geometry job is finished.
    AABB skinnedLocalAABB;
    bool skinnedBoundsValid = false;
    dynamic_array<uint8_t> cpuSkinnedVertices{MemLabel::Renderer};
    void* gpuPoseBuffer = nullptr;
    int32_t instanceID = 0; // for messages
    // Without bone transforms the bones come from an Animator's skeleton:
    // the Animator (its instance ID), each mesh bone's node and the root's,
    // and the fence of the pose job that fills this frame's matrices.
    int32_t boundAnimator = 0;
    dynamic_array<int32_t> skeletonIndices{MemLabel::Renderer};
    int32_t rootSkeletonIndex = 0;
    JobFence skinFence;
};

struct SkinJobData
{
    GeometryJobOutput output; // the device stores the mapped destination here
    int32_t bonesPerVertex = 0;
    const void* influences = nullptr;
    int32_t boneCount = 0, blendShapeCount = 0;
    const uint8_t* inVertices = nullptr;
    uint8_t* outVertices = nullptr;
    uint32_t inStride = 0, outStride = 0;
    uint32_t normalOffset = 0, tangentOffset = 0;
    bool skinNormals = false, skinTangents = false;
    uint32_t vertexCount = 0;
    Matrix4x4f* poses = nullptr;
    float* blendShapeWeightsCopy = nullptr;
    const BlendShapeData* blendShapes = nullptr;
    JobFence dependsOn;
    bool skinOnGPU = false;
    VertexBuffer* gpuInfluenceBuffer = nullptr;
    SharedMeshData* meshData = nullptr;
    AABB meshBounds;                  // the mesh's, for the skinned bounds
    AABB* skinnedBoundsOut = nullptr; // the renderer's skinned bounds
};

enum SkinJobFlags
{
    kSkinKeepVertexBuffer = 1,
    kSkinToCPUVertices = 2,
    kSkinAllowGPU = 8,
};

// The registered skinned renderers the pass walks.
dynamic_array<SkinnedMeshState*>& GetSkinnedMeshList();

// Phase 1: renderers without cloth (the player loop); phase 0: with cloth,
// whose skinned renderers are appended to outRenderers when given.
void UpdateAllSkinnedMeshes(int phase, dynamic_array<SkinnedMeshState*>* outRenderers);

SkinJobData* PrepareSkinJob(SkinnedMeshState& state, int flags);
bool CalculateBoneMatrices(const SkinnedMeshState& state, const Matrix4x4f& rootWorldToLocal, Matrix4x4f* poses,
                           int count);
void DeformSkinnedMesh(SkinJobData& job);
void ApplyBlendShapes(const SkinJobData& job, uint8_t* destination);
// The box around a mesh's box under every pose: each skinned vertex is a
// weighted blend of its bones' poses, so it lies within.
void CalculatePoseBounds(const AABB& meshBounds, const Matrix4x4f* poses, int count, AABB& out);
// The job function: output from the mapped destination, skin, release.
void SkinJobEntry(void* job);
void ReleaseSkinJobData(SkinJobData* job);
// After the cloth simulation wrote a cloth renderer's CPU vertices: they
// go to the vertex buffer it draws, and the cloth's world box, brought into
// the root bone's space, becomes its bounds.
void ApplyClothResults(SkinnedMeshState& state, const AABB& clothWorldBounds);
void SetBlendShapeWeight(SkinnedMeshState& state, int index, float weight);
// Maps the mesh's bones into the skeleton of the Animator on the renderer's
// GameObject or an ancestor; the binding goes when the Animator rebuilds
// its own. Nothing is bound when the mesh's bone names and bind poses
// differ in count ("Bones do not match bindpose.").
void BindToAnimatorSkeleton(SkinnedMeshState& state);
void ReleaseAnimatorBinding(SkinnedMeshState& state);
// Blend shapes are skipped at or below this weight.
constexpr float kBlendShapeEpsilon = 0.0001f;
