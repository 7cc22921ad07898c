/*
 * Turns bone transforms and blend shape weights into deformed vertices once a frame.
 * UpdateAllSkinnedMeshes walks the shared list and asks PrepareSkinJob for a self-contained job
 * per state; each job is then skinned on the GPU at once, scheduled as a geometry job, or, for
 * cloth, run directly into CPU memory. DeformSkinnedMesh does the CPU work: bounds first, then
 * blend shapes, then bones. A job belongs to whoever holds it until ReleaseSkinJobData, which
 * SkinJobEntry calls itself. Cloth results come back later through ApplyClothResults, which
 * uploads them and sets the bounds.
 */
#include "Runtime/Renderers/Skinning.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinningFromAnimator.h"

namespace
{
constexpr size_t kSkinJobAlignment = 64;

Transform* ResolveTransform(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Transform*>(InstanceIDToObject(instanceID)) : nullptr;
}

// Falls back to the renderer's own transform when no root bone is set or its object is gone. The
// result can still be null, so callers use the identity then.
Transform* GetRootBone(const SkinnedMeshState& state)
{
    Transform* root = ResolveTransform(state.rootBone);
    return root != nullptr ? root : state.ownTransform;
}

// Puts the record, the matrices and the weights into one block, so one free releases them
// together. A record of 200 bytes would be rounded up to 256, and with 3 bones and 2 weights the
// matrices start at 256 and the weights at 256 + 3 * 64 = 448. Room for one matrix is kept even
// without bones, because cloth uses poses[0]. Returns null when memory runs out.
SkinJobData* AllocateSkinJob(int boneCount, int blendShapeCount)
{
    const size_t record = (sizeof(SkinJobData) + 63) & ~size_t(63);
    const size_t matrices = size_t(std::max(boneCount, 1)) * sizeof(Matrix4x4f);
    const size_t bytes = record + matrices + size_t(blendShapeCount) * sizeof(float);
    auto* block = static_cast<uint8_t*>(MallocWithLabel(bytes, kSkinJobAlignment, MemLabel::TempJobAlloc,
                                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    SkinJobData* job = new (block) SkinJobData();
    job->boneCount = boneCount;
    job->blendShapeCount = blendShapeCount;
    job->poses = reinterpret_cast<Matrix4x4f*>(block + record);
    job->blendShapeWeightsCopy = reinterpret_cast<float*>(block + record + matrices);
    return job;
}

// Counts up to the last shape with a weight above the threshold, so trailing zeros cost nothing
// while indices still match the mesh's channels. Weights 0, 50, 0 give 2. The smaller of the two
// sizes bounds the scan, as the weights may be fewer or more than the mesh's shapes.
int ActiveBlendShapeCount(const SkinnedMeshState& state)
{
    const int n = std::min<int>(state.blendShapeCount, int(state.blendShapeWeights.size()));
    for (int i = n - 1; i >= 0; --i)
        if (state.blendShapeWeights[i] > kBlendShapeEpsilon)
            return i + 1;
    return 0;
}

// A renderer setting of 0 defers to the current quality level, or to 4 while no quality settings
// are loaded. The result is held to 1, 2 or 4, the counts the skinning code is given: 8 becomes 4,
// and 0 or less from the level becomes 1.
int QualityBonesPerVertex(const SkinnedMeshState& state)
{
    int bones = state.quality;
    if (bones == 0)
    {
        const QualitySettings* quality = GetQualitySettingsIfLoaded();
        bones = quality != nullptr ? quality->GetCurrent().blendWeights : 4;
    }
    return bones >= 4 ? 4 : bones == 2 ? 2 : 1;
}

// Cloth needs its vertices in CPU memory, so it stays off the GPU path, as does a state without a
// pose buffer to upload into.
bool GPUSkinningAllowed(const SkinnedMeshState& state)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return !state.hasCloth && state.gpuPoseBuffer != nullptr && settings != nullptr && settings->gpuSkinning;
}

// Adds one frame's sparse deltas, scaled by the weight, to vertices that already hold the base
// mesh. A weight above 1 counts as 1, and a frame index outside the table adds nothing.
void AddFrame(const SkinJobData& job, const BlendShapeData& shapes, int frame, float weight, uint8_t* vertices)
{
    if (weight <= kBlendShapeEpsilon || frame < 0 || size_t(frame) >= shapes.shapes.size())
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& shape = shapes.shapes[size_t(frame)];
    // Cuts the range to the stored deltas: a shape starting at 90 with 20 deltas stops at 100 if
    // just 100 are stored.
    const size_t end = std::min<size_t>(size_t(shape.firstVertex) + shape.vertexCount, shapes.vertices.size());
    for (size_t i = shape.firstVertex; i < end; ++i)
    {
        const BlendShapeVertex& delta = shapes.vertices[i];
        // A delta for a vertex the mesh does not have would write past the end of the copy.
        if (delta.index >= job.vertexCount)
            continue;
        float* p = reinterpret_cast<float*>(vertices + size_t(delta.index) * job.inStride);
        p[0] += weight * delta.vertex.x;
        p[1] += weight * delta.vertex.y;
        p[2] += weight * delta.vertex.z;
        if (job.skinNormals && shape.hasNormals)
        {
            float* n = reinterpret_cast<float*>(vertices + size_t(delta.index) * job.inStride + job.normalOffset);
            n[0] += weight * delta.normal.x;
            n[1] += weight * delta.normal.y;
            n[2] += weight * delta.normal.z;
            // Tangents are nested under normals, so a shape without normal deltas leaves the
            // tangents as they are too.
            if (job.skinTangents && shape.hasTangents)
            {
                float* t = reinterpret_cast<float*>(vertices + size_t(delta.index) * job.inStride + job.tangentOffset);
                t[0] += weight * delta.tangent.x;
                t[1] += weight * delta.tangent.y;
                t[2] += weight * delta.tangent.z;
            }
        }
    }
}
} // namespace

// Built on the first call, so it can be used from start-up code in any order. The entries are not
// owned: they point into the renderers, which have to take them out before they die.
dynamic_array<SkinnedMeshState*>& GetSkinnedMeshList()
{
    static dynamic_array<SkinnedMeshState*> list(MemLabel::Renderer);
    return list;
}

// An index the mesh does not have is reported and ignored. The array grows on demand to the mesh's
// full count: with 5 shapes and 2 stored weights, setting index 3 extends it to 5 with zeros
// before the value is written.
void SetBlendShapeWeight(SkinnedMeshState& state, int index, float weight)
{
    if (index < 0 || index >= state.blendShapeCount)
    {
        ErrorStringObject(FormatString("Array index (%d) is out of bounds (size=%d)", index, state.blendShapeCount),
                          InstanceIDToObject(state.instanceID));
        return;
    }
    if (size_t(index) >= state.blendShapeWeights.size())
        state.blendShapeWeights.resize_initialized(size_t(state.blendShapeCount), 0.0f);
    state.blendShapeWeights[size_t(index)] = weight;
}

// Each pose takes a vertex through the bind pose into the bone's space, from there to the world,
// and then into the root's space. With the root at x = 10, a bone at x = 12, no rotation or scale
// and an identity bind pose, a vertex at the origin lands at x = 2. Returns false, with poses
// unwritten, if there are too few bones or bind poses, or if not one bone resolves.
bool CalculateBoneMatrices(const SkinnedMeshState& state, const Matrix4x4f& rootWorldToLocal, Matrix4x4f* poses,
                           int count)
{
    if (state.mesh == nullptr || count > int(state.bones.size()))
        return false;
    const dynamic_array<Matrix4x4f>& bindPoses = state.mesh->GetWritableBindPose();
    if (int(bindPoses.size()) < count)
        return false;
    dynamic_array<Matrix4x4f> world(MemLabel::TempAlloc);
    world.resize_uninitialized(size_t(count));
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = ResolveTransform(state.bones[size_t(i)]);
        if (bone != nullptr)
        {
            bone->GetLocalToWorldMatrixCached(world[size_t(i)]);
            any = true;
        }
        else
            world[size_t(i)] = Matrix4x4f::identity;
    }
    // One missing bone is tolerated and stands at the world origin, but with every bone missing
    // there is no pose to show. A count of 0 also ends here.
    if (!any)
        return false;
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f rootBone;
        MultiplyMatrices4x4(&rootWorldToLocal, &world[size_t(i)], &rootBone);
        MultiplyMatrices4x4(&rootBone, &bindPoses[size_t(i)], &poses[i]);
    }
    return true;
}

