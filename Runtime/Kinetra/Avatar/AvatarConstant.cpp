/*
 * Builds an avatar's constant block from given skeletons, poses and a human description, and
 * checks such a block for consistency. CreateAvatarConstant stores the given pointers and
 * allocates node index maps beside them: human to avatar and back when a human is given, otherwise
 * root-motion chain to avatar. DestroyAvatarConstant frees just the block and its maps, so the
 * skeletons and poses stay the caller's and must outlive the block. ValidateBlobContent compares
 * counts and index ranges, with -1 meaning no node, and stops at the first error.
 */
#include "Runtime/Kinetra/Avatar/AvatarConstant.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Serialize/SafeReadTables.h"

namespace kinetra
{
namespace
{
// count int32 entries, zero-filled, 4-aligned; null for none or no room.
int32_t* AllocNodeMap(uint32_t count, memory::Allocator& allocator, bool& failed)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(sizeof(int32_t) * count, 4);
    if (memory == nullptr)
    {
        // The flag is set but never cleared, so one flag can gather several calls. It tells a
        // failed allocation from an empty map, since both return null.
        failed = true;
        return nullptr;
    }
    std::memset(memory, 0, sizeof(int32_t) * count);
    return static_cast<int32_t*>(memory);
}

uint32_t NodeCountOf(const Skeleton* skeleton)
{
    return skeleton != nullptr ? skeleton->m_NodeCount : 0;
}

// Returns false in every case, so that a check can report and fail in one return statement. A text
// longer than the buffer is cut off.
bool Refuse(std::string& error, const char* what, long long value)
{
    char text[160];
    std::snprintf(text, sizeof(text), "avatar: %s (%lld)", what, value);
    error = text;
    return false;
}

// Accepts a missing skeleton. Node 0 must be the only root and every other node must come after
// its parent, which lets code walk the nodes forward and rules out cycles: parents -1, 0, 0, 2
// pass, while node 2 with parent 2 is refused with the value 2.
bool CheckSkeleton(const Skeleton* skeleton, const char* name, std::string& error)
{
    if (skeleton == nullptr)
        return true;
    const SkeletonNode* nodes = skeleton->m_Nodes.Get();
    for (uint32_t i = 0; i < skeleton->m_NodeCount; ++i)
    {
        const int32_t parent = nodes[i].m_ParentIndex;
        if (i == 0 ? parent != -1 : (parent < 0 || uint32_t(parent) >= i))
            return Refuse(error, name, (long long)i);
        const int32_t axes = nodes[i].m_AxesIndex;
        // The sign is tested before the cast, because the permitted -1 would become 4294967295 as
        // uint32_t and fail the comparison.
        if (axes < -1 || (axes >= 0 && uint32_t(axes) >= skeleton->m_AxesCount))
            return Refuse(error, "a node's axes are not in its skeleton", (long long)axes);
    }
    return true;
}

bool CheckPose(const SkeletonPose* pose, const Skeleton* skeleton, const char* name, std::string& error)
{
    if (pose == nullptr)
        return true;
    // Without a skeleton only an empty pose passes.
    if (pose->m_Count != NodeCountOf(skeleton))
        return Refuse(error, name, (long long)pose->m_Count);
    return true;
}

// Empty, or one entry per node of `from`, each -1 or a node of `to`.
bool CheckMap(const BlobArray<int32_t>& map, uint32_t fromCount, uint32_t toCount, const char* name, std::string& error)
{
    if (map.count == 0)
        return true;
    if (map.count != fromCount)
        return Refuse(error, name, (long long)map.count);
    for (int32_t index : map)
        if (index < -1 || (index >= 0 && uint32_t(index) >= toCount))
            return Refuse(error, name, (long long)index);
    return true;
}

// -1 (no node) or a node of the skeleton.
bool CheckNodeIndex(int32_t index, uint32_t count, const char* name, std::string& error)
{
    if (index < -1 || (index >= 0 && uint32_t(index) >= count))
        return Refuse(error, name, (long long)index);
    return true;
}

bool CheckHuman(const Human& human, std::string& error)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (!CheckSkeleton(skeleton, "the human skeleton has a node before its parent", error) ||
        !CheckPose(human.m_ReferencePose.Get(), skeleton, "the human reference pose does not fit its skeleton", error))
        return false;
    const uint32_t count = NodeCountOf(skeleton);
    for (int32_t index : human.m_BoneNodeIndex)
        if (!CheckNodeIndex(index, count, "a human bone is not in the human skeleton", error))
            return false;
    // Either hand may be missing. Finger indices point into the human skeleton, not the avatar's.
    for (const Hand* hand : {human.m_LeftHandBones.Get(), human.m_RightHandBones.Get()})
        if (hand != nullptr)
            for (int32_t index : hand->m_FingerNodeIndex)
                if (!CheckNodeIndex(index, count, "a finger bone is not in the human skeleton", error))
                    return false;
    return true;
}
}

