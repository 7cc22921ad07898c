/*
 * Moves renderers in and out of the renderer scene through intrusive lists: enabling or awaking a
 * renderer links its node, and ProcessPendingSceneUpdates later takes the node off and lets
 * RefreshSceneRegistration decide from the state at that moment. Removal skips the queue. A scene
 * handle other than kInvalidSceneHandle is the mark of being registered, and the methods that talk
 * to the scene test it first. Transform and bounds changes set dirty flags, and
 * UpdateTransformInfo does the work they ask for. A non-empty subset index list marks a
 * static-batched renderer, which changes the transform it is drawn with.
 */
#include "Runtime/Renderers/Renderer.h"

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The supported-message bit of a GameObject that some component wants
// "OnWillRenderObject".
constexpr uint32_t kWantsWillRenderObject = 16;
// Awake modes that refresh the cached sorting layer value.
constexpr int kRefreshSortingLayerModes = 0x0D;
// Hidden from the hierarchy, never saved, never unloaded.
constexpr uint32_t kIdentityTransformHideFlags = 61;

// The fallback of static-batched renderers whose root is gone: a Transform
// at the origin, on a GameObject made once the classes are initialised.
PPtr<Transform> s_IdentityTransform;

struct PendingLists
{
    RendererListNode pending;
    RendererListNode deferred;
    // An empty list is a head that points at itself both ways, so linking and unlinking need no
    // special case at the ends. The heads hold their own addresses, so this struct must stay where
    // it was built.
    PendingLists()
    {
        pending.previous = pending.next = &pending;
        deferred.previous = deferred.next = &deferred;
    }
};

PendingLists& Lists()
{
    static PendingLists lists;
    return lists;
}

bool IsEmpty(const RendererListNode& head)
{
    return head.next == &head;
}

void OnTransformChangedMessage(Object* receiver, int, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(receiver);
    renderer->MarkTransformInfoDirty();
    renderer->SetBoundsDirty();
}

void OnLayersChangedMessage(Object* receiver, int, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(receiver);
    const SceneHandle handle = renderer->GetSceneHandle();
    if (handle == kInvalidSceneHandle)
        return;
    RendererScene& scene = GetRendererScene();
    const SceneNode& node = scene.GetNode(handle);
    // Only the layer is new here; the bounds and the callback flag go back in as the scene already
    // holds them.
    scene.UpdateRendererInfo(handle, scene.GetBounds(handle), renderer->GetLayer(), node.needsWillRenderCallback != 0);
}
} // namespace

// Null links double as the "not linked" state, so a second call does nothing. Deactivate,
// CleanupBeforeDestroy and the destructor rely on that, as each of them unlinks without asking.
void RendererListNode::Unlink()
{
    if (!IsLinked())
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

void RendererListNode::InsertAfter(RendererListNode& head)
{
    previous = &head;
    next = head.next;
    head.next->previous = this;
    head.next = this;
}

Renderer::Renderer(MemLabel label, uint8_t rendererType)
    : Kovex::Component(label), BaseRenderer(rendererType), m_Materials(label), m_SubsetIndices(label)
{
    m_PendingNode.owner = this;
    m_LightProbeUsage = 1;
    m_ReflectionProbeUsage = 1;
}

Renderer::~Renderer()
{
    m_PendingNode.Unlink();
    SetCustomProperties(nullptr);
}

// The scene is left here and not in the destructor, because RemoveFromScene calls virtual methods,
// and from ~Renderer those would no longer reach a derived class.
void Renderer::CleanupBeforeDestroy()
{
    m_PendingNode.Unlink();
    RemoveFromScene();
    Kovex::Component::CleanupBeforeDestroy();
}

bool Renderer::ShouldBeInScene() const
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled != 0 && gameObject != nullptr && gameObject->IsActive();
}

void Renderer::LinkPending()
{
    if (!m_PendingNode.IsLinked())
        m_PendingNode.InsertAfter(Lists().pending);
}