// Decides whether bones, blend shapes or both deform the mesh and gathers what the job reads. Null
// means nothing to do or a failure, and the state then keeps its earlier results. The caller owns
// the returned job and has to pass it to ReleaseSkinJobData, directly or through SkinJobEntry. The
// flags choose whether the GPU may be used, whether the vertex buffer is left alone and whether
// output goes to CPU memory.
SkinJobData* PrepareSkinJob(SkinnedMeshState& state, int flags)
{
    Mesh* mesh = state.mesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    int boneCount = int(mesh->GetWritableBindPose().size());
    const int activeShapes = ActiveBlendShapeCount(state);
    bool skin = false, blend = false, gpu = false;
    if (boneCount > 0)
    {
        // The skinning loops index the poses by the mesh's bone indices, so an index past the bone
        // count would read outside the array.
        if (!mesh->VerifyBoneIndices(boneCount))
        {
            ErrorStringObject("Bone influences do not match bones.", InstanceIDToObject(state.instanceID));
            return nullptr;
        }
        // Bones come from transforms, or from an Animator's skeleton when
        // the renderer has none.
        if (!mesh->GetSkin().empty() && state.bones.empty() && state.skeletonIndices.empty())
            BindToAnimatorSkeleton(state);
        // Asked again because the binding attempt above may have found no skeleton; the mesh is
        // then treated as one without bones.
        if (!mesh->GetSkin().empty() && (!state.bones.empty() || !state.skeletonIndices.empty()))
        {
            skin = true;
            blend = activeShapes > 0;
            // Active blend shapes force the CPU path, since the GPU call takes the mesh's stored
            // vertices as its input. The same renderer can therefore change paths from frame to
            // frame as its weights change.
            if ((flags & kSkinAllowGPU) != 0 && !blend)
                gpu = GPUSkinningAllowed(state);
        }
        else
        {
            boneCount = 0;
            // Tests the mesh's shape count and not the active weights. When the last weight
            // returns to zero a job still runs and copies the base mesh, or the buffer would keep
            // showing the old deformation.
            blend = state.blendShapeCount != 0;
        }
    }
    else
        blend = state.blendShapeCount != 0;
    // A cloth renderer gets a job even without bones or shapes, because its simulation needs the
    // vertices.
    if (!skin && !blend && !state.hasCloth)
        return nullptr;

    // Kept for UpdateAllSkinnedMeshes, whose GPU path asks for the mesh's buffers with the same
    // channels.
    state.cachedChannelMask = mesh->GetAvailableChannels();
    SkinJobData* job = AllocateSkinJob(skin ? boneCount : 0, blend ? activeShapes : 0);
    if (job == nullptr)
        return nullptr;
    job->vertexCount = mesh->GetVertexCount();
    job->skinOnGPU = gpu;

    Transform* root = GetRootBone(state);
    const Matrix4x4f rootWorldToLocal = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    if (skin)
    {
        job->bonesPerVertex = QualityBonesPerVertex(state);
        job->influences = mesh->GetBoneWeights(job->bonesPerVertex);
        // Bones given as transforms take precedence. An Animator's poses may still be in the
        // making when this returns, so code that reads job->poses first waits on dependsOn if it
        // is set.
        const bool posed = state.bones.empty() ? ScheduleAnimatorPose(state, *job)
                                               : CalculateBoneMatrices(state, rootWorldToLocal, job->poses, boneCount);
        // From here on failures go through ReleaseSkinJobData, which waits for pose work that may
        // still be writing into the block.
        if (job->influences == nullptr || !posed)
        {
            ReleaseSkinJobData(job);
            return nullptr;
        }
        job->meshBounds = mesh->GetLocalAABB();
        job->skinnedBoundsOut = &state.skinnedLocalAABB;
    }
    else
    {
        job->boneCount = 0;
        if (state.hasCloth && root != nullptr)
        {
            // Without bones, cloth vertices are only turned and scaled by the root, with no
            // translation, through the single matrix reserved by AllocateSkinJob.
            const Matrix3x3f rotationScale = root->GetWorldRotationAndScale();
            job->poses[0] = Matrix4x4f(rotationScale);
        }
        else
            job->poses = nullptr;
    }
    if (blend)
    {
        // Copied so that a SetBlendShapeWeight during the job cannot change weights it is reading.
        for (int i = 0; i < activeShapes; ++i)
            job->blendShapeWeightsCopy[i] = state.blendShapeWeights[size_t(i)];
        job->blendShapes = &mesh->GetBlendShapes();
    }
    else
        job->blendShapeCount = 0;

    uint32_t stride = 0;
    job->inVertices = mesh->GetVertexData().GetChannelIterator(kShaderChannelVertex, 0, stride);
    // Equal strides keep the vertex layout, so the draw can put this buffer in place of the mesh's
    // first stream.
    job->inStride = job->outStride = stride;
    if (job->inVertices == nullptr)
    {
        ReleaseSkinJobData(job);
        return nullptr;
    }
    const size_t bytes = size_t(stride) * job->vertexCount;
    if ((flags & kSkinKeepVertexBuffer) == 0)
    {
        GfxDevice& device = GetGfxDevice();
        if (state.skinnedVertexBuffer == nullptr)
            state.skinnedVertexBuffer = device.CreateVertexBuffer();
        const int mode = gpu ? 3 : 1;
        // Respecified only when the byte size changes or the renderer moves between the GPU and
        // CPU paths; otherwise last frame's buffer is reused.
        if (state.skinnedVertexBuffer != nullptr &&
            (state.skinnedVertexBuffer->usageMode != mode || state.skinnedVertexBuffer->size != bytes))
            device.UpdateBuffer(state.skinnedVertexBuffer, mode, 1, bytes, nullptr, 0);
    }
    // The GPU path returns before the channel offsets are worked out, as it passes the channel
    // mask instead.
    if (gpu)
    {
        job->gpuInfluenceBuffer = mesh->GetBoneWeightBuffer(job->bonesPerVertex);
        return job;
    }
    uint32_t channelStride = 0;
    const uint8_t* normal = mesh->GetVertexData().GetChannelIterator(kShaderChannelNormal, 0, channelStride);
    const uint8_t* tangent = mesh->GetVertexData().GetChannelIterator(kShaderChannelTangent, 0, channelStride);
    // Only channels in the positions' stream are skinned with them.
    job->skinNormals = normal != nullptr && size_t(normal - job->inVertices) < stride;
    job->normalOffset = job->skinNormals ? uint32_t(normal - job->inVertices) : 0;
    job->skinTangents = tangent != nullptr && size_t(tangent - job->inVertices) < stride;
    job->tangentOffset = job->skinTangents ? uint32_t(tangent - job->inVertices) : 0;
    // Cloth jobs write here. Other CPU jobs leave outVertices for SkinJobEntry to set from the
    // mapped buffer.
    if ((flags & kSkinToCPUVertices) != 0)
    {
        state.cpuSkinnedVertices.resize_uninitialized(bytes);
        job->outVertices = state.cpuSkinnedVertices.data();
    }
    return job;
}

