// The Animator component: its stored form, class start-up, the operations
// of its object and behaviour life, renderer visibility and parameter access.
#include "Runtime/Animation/Animator.h"

#include <algorithm>

#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
constexpr int kMetaBoolField = 0x800000;

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(int(data.data));
}

void ReleaseBindingsMessage(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ReleaseBindings();
}

// Only an added renderer matters here; it makes the Animator scan its whole hierarchy again, so
// the new renderer's visibility events are heard too.
void OnDidAddComponentMessage(Object* receiver, int, MessageData& data)
{
    auto* component = data.GetObject<Object>();
    if (component != nullptr && component->IsDerivedFromClassID(kClassRenderer))
        static_cast<Animator*>(receiver)->RefreshVisibilityTracking();
}
} // namespace

Animator::Animator(MemLabel label) : DirectorPlayer(label), m_AvatarLink(this), m_AssetLinks(this) {}

Animator::~Animator() = default;

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    DirectorPlayer::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Avatar);
    TRANSFER(m_Controller);
    TRANSFER(m_CullingMode);
    TRANSFER(m_UpdateMode);
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kMetaBoolField);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kMetaBoolField);
    // Data of version 2 or older holds a bool in place of the update mode: true becomes
    // kUpdateWithPhysics and false kUpdateWithFrame, so kUpdateUnscaled cannot come from it. This
    // must follow the transfer of m_UpdateMode, whose result it replaces.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        m_UpdateMode = animatePhysics ? kUpdateWithPhysics : kUpdateWithFrame;
    }
    // The bools before this can end off the stream's alignment. Where the padding goes is part of
    // the stored layout, so moving it or the fields around it changes how existing data is read.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaBoolField);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kMetaBoolField);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

void Animator::InitializeClass()
{
    // Before any clip is bound or avatar read: the humanoid curve names
    // that clip bindings look up, and the older field names of avatar data.
    kinetra::InitMuscleCurveNames();
    kinetra::RegisterAvatarConstantRenames();
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
    // A change to the controller, a motion or the avatar drops the bindings as a whole; the
    // handler does not try to patch them.
    handler.RegisterMessageCallback(kClassID, kOnDidModifyAnimatorController, &ReleaseBindingsMessage, 0);
    handler.RegisterMessageCallback(kClassID, kOnDidModifyMotion, &ReleaseBindingsMessage, 0);
    handler.RegisterMessageCallback(kClassID, kOnDidDeleteMotion, &ReleaseBindingsMessage, 0);
    handler.RegisterMessageCallback(kClassID, kOnDidModifyAvatar, &ReleaseBindingsMessage, 0);
    handler.RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnDidAddComponentMessage, 2);
}

void Animator::CleanupClass() {}