// Compares what is with what should be and acts on a difference only. A renderer that is queued
// and then disabled before the next pass returns early and stays linked; that pass tests
// ShouldBeInScene again and does not add it.
void Renderer::UpdateSceneMembership()
{
    const bool registered = GetSceneHandle() != kInvalidSceneHandle;
    const bool wanted = ShouldBeInScene();
    if (registered == wanted)
        return;
    if (registered)
    {
        RemoveFromScene();
        m_PendingNode.Unlink();
        Object::InvokeEvent(this, 1);
    }
    else
        LinkPending();
}

void Renderer::AddToScene()
{
    if (GetSceneHandle() != kInvalidSceneHandle)
        return;
    m_SceneHandle = GetRendererScene().AddRenderer(this);
    if (m_SceneHandle != kInvalidSceneHandle)
        SceneMembershipChanged(true);
}

void Renderer::RemoveFromScene()
{
    if (GetSceneHandle() == kInvalidSceneHandle)
        return;
    GetRendererScene().RemoveRenderer(GetSceneHandle());
    // Cleared before the callbacks below, so code they reach finds the renderer unregistered, and
    // a nested RemoveFromScene returns at once.
    m_SceneHandle = kInvalidSceneHandle;
    if (m_IsVisible != 0)
        BecameInvisible();
    SceneMembershipChanged(false);
}

void Renderer::UpdateSceneEntry()
{
    const SceneHandle handle = GetSceneHandle();
    if (handle == kInvalidSceneHandle)
        return;
    AABB bounds;
    // Must come before the cached box is read, or the scene would be given the bounds from before
    // the last change.
    RefreshTransformInfoIfDirty();
    bounds = GetCachedWorldAABB();
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    const bool wantsCallback =
        gameObject != nullptr && (gameObject->GetSupportedMessages() & kWantsWillRenderObject) != 0;
    RendererScene& scene = GetRendererScene();
    scene.UpdateRendererInfo(handle, bounds, GetLayer(), wantsCallback);
    // No renderer here belongs to a LOD group.
    scene.SetLODFields(handle, 0, 0, 0);
}

void Renderer::RefreshSceneRegistration()
{
    if (ShouldBeInScene())
    {
        AddToScene();
        UpdateSceneEntry();
    }
    else
        RemoveFromScene();
}

// Works on a snapshot of the pending list, so the pass ends even if a renderer queues itself again
// while it is being registered. Such latecomers move to the deferred list and wait there until a
// call with flushDeferred set.
void Renderer::ProcessPendingSceneUpdates(bool flushDeferred)
{
    PendingLists& lists = Lists();
    if (flushDeferred)
    {
        while (!IsEmpty(lists.deferred))
        {
            // Taking from the tail and inserting at the front keeps the deferred order and puts
            // these nodes ahead of the pending ones: deferred A, B and pending C become A, B, C.
            RendererListNode* node = lists.deferred.previous;
            node->Unlink();
            node->InsertAfter(lists.pending);
        }
    }
    // Renderers queued during the walk wait in their own list.
    RendererListNode walking;
    walking.previous = walking.next = &walking;
    // Hands the whole chain over to the local head by relinking its two ends. With an empty list
    // the ends would be the pending head itself, which has no owner and must not get into the
    // walk.
    if (!IsEmpty(lists.pending))
    {
        walking.next = lists.pending.next;
        walking.previous = lists.pending.previous;
        walking.next->previous = &walking;
        walking.previous->next = &walking;
        lists.pending.next = lists.pending.previous = &lists.pending;
    }
    while (!IsEmpty(walking))
    {
        RendererListNode* node = walking.next;
        // Unlinked before the refresh, so that LinkPending can queue the same renderer again
        // during the call and the loop moves on.
        node->Unlink();
        node->owner->RefreshSceneRegistration();
    }
    while (!IsEmpty(lists.pending))
    {
        RendererListNode* node = lists.pending.previous;
        node->Unlink();
        node->InsertAfter(lists.deferred);
    }
}