// Starts from a full copy of the base vertices, so the destination needs inStride * vertexCount
// bytes. Channels add up: each active one puts its deltas on top of those before it.
void ApplyBlendShapes(const SkinJobData& job, uint8_t* destination)
{
    std::memcpy(destination, job.inVertices, size_t(job.inStride) * job.vertexCount);
    if (job.blendShapes == nullptr)
        return;
    const BlendShapeData& shapes = *job.blendShapes;
    for (int i = 0; i < job.blendShapeCount && size_t(i) < shapes.channels.size(); ++i)
    {
        const float w = job.blendShapeWeightsCopy[i];
        if (w <= kBlendShapeEpsilon)
            continue;
        const MeshBlendShapeChannel& channel = shapes.channels[size_t(i)];
        const int f = channel.frameIndex, c = channel.frameCount;
        // Skips a channel whose frames run past the table: first frame 4 with 2 frames needs six
        // weights, so a table of five fails.
        if (f < 0 || c <= 0 || size_t(f) + size_t(c) > shapes.fullWeights.size())
            continue;
        const float* full = shapes.fullWeights.data();
        // Below the first frame's weight the shape fades in from the base mesh: weight 25 against
        // a full weight of 50 applies half the frame. A channel with a single frame also comes
        // here above its full weight, and AddFrame cuts the ratio to 1.
        if (w < full[f] || c == 1)
        {
            AddFrame(job, shapes, f, w / full[f], destination);
            continue;
        }
        // Between the two frames around the weight; past the last frame the
        // last one is applied whole.
        int k = f + 1;
        while (k < f + c && full[k] < w)
            ++k;
        if (k == f + c)
        {
            AddFrame(job, shapes, f + c - 1, 1.0f, destination);
            continue;
        }
        // For frames at 50 and 100, a weight of 75 gives t = 0.5 and half of each frame. At
        // exactly 50 t is 0, so the first frame is applied whole and AddFrame skips the second.
        const float t = (w - full[k - 1]) / (full[k] - full[k - 1]);
        AddFrame(job, shapes, k - 1, 1.0f - t, destination);
        AddFrame(job, shapes, k, t, destination);
    }
}