void Animator::Reset()
{
    DirectorPlayer::Reset();
    m_CullingMode = kCullNone;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateWithFrame;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeAfterLoad(int mode)
{
    DirectorPlayer::AwakeAfterLoad(mode);
    // Forgets the root before rebuilding, so that the rebuild does not start from a root played
    // before the load.
    m_CurrentRoot = nullptr;
    RebuildBindings();
    RefreshVisibilityTracking();
}

void Animator::CleanupBeforeDestroy()
{
    m_AvatarLink.Clear();
    m_AssetLinks.Clear();
    ReleaseBindings();
    if (m_ControllerPlayable != nullptr)
    {
        ReleaseAnimationTree(m_ControllerPlayable);
        m_ControllerPlayable->Teardown(m_ControllerAllocator);
        // The current root may instead be a tree that a script plays, which is not this playable
        // and so is left alone.
        if (m_CurrentRoot == m_ControllerPlayable)
            m_CurrentRoot = nullptr;
        m_ControllerPlayable = nullptr;
        // PlayOwnController compares this pointer with the own playable. A stale value could match
        // a later playable created at the same address, which would then never be played.
        m_PlayedRoot = nullptr;
    }
    StopTrackingRenderers();
    DirectorPlayer::CleanupBeforeDestroy();
}

void Animator::Deactivate(int mode)
{
    DirectorPlayer::Deactivate(mode);
    ClearAnimatedPropertyBlocks();
    ReleaseBindings();
    StopTrackingRenderers();
}

void Animator::AddToManager()
{
    DirectorPlayer::AddToManager();
    // The base call comes first because this check reads its result. The binding walk comes last
    // so that it works on the root that playing leaves behind.
    if (IsInUpdateManager() && m_ControllerPlayable != nullptr)
        PlayOwnController();
    if (m_CurrentRoot != nullptr)
        BindingWalk();
}

void Animator::PlayOwnController()
{
    // Both conditions are needed: without a graph the playable has to be played again even if it
    // was the last one played.
    if (GetGraph() != nullptr && m_PlayedRoot == m_ControllerPlayable)
        return;
    Play(m_ControllerPlayable);
    m_PlayedRoot = m_ControllerPlayable;
}

void Animator::RemoveFromManager()
{
    DirectorPlayer::RemoveFromManager();
    if (!IsInUpdateManager())
        Stop();
}

// The two callbacks form a pair, prepare before process, and must move to the physics stages
// together. kUpdateUnscaled runs in the same stages as kUpdateWithFrame and differs only in the
// clock that GetTimeUpdateMode picks.
void Animator::GetProcessCallbacks(std::vector<DirectorProcessCallback>& callbacks)
{
    const bool physics = m_UpdateMode == kUpdateWithPhysics;
    callbacks.push_back({&Animator::PrepareAnimatorsBatch, physics ? kStageFixedUpdate : kStagePreAnimation});
    callbacks.push_back({&Animator::ProcessAnimatorsBatch, physics ? kStageFixedUpdateEnd : kStagePostAnimation});
}

DirectorTimeUpdateMode Animator::GetTimeUpdateMode() const
{
    return m_UpdateMode == kUpdateUnscaled ? kDirectorUnscaledGameTime : kDirectorGameTime;
}

// SetUpdateMode only stores the mode; this hands the matching stage to the graph. The stage must
// stay the one that GetProcessCallbacks gives the prepare batch.
void Animator::ApplyUpdateStage()
{
    if (GetGraph() != nullptr)
        GetGraph()->SetUpdateStage(m_UpdateMode == kUpdateWithPhysics ? kStageFixedUpdate : kStagePreAnimation);
}

// Keeps the evaluation's copy of the root transform current, reading only what the mask reports: 1
// is position, 2 rotation and 8 scale. A mask of 3 fetches position and rotation in one call, and
// 9 fetches position and scale. Until the evaluation set is initialized the change is ignored.
void Animator::OnTransformChanged(int mask)
{
    if (!m_EvaluationSet.initialized)
        return;
    Transform& transform = *static_cast<Transform*>(GetGameObject().GetTransform());
    AvatarPoseWorkspace& workspace = m_EvaluationSet.workspace;
    if ((mask & 3) == 3)
        transform.GetPositionAndRotation(workspace.rootPosition, workspace.rootRotation);
    else if ((mask & 1) != 0)
        workspace.rootPosition = transform.GetPosition();
    else if ((mask & 2) != 0)
        workspace.rootRotation = transform.GetRotation();
    if ((mask & 8) != 0)
        workspace.rootScale = transform.GetLossyScale();
}

// Stores the reference and nothing more: neither this nor SetController releases or rebuilds the
// bindings.
void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = avatar;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetController(RuntimeAnimatorController* controller)
{
    m_Controller = controller;
}

RuntimeAnimatorController* Animator::GetController() const
{
    return m_Controller;
}

// The list belongs to the controller playable, so the pointer must not be kept past that
// playable's teardown. Null means that no controller is set or no playable exists yet.
const dynamic_array<int32_t>* Animator::GetBehaviourInstanceList() const
{
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr)
        return &m_ControllerPlayable->GetBehaviourInstances();
    return nullptr;
}

// Parameters go to the first controller playable of the played tree.
namespace
{
// Fills the list on first use and then keeps using it, so a change of the played tree has to empty
// the list or calls would reach a playable of the former tree. An empty list is collected anew on
// each call. A root that is not an animation playable is reported like a missing one.
template <class F>
int32_t WithControllerPlayable(Animator& animator, dynamic_array<AnimatorControllerPlayable*>& list, F f)
{
    auto* root = dynamic_cast<AnimationPlayable*>(animator.GetCurrentRoot());
    if (root == nullptr)
        return kParameterNoControllerPlayable;
    if (list.empty())
        root->CollectControllerPlayables(list);
    if (list.empty())
        return kParameterNoControllerPlayable;
    return f(*list[0]);
}
} // namespace

int32_t Animator::SetTrigger(uint32_t id)
{
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.SetTrigger(id); });
}

int32_t Animator::ResetTrigger(uint32_t id)
{
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.ResetTrigger(id); });
}

// The playable receives the address of a by-value parameter, which is valid only during this call.
// SetBool does the same.
int32_t Animator::SetFloat(uint32_t id, float value)
{
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.SetFloat(id, &value); });
}

// The output is set to zero first, so it is defined even when no controller playable answers;
// callers tell the cases apart by the returned code. GetBool and GetInteger follow the same
// pattern, and none of them accepts a null pointer.
int32_t Animator::GetFloat(uint32_t id, float* value)
{
    *value = 0;
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.GetFloat(id, value); });
}

int32_t Animator::SetBool(uint32_t id, bool value)
{
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.SetBool(id, &value); });
}

int32_t Animator::GetBool(uint32_t id, bool* value)
{
    *value = false;
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.GetBool(id, value); });
}

