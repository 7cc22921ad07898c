// The hierarchies the animation benchmarks animate: a root with six chains
// of five bones, and per bone a position and a rotation curve of five keys
// over two seconds, different for every bone.
#pragma once

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"

#include <cmath>
#include <string>
#include <vector>

namespace skeleton_scene
{
constexpr int kChains = 6;
constexpr int kChainLength = 5;
constexpr int kBones = kChains * kChainLength;

inline Transform* MakeNode(const char* name, Transform* parent)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    auto* transform =
        dynamic_cast<Transform*>(Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    gameObject->Activate();
    return transform;
}

struct Bone
{
    std::string path;
    Transform* transform = nullptr;
};

// One skeleton: the root and its bones in parent-first order.
struct Skeleton
{
    Transform* root = nullptr;
    std::vector<Bone> bones;

    explicit Skeleton(int index)
    {
        std::string rootName = "Root";
        rootName += std::to_string(index);
        root = skeleton_scene::MakeNode(rootName.c_str(), nullptr);
        for (int chain = 0; chain < kChains; ++chain)
        {
            Transform* parent = root;
            std::string path;
            for (int link = 0; link < kChainLength; ++link)
            {
                std::string name = "c";
                name += std::to_string(chain);
                name += 'b';
                name += std::to_string(link);
                path = path.empty() ? name : path + "/" + name;
                parent = skeleton_scene::MakeNode(name.c_str(), parent);
                bones.push_back({path, parent});
            }
        }
    }
    ~Skeleton() { DestroyGameObjectHierarchy(root->GetGameObject()); }
};

// A legacy clip named `name` with the bones' curves; key k takes its shape
// from k modulo `keyCycle`, and `phaseShift` makes two clips differ.
inline AnimationClip* MakeSkeletonClip(const char* name, float phaseShift, int keyCycle)
{
    auto* clip = dynamic_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, 0, MemLabel::BaseObject, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetLegacy(true);
    clip->SetWrapMode(kWrapModeLoop);
    Skeleton shape(-1);
    for (int b = 0; b < kBones; ++b)
    {
        Vector3Curve position;
        position.path = shape.bones[size_t(b)].path.c_str();
        QuaternionCurve rotation;
        rotation.path = position.path;
        for (int k = 0; k < 5; ++k)
        {
            const float t = 0.5f * float(k);
            const int shapeKey = k % keyCycle;
            const float phase = 0.37f * float(b) + 1.3f * float(shapeKey) + phaseShift;
            position.curve.AddKey(KeyframeTpl<Vector3f>(
                t, Vector3f(std::sin(phase), 0.5f + 0.25f * std::cos(phase), 0.1f * float(shapeKey))));
            const float angle = 0.4f * std::sin(phase);
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(std::sin(angle), 0, 0, std::cos(angle))));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
    }
    clip->AwakeAfterLoad(0);
    return clip;
}
} // namespace skeleton_scene