void RegisterAvatarConstantRenames()
{
    // Data that names the field m_Skeleton is matched to m_AvatarSkeleton, so this has to run
    // before such data is read.
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

AvatarConstant* CreateAvatarConstant(const Skeleton* skeleton, const SkeletonPose* skeletonPose,
                                     const SkeletonPose* defaultPose, const Human* human,
                                     const Skeleton* rootMotionSkeleton, int32_t rootMotionNodeIndex,
                                     const xform& rootMotionNodeX, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AvatarConstant), 16);
    if (memory == nullptr)
        return nullptr;
    AvatarConstant* constant = new (memory) AvatarConstant();
    constant->m_AvatarSkeleton.Set(const_cast<Skeleton*>(skeleton));
    constant->m_AvatarSkeletonPose.Set(const_cast<SkeletonPose*>(skeletonPose));
    constant->m_AlternatePose.Set(const_cast<SkeletonPose*>(defaultPose));
    constant->m_HumanConstant.Set(const_cast<Human*>(human));
    constant->m_RootMotionChain.Set(const_cast<Skeleton*>(rootMotionSkeleton));
    constant->m_RootMotionNodeIndex = rootMotionNodeIndex;
    constant->m_RootMotionNodeX = rootMotionNodeX;

    // Stands in for a missing avatar skeleton, so that the map builders have one to refer to.
    static const Skeleton kNoNodes;
    const Skeleton& avatarSkeleton = skeleton != nullptr ? *skeleton : kNoNodes;
    bool failed = false;
    if (human != nullptr)
    {
        const Skeleton* humanSkeleton = human->m_HumanSkeleton.Get();
        const uint32_t humanCount = NodeCountOf(humanSkeleton);
        int32_t* humanToAvatar = AllocNodeMap(humanCount, allocator, failed);
        // Null when the human has no nodes or the allocation failed. The test also guards the
        // dereference of humanSkeleton, since a missing skeleton counts 0 nodes and so gets no
        // map.
        if (humanToAvatar != nullptr)
        {
            BuildNodeIndexMap(humanToAvatar, *humanSkeleton, avatarSkeleton);
            constant->m_HumanToAvatarNode.count = humanCount;
            constant->m_HumanToAvatarNode.data.Set(humanToAvatar);
        }
        int32_t* avatarToHuman = AllocNodeMap(avatarSkeleton.m_NodeCount, allocator, failed);
        if (avatarToHuman != nullptr)
        {
            // An avatar whose human has no nodes still gets a full reverse map, with -1 for every
            // node, rather than an empty one.
            if (humanToAvatar != nullptr)
                BuildReverseIndexMap(avatarToHuman, humanToAvatar, *humanSkeleton, avatarSkeleton);
            else
                for (uint32_t i = 0; i < avatarSkeleton.m_NodeCount; ++i)
                    avatarToHuman[i] = -1;
            constant->m_AvatarToHumanNode.count = avatarSkeleton.m_NodeCount;
            constant->m_AvatarToHumanNode.data.Set(avatarToHuman);
        }
    }
    else if (rootMotionNodeIndex != -1 && rootMotionSkeleton != nullptr)
    {
        int32_t* chainToAvatar = AllocNodeMap(rootMotionSkeleton->m_NodeCount, allocator, failed);
        if (chainToAvatar != nullptr)
        {
            BuildNodeIndexMap(chainToAvatar, *rootMotionSkeleton, avatarSkeleton);
            constant->m_RootMotionChainToAvatarNode.count = rootMotionSkeleton->m_NodeCount;
            constant->m_RootMotionChainToAvatarNode.data.Set(chainToAvatar);
        }
    }
    if (failed)
    {
        // Each map was attached to the block as soon as it was built, so destroying the block also
        // frees the ones that succeeded.
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_HumanToAvatarNode.data.Get());
    allocator.Deallocate(constant->m_AvatarToHumanNode.data.Get());
    allocator.Deallocate(constant->m_RootMotionChainToAvatarNode.data.Get());
    allocator.Deallocate(constant);
}