int32_t Animator::SetInteger(uint32_t id, int32_t value)
{
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.SetInteger(id, value); });
}

int32_t Animator::GetInteger(uint32_t id, int32_t* value)
{
    *value = 0;
    return WithControllerPlayable(*this, m_ControllerPlayables,
                                  [&](AnimatorControllerPlayable& p) { return p.GetInteger(id, value); });
}

// Visibility.
void Animator::RefreshVisibilityTracking()
{
    // An inactive object keeps its present tracking and visibility.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // Former subscriptions go first; otherwise a second refresh would register this Animator twice
    // with the same renderer.
    StopTrackingRenderers();
    // Without culling the Animator counts as visible and needs no renderer events.
    if (m_CullingMode == kCullNone)
    {
        m_Visible = true;
        return;
    }
    TrackRenderers(*static_cast<Transform*>(GetGameObject().GetTransform()));
    // With no renderer there is no event that could report it visible. When renderers are found,
    // m_Visible keeps its value until one of them sends an event.
    if (m_TrackedRenderers.empty())
        m_Visible = false;
}

// Walks the whole subtree depth first and takes at most one renderer per GameObject. The event
// carries a raw pointer to this Animator, so StopTrackingRenderers must run before the Animator
// goes away.
void Animator::TrackRenderers(Transform& transform)
{
    if (auto* renderer =
            static_cast<Renderer*>(transform.GetGameObject().QueryComponentDerivedFrom(Renderer::kClassID)))
    {
        m_TrackedRenderers.push_back(renderer->GetInstanceID());
        Object::AddEvent(renderer, &Animator::RendererEventHandler, this);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        TrackRenderers(transform.GetChild(i));
}

// Renderers are kept by instance ID because they may be destroyed in the meantime; an ID that no
// longer resolves is skipped. Handler and user data must match those given to AddEvent.
void Animator::StopTrackingRenderers()
{
    for (int32_t id : m_TrackedRenderers)
        if (Object* renderer = InstanceIDToObject(id))
            Object::RemoveEvent(renderer, &Animator::RendererEventHandler, this);
    m_TrackedRenderers.clear();
}

// A renderer counts only while it is in a scene.
bool Animator::AnyRendererVisible() const
{
    for (int32_t id : m_TrackedRenderers)
    {
        auto* renderer = dynamic_cast<Renderer*>(InstanceIDToObject(id));
        if (renderer != nullptr && renderer->GetSceneHandle() != kInvalidSceneHandle && renderer->IsVisible())
            return true;
    }
    return false;
}

// One renderer coming into view is enough to make the Animator visible, but one leaving settles
// nothing: with three tracked and one gone out of view, the other two still have to be asked.
void Animator::RendererEventHandler(void* userData, Object* sender, int event)
{
    auto& animator = *static_cast<Animator*>(userData);
    switch (event)
    {
    case kObjectEventBecameVisible:
        animator.OnVisibilityChanged(true);
        break;
    case kObjectEventBecameInvisible:
        animator.OnVisibilityChanged(animator.AnyRendererVisible());
        break;
    case kObjectEventDestroyed:
    {
        // The destroyed renderer leaves the list before the others are asked, so it cannot count
        // as visible. The last entry takes its place, which is fine because nothing relies on the
        // order.
        dynamic_array<int32_t>& list = animator.m_TrackedRenderers;
        auto it = std::find(list.begin(), list.end(), sender->GetInstanceID());
        if (it != list.end())
        {
            *it = list.back();
            list.pop_back();
        }
        animator.OnVisibilityChanged(animator.AnyRendererVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::SetVisible(bool visible)
{
    m_Visible = visible;
}

void Animator::CollectPropertyBlockRenderers()
{
    m_PropertyBlockRenderers.clear();
    if (m_BoundSet == nullptr)
        return;
    int32_t previous = 0;
    for (const CurveBindingTarget& curve : m_BoundSet->floatCurves)
    {
        if (curve.kind != 22)
            continue;
        // Skips repeats only when they directly follow one another among the curves of this kind:
        // IDs 5, 5, 8, 5 give 5, 8, 5. A repeated ID merely clears the same renderer twice.
        const int32_t id = curve.targetObject != nullptr ? curve.targetObject->GetInstanceID() : 0;
        if (id != previous)
            m_PropertyBlockRenderers.push_back(id);
        previous = id;
    }
}

// Works from the collected IDs, not from the bound set, and passes over renderers that no longer
// exist. Emptying the list makes a second call do nothing until renderers are collected again.
void Animator::ClearAnimatedPropertyBlocks()
{
    for (int32_t id : m_PropertyBlockRenderers)
        if (auto* renderer = dynamic_cast<Renderer*>(InstanceIDToObject(id)))
            renderer->ClearPropertyBlock();
    m_PropertyBlockRenderers.clear();
}