void Renderer::SetBoundsDirty()
{
    m_BoundsDirty = 1;
    const SceneHandle handle = GetSceneHandle();
    if (handle != kInvalidSceneHandle)
        GetRendererScene().MarkBoundsDirty(handle);
}

void Renderer::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    if ((mode & 1) == 0)
        UpdateSceneMembership();
    if ((mode & kRefreshSortingLayerModes) != 0)
    {
        TagManager* tags = GetTagManager();
        m_SortingLayerValue = uint16_t(tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(m_SortingLayerID) : 0);
    }
    // Being active is enough to be queued, even when disabled, since RefreshSceneRegistration
    // checks m_Enabled later. A renderer that is already registered is queued too and gets its
    // scene entry rewritten.
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        LinkPending();
    else
        m_PendingNode.Unlink();
    // Adding 32768 maps the signed 16-bit range onto 0 to 65535, so that a plain unsigned
    // comparison sorts by layer first and by order second. Layer 0 with order 0 gives 0x80008000;
    // layer 1 with order -1 gives 0x80017FFF, which sorts after it.
    const uint32_t high = (uint32_t(int32_t(int16_t(m_SortingLayerValue)) + 32768) & 0xFFFFu) << 16;
    const uint32_t low = uint32_t(int32_t(m_SortingOrder) + 32768) & 0xFFFFu;
    m_SortingKey = high | low;
}