// A human description without skeleton nodes does not count as human here, although
// CreateAvatarConstant goes by the pointer alone and then builds no chain map.
bool IsHuman(const AvatarConstant& constant)
{
    const Human* human = constant.m_HumanConstant.Get();
    return human != nullptr && NodeCountOf(human->m_HumanSkeleton.Get()) > 0;
}

bool ValidateBlobContent(const AvatarConstant& constant, std::string& error)
{
    const Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    const Skeleton* chain = constant.m_RootMotionChain.Get();
    const Human* human = constant.m_HumanConstant.Get();
    const uint32_t avatarCount = NodeCountOf(avatar);
    // The chain stops at its first failure, so the error names the first problem found; on success
    // the string is left untouched.
    if (!CheckSkeleton(avatar, "the avatar skeleton has a node before its parent", error) ||
        !CheckSkeleton(chain, "the root-motion chain has a node before its parent", error) ||
        !CheckPose(constant.m_AvatarSkeletonPose.Get(), avatar, "the avatar pose does not fit its skeleton", error) ||
        !CheckPose(constant.m_AlternatePose.Get(), avatar, "the alternate pose does not fit its skeleton", error) ||
        !CheckPose(constant.m_RootMotionChainPose.Get(), chain, "the root-motion pose does not fit its chain", error) ||
        !CheckNodeIndex(constant.m_RootMotionNodeIndex, avatarCount, "the root-motion node is not in the avatar",
                        error))
        return false;
    if (constant.m_RootMotionNodeIndex < -1)
        return Refuse(error, "the root-motion node is not in the avatar", constant.m_RootMotionNodeIndex);
    // Without a human this is 0, so the human-to-avatar map must be empty and the avatar-to-human
    // map may hold only -1.
    const uint32_t humanCount = human != nullptr ? NodeCountOf(human->m_HumanSkeleton.Get()) : 0;
    if (human != nullptr && !CheckHuman(*human, error))
        return false;
    // With 3 human nodes and 5 avatar nodes, the human-to-avatar map needs 3 entries from -1 to 4
    // and the reverse map 5 entries from -1 to 2. The maps come last because their limits are the
    // node counts of skeletons checked above.
    return CheckMap(constant.m_HumanToAvatarNode, humanCount, avatarCount,
                    "the human-to-avatar map does not fit the skeletons", error) &&
           CheckMap(constant.m_AvatarToHumanNode, avatarCount, humanCount,
                    "the avatar-to-human map does not fit the skeletons", error) &&
           CheckMap(constant.m_RootMotionChainToAvatarNode, NodeCountOf(chain), avatarCount,
                    "the root-motion chain map does not fit the skeletons", error);
}
}