// Takes the box around the mesh's bounds under every pose, without visiting a vertex. A vertex
// blended from poses with weights summing to 1 lies between its posed positions and so inside this
// box, which may be larger than the real shape. The first pose starts the box, so that the origin
// is not drawn in.
void CalculatePoseBounds(const AABB& meshBounds, const Matrix4x4f* poses, int count, AABB& out)
{
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        AABB posed;
        TransformAABB(meshBounds, poses[i], posed);
        const Vector3f a = posed.GetMin(), b = posed.GetMax();
        lo = i == 0 ? a : Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = i == 0 ? b : Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    out = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// Runs on a job thread or, for cloth, on the caller's, and leaves the job for the caller to
// release.
void DeformSkinnedMesh(SkinJobData& job)
{
    if (job.dependsOn.IsSet())
        SyncFence(job.dependsOn);
    // Comes before the test for an output, so bounds are produced even when there is no buffer to
    // write to.
    if (job.skinnedBoundsOut != nullptr && job.boneCount > 0 && job.poses != nullptr)
        CalculatePoseBounds(job.meshBounds, job.poses, job.boneCount, *job.skinnedBoundsOut);
    if (job.outVertices == nullptr)
        return;
    const size_t bytes = size_t(job.inStride) * job.vertexCount;
    // Nothing deforms the mesh here: the vertices are copied, and cloth then applies its root
    // rotation and scale to the positions alone.
    if (job.boneCount == 0 && job.blendShapeCount == 0)
    {
        std::memcpy(job.outVertices, job.inVertices, bytes);
        if (job.poses != nullptr)
            for (uint32_t v = 0; v < job.vertexCount; ++v)
            {
                float* p = reinterpret_cast<float*>(job.outVertices + size_t(v) * job.outStride);
                const Vector3f moved = job.poses[0].MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
                p[0] = moved.x;
                p[1] = moved.y;
                p[2] = moved.z;
            }
        return;
    }
    uint8_t* blended = nullptr;
    const uint8_t* input = job.inVertices;
    if (job.blendShapeCount > 0)
    {
        blended = static_cast<uint8_t*>(MallocWithLabel(bytes + 16, 16, MemLabel::TempAlloc,
                                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (blended == nullptr)
            return;
        ApplyBlendShapes(job, blended);
        // Shapes without bones are finished after blending, so the blended copy is the result.
        if (job.boneCount == 0)
        {
            std::memcpy(job.outVertices, blended, bytes);
            KOVEX_FREE(MemLabel::TempAlloc, blended);
            return;
        }
        input = blended;
    }
    const SkinChannels channels = job.skinTangents && job.skinNormals ? kSkinPositionNormalTangent
                                  : job.skinNormals                   ? kSkinPositionNormal
                                  : job.skinTangents                  ? kSkinPositionTangent
                                                                      : kSkinPosition;
    // The fast kernels take no offsets and expect tightly packed vertices: position 12 bytes,
    // normal at 12, tangent at 24 with four floats, which makes 12, 24 or 40 bytes in all. A
    // position and normal followed by a colour has a stride of 28 and takes the generic loop, as
    // does position with tangent.
    const bool packed = (channels == kSkinPosition && job.inStride == 12) ||
                        (channels == kSkinPositionNormal && job.normalOffset == 12 && job.inStride == 24) ||
                        (channels == kSkinPositionNormalTangent && job.normalOffset == 12 && job.tangentOffset == 24 &&
                         job.inStride == 40);
    if (packed && job.outStride == job.inStride)
        SkinVerticesVectorised[SkinBoneCountIndex(job.bonesPerVertex)][channels](job.poses, input, input + bytes,
                                                                                 job.influences, job.outVertices);
    else
        SkinVerticesGenericGuarded(job.bonesPerVertex, channels, input, job.vertexCount, job.normalOffset,
                                   job.tangentOffset, job.inStride, job.outVertices, job.outStride, job.poses,
                                   job.influences);
    if (blended != nullptr)
        KOVEX_FREE(MemLabel::TempAlloc, blended);
}

// The one way to end a job, whether it ran or not; null is accepted.
void ReleaseSkinJobData(SkinJobData* job)
{
    if (job == nullptr)
        return;
    // Pose work still in flight writes into this block, so it has to finish before the memory
    // goes.
    if (job->dependsOn.IsSet())
        SyncFence(job->dependsOn);
    if (job->meshData != nullptr)
        job->meshData->Release(MemLabel::VertexData);
    // The record was built by placement new, so its destructor is called by hand. Poses and copied
    // weights lie in the same block and go with it.
    job->~SkinJobData();
    FreeWithLabel(job, MemLabel::TempJobAlloc);
}

void SkinJobEntry(void* data)
{
    SkinJobData* job = static_cast<SkinJobData*>(data);
    // A geometry job learns its destination here, from the output the device filled in. Cloth jobs
    // have no such pointer and keep the CPU array set by PrepareSkinJob.
    if (job->output.vertexPointer != nullptr)
        job->outVertices = static_cast<uint8_t*>(job->output.vertexPointer);
    DeformSkinnedMesh(*job);
    ReleaseSkinJobData(job);
}

// Uploads the CPU vertices once the cloth step is through with them. Before a cloth job has filled
// the array, or without a buffer or device, it does nothing.
void ApplyClothResults(SkinnedMeshState& state, const AABB& clothWorldBounds)
{
    if (state.cpuSkinnedVertices.empty() || state.skinnedVertexBuffer == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = state.skinnedVertexBuffer;
    // The array and the buffer can differ in size, so the smaller one limits the copy.
    const size_t bytes = std::min(state.cpuSkinnedVertices.size(), buffer->size);
    void* out = device.BeginBufferWrite(buffer, 0, buffer->size);
    if (out == nullptr)
        return;
    std::memcpy(out, state.cpuSkinnedVertices.data(), bytes);
    device.EndBufferWrite(buffer, bytes);
    state.skinnedVerticesReady = true;

    Transform* root = GetRootBone(state);
    const Matrix4x4f worldToRoot = root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    // The cloth reports its bounds in world space, while the renderer keeps them relative to the
    // root.
    TransformAABB(clothWorldBounds, worldToRoot, state.skinnedLocalAABB);
    state.skinnedBoundsValid = true;
    if (Renderer* renderer =
            state.instanceID != 0 ? dynamic_cast<Renderer*>(InstanceIDToObject(state.instanceID)) : nullptr)
        renderer->SetBoundsDirty();
}

// Phase 0 takes the renderers with cloth, any other value those without, so the two calls of a
// frame share no renderer. States that produced a job are appended to outRenderers, which is left
// untouched when there were none.
void UpdateAllSkinnedMeshes(int phase, dynamic_array<SkinnedMeshState*>* outRenderers)
{
    dynamic_array<SkinnedMeshState*>& list = GetSkinnedMeshList();
    if (list.empty())
        return;
    dynamic_array<SkinJobData*> jobs(MemLabel::TempAlloc);
    dynamic_array<SkinnedMeshState*> owners(MemLabel::TempAlloc);
    const bool withCloth = phase == 0;
    for (SkinnedMeshState* state : list)
    {
        if (state->hasCloth != withCloth)
            continue;
        if (SkinJobData* job = PrepareSkinJob(*state, withCloth ? kSkinToCPUVertices : kSkinAllowGPU))
        {
            jobs.push_back(job);
            owners.push_back(state);
        }
    }
    if (jobs.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!withCloth)
    {
        // Starts at a value no index reaches, so without GPU jobs nothing matches. For GPU, CPU,
        // GPU, CPU it ends at 2, and the call for that job is marked as the last.
        size_t lastGPU = jobs.size();
        for (size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i]->skinOnGPU)
                lastGPU = i;
        dynamic_array<GeometryJobTask> tasks(MemLabel::TempAlloc);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            SkinJobData* job = jobs[i];
            SkinnedMeshState& state = *owners[i];
            // The state has room for one handle, so last frame's job has to finish before its
            // handle is replaced.
            if (state.geometryJobHandle != 0)
                device.FinishGeometryJob(state.geometryJobHandle);
            state.geometryJobHandle = 0;
            // Set before the job has run; UpdateLocalAABB makes up for that by waiting on the
            // handle. Jobs without bones have no bounds target, and the mesh's own box is used for
            // them.
            state.skinnedBoundsValid = job->skinnedBoundsOut != nullptr;
            if (Renderer* renderer =
                    state.instanceID != 0 ? dynamic_cast<Renderer*>(InstanceIDToObject(state.instanceID)) : nullptr)
                renderer->SetBoundsDirty();
            state.skinnedVerticesReady = state.skinnedVertexBuffer != nullptr;
            if (job->skinOnGPU)
            {
                // This path reads the poses right here for the bounds and the upload, so it cannot
                // leave the wait to DeformSkinnedMesh.
                if (job->dependsOn.IsSet())
                    SyncFence(job->dependsOn);
                if (job->skinnedBoundsOut != nullptr)
                    CalculatePoseBounds(job->meshBounds, job->poses, job->boneCount, *job->skinnedBoundsOut);
                device.UpdateSkinPoseBuffer(state.gpuPoseBuffer, job->poses, job->boneCount);
                MeshBuffers buffers;
                if (state.mesh->GetMeshBuffers(buffers, state.cachedChannelMask, nullptr, 0) && buffers.streamCount > 0)
                    device.SkinOnGPU(buffers.streams[0].buffer, buffers.streams[0].stride, job->gpuInfluenceBuffer,
                                     state.gpuPoseBuffer, state.skinnedVertexBuffer, int(job->vertexCount),
                                     job->bonesPerVertex, state.cachedChannelMask, i == lastGPU);
                device.AddDrawCallStats(0, int(job->vertexCount), 0);
                // The poses have been handed to the device and no geometry job will run, so the
                // job ends here.
                ReleaseSkinJobData(job);
                continue;
            }
            // The reference covers the time the job reads the mesh's vertices and is given back in
            // ReleaseSkinJobData.
            job->meshData = state.mesh->AcquireSharedMeshData();
            state.geometryJobHandle = device.AllocateGeometryJobHandle();
            GeometryJobTask task;
            task.handle = state.geometryJobHandle;
            // Points into the job itself, so the job has to stay allocated until SkinJobEntry has
            // read the pointer.
            task.output = &job->output;
            task.vertexBuffer = state.skinnedVertexBuffer;
            task.vertexOffset = 0;
            task.vertexBytes = state.skinnedVertexBuffer != nullptr ? uint32_t(state.skinnedVertexBuffer->size) : 0;
            tasks.push_back(task);
        }
        // Handed over in one batch after the loop. From here SkinJobEntry owns the jobs, and this
        // function no longer touches them.
        if (!tasks.empty())
            device.ScheduleGeometryJobs(&SkinJobEntry, tasks.data(), int(tasks.size()));
    }
    else
    {
        // The cloth step reads the skinned vertices once every job has run.
        for (SkinJobData* job : jobs)
            SkinJobEntry(job);
    }
    // Uses the states and not the jobs, which may be freed by now.
    if (outRenderers != nullptr)
        for (SkinnedMeshState* state : owners)
            outRenderers->push_back(state);
}