void Renderer::CheckConsistency()
{
    Kovex::Component::CheckConsistency();
    // Loaded data may hold lists of different lengths. Slots the subset list lacks get their own
    // index: {5} with three materials becomes {5, 1, 2}. An empty list is left alone, as it means
    // that the renderer is not batched.
    if (!m_SubsetIndices.empty() && m_SubsetIndices.size() != m_Materials.size())
    {
        const size_t old = m_SubsetIndices.size();
        m_SubsetIndices.resize_initialized(m_Materials.size(), 0);
        for (size_t i = old; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
}

void Renderer::ResetToContextDefaults()
{
    Kovex::Component::ResetToContextDefaults();
    SetMaterialCount(1);
}

void Renderer::OnSupportedMessagesChanged(uint32_t mask)
{
    const SceneHandle handle = GetSceneHandle();
    if (handle == kInvalidSceneHandle)
        return;
    RendererScene& scene = GetRendererScene();
    scene.UpdateRendererInfo(handle, scene.GetBounds(handle), GetLayer(), (mask & kWantsWillRenderObject) != 0);
}

void Renderer::Deactivate(int mode)
{
    Kovex::Component::Deactivate(mode);
    RemoveFromScene();
    m_PendingNode.Unlink();
}

void Renderer::BecameVisible()
{
    m_IsVisible = 1;
    Object::InvokeEvent(this, 0);
    SendMessage(kOnBecameVisible);
}

// Mirrors BecameVisible: there the event comes before the message, here after it. The flag changes
// first in both, so listeners see the new state.
void Renderer::BecameInvisible()
{
    m_IsVisible = 0;
    SendMessage(kOnBecameInvisible);
    Object::InvokeEvent(this, 1);
}

int Renderer::GetLayer() const
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

Transform* Renderer::GetTransformForRendering() const
{
    if (!m_SubsetIndices.empty())
    {
        Transform* root = m_StaticBatchRoot;
        // An unresolved root draws the combined mesh in world space.
        return root != nullptr ? root : static_cast<Transform*>(s_IdentityTransform);
    }
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

int Renderer::GetMatrixForRendering(Matrix4x4f& out) const
{
    Transform* transform = GetTransformForRendering();
    if (transform == nullptr)
    {
        out = Matrix4x4f::identity;
        return 0;
    }
    return transform->GetLocalToWorldMatrixCached(out);
}

// The matrix comes first because the world box is the local box transformed by it. A change of
// either input needs the last step, so it runs on each call. Neither dirty flag is cleared here.
void Renderer::UpdateTransformInfo()
{
    if (m_TransformInfoDirty != 0)
        m_TransformType = GetMatrixForRendering(m_WorldMatrix);
    if (m_BoundsDirty != 0)
        UpdateLocalAABB();
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    UpdateSceneMembership();
}

// New slots start with a null material. On a batched renderer the subset list follows: {3, 4}
// grown to four slots becomes {3, 4, 2, 3}. A count of zero empties that list as well, and the
// renderer then no longer counts as batched.
void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count), PPtr<Kovex::Material>());
    if (!m_SubsetIndices.empty())
    {
        const size_t old = m_SubsetIndices.size();
        m_SubsetIndices.resize_initialized(size_t(count), 0);
        for (size_t i = old; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    SetBoundsDirty();
}

Kovex::Material* Renderer::GetAndInstantiateMaterial(int index)
{
    Kovex::Material* source = index >= 0 && size_t(index) < m_Materials.size() ? m_Materials[index] : nullptr;
    Kovex::Material* copy = Kovex::Material::GetInstantiatedMaterial(source, *this, 0);
    // A slot past the end grows the list to hold the copy. With a negative index the copy is
    // returned but not stored.
    if (copy != nullptr && copy != source && index >= 0)
    {
        if (size_t(index) >= m_Materials.size())
            SetMaterialCount(index + 1);
        m_Materials[index] = PPtr<Kovex::Material>(copy);
    }
    return copy;
}

// The first call turns the implicit mapping into an explicit one: with three materials, setting
// slot 1 to 7 gives {0, 7, 2}. An index out of range changes no entry, yet the list stays filled
// and the renderer counts as batched.
void Renderer::SetSubsetIndex(int index, int subset)
{
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_initialized(m_Materials.size(), 0);
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[index] = uint32_t(subset);
    SetBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    SetBoundsDirty();
}

// Returns a sheet that the renderer alone refers to, so writing to it changes nothing for other
// holders. The Release after each SetCustomProperties gives up the creator's reference and leaves
// the renderer's.
ShaderPropertySheet* Renderer::GetPropertySheetForWriting()
{
    ShaderPropertySheet* sheet = GetCustomProperties();
    if (sheet == nullptr)
    {
        sheet = KOVEX_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
        SetCustomProperties(sheet);
        sheet->Release(MemLabel::Renderer);
    }
    else if (sheet->GetRefCount() != 1)
    {
        // A render node still reads the old sheet.
        ShaderPropertySheet* copy = KOVEX_NEW(ShaderPropertySheet, MemLabel::Renderer)(*sheet, MemLabel::Renderer);
        SetCustomProperties(copy);
        copy->Release(MemLabel::Renderer);
        sheet = copy;
    }
    return sheet;
}

void Renderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
    handler.RegisterMessageCallback(kClassID, kOnLayersChanged, &OnLayersChangedMessage, 0);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    Kovex::GameObject* holder = CreateGameObjectWithHideFlags("", false, kIdentityTransformHideFlags, {"Transform"});
    if (holder == nullptr)
        return;
    // Again now that the Transform is there, so it is hidden too.
    holder->SetHideFlags(kIdentityTransformHideFlags);
    s_IdentityTransform = dynamic_cast<Transform*>(holder->GetTransform());
}

void Renderer::CleanupClass()
{
    // A shut-down that destroys every object has destroyed it already; one
    // that does not (a bare object model) must not leak it.
    if (Transform* transform = s_IdentityTransform)
    {
        // Fetched before the Transform is destroyed, since the pointer cannot be followed
        // afterwards.
        Kovex::GameObject* holder = transform->GetGameObjectPtr();
        DestroySingleObject(transform);
        DestroySingleObject(holder);
    }
    s_IdentityTransform = PPtr<Transform>();
    UnregisterRendererAnimationBindings();
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)
INSTANTIATE_OBJECT_TRANSFER(Renderer)
