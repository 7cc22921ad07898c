/*
 * Builds collision shapes for box and mesh colliders and keeps them in step with the Transform,
 * layer, messages, mesh and serialized settings. CreateShape clears the old shape, picks a
 * geometry and passes it to Create, which hangs it on a Rigidbody's actor or on a static actor the
 * collider owns. Later changes either edit the live shape or go through CleanupShape and
 * CreateShape again. m_Shape is the shared state: null means nothing is in the scene, and the
 * attached body is read from its actor instead of being stored.
 */
#include "Runtime/Physics/Dynamics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsModule.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/VehicleSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace
{
// Floor for a box's half extents, so a zero size or scale still gives a box of positive size.
constexpr float kSmallestHalfExtent = 1.1920929e-7f;
// Travels in the same mask as the Transform's change bits. SetCenter sets it so that
// OnTransformChanged can tell a moved centre from a moved Transform.
constexpr uint32_t kOwnCenterChanged = 0x80000000u;
// kWord2ContinuousDynamic is 8 | 4, so it includes kWord2Continuous and a test for bit 4 matches
// both modes.
constexpr uint32_t kWord2Static = 1, kWord2Dynamic = 2, kWord2Continuous = 4, kWord2ContinuousDynamic = 12,
                   kWord2NoCollisions = 16;

Transform* ColliderTransform(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void OnColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.data));
}

void OnColliderLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

// A disabled or inactive collider is left alone; CreateShape would give it a shape regardless, as
// it does not check the enabled flag itself.
void OnForceRecreateCollider(Object* receiver, int, MessageData&)
{
    auto* collider = static_cast<Collider*>(receiver);
    if (collider->GetEnabled() && collider->GetGameObjectPtr() != nullptr && collider->GetGameObject().IsActive())
        collider->CreateShape(nullptr);
}

void OnMeshColliderMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->CleanupShape();
}

// Just raises a flag: the current shape stays until the mesh is assigned again.
void OnMeshColliderMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->MarkMeshChanged();
}

Rigidbody* ActiveRigidbodyOn(const Kovex::GameObject& gameObject, const Rigidbody* ignore)
{
    auto* body = dynamic_cast<Rigidbody*>(gameObject.QueryComponentExactClassID(kClassRigidbody));
    return body != nullptr && body != ignore && gameObject.IsActive() ? body : nullptr;
}
} // namespace

// Bit 0 wins when both bits are set, and nothing is lost by it: 0x21C00 holds every bit of 0x21400
// plus 0x800.
uint32_t NotificationBitsForMessages(uint32_t messageMask)
{
    if (messageMask & 1u)
        return kNotifyWithPersists;
    if (messageMask & 2u)
        return kNotifyFoundLost;
    return 0;
}

// Looks on the GameObject itself, then up the parents, and stops at the first hit. A body that is
// inactive or equal to `ignore` is passed over and the climb goes on, so a caller can ask which
// body would be found without a given one.
Rigidbody* FindAttachedRigidbody(const Kovex::GameObject& gameObject, const Rigidbody* ignore)
{
    if (Rigidbody* body = ActiveRigidbodyOn(gameObject, ignore))
        return body;
    auto* transform = dynamic_cast<Transform*>(gameObject.GetTransform());
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        if (Kovex::GameObject* above = parent->GetGameObjectPtr())
            if (Rigidbody* body = ActiveRigidbodyOn(*above, ignore))
                return body;
    return nullptr;
}

Collider::Collider(MemLabel label) : Kovex::Component(label)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider()
{
    // Inside a destructor this runs Collider's own version, not an override; MeshCollider
    // therefore cleans up in its own destructor first.
    CleanupShape();
    // A queued error must not outlive its collider.
    if (PhysicsWorld* world = GetPhysicsWorld())
    {
        auto& queued = world->deferredErrors;
        queued.erase(std::remove(queued.begin(), queued.end(), this), queued.end());
    }
}

void Collider::RegisterMessages()
{
    MessageHandler& handler = GetMessageHandler();
    for (int classID : {kClassBoxCollider, kClassMeshCollider})
    {
        handler.RegisterMessageCallback(classID, kOnTransformChanged, &OnColliderTransformChanged, kMessageDataInt);
        handler.RegisterMessageCallback(classID, kOnLayersChanged, &OnColliderLayersChanged, 0);
        handler.RegisterMessageCallback(classID, kForceRecreateCollider, &OnForceRecreateCollider, 0);
    }
    handler.RegisterMessageCallback(kClassMeshCollider, kOnDidModifyMeshDelete, &OnMeshColliderMeshDeleted, kClassMesh);
    handler.RegisterMessageCallback(kClassMeshCollider, kOnDidModifyMesh, &OnMeshColliderMeshModified, 0);
}

bool Collider::IsActiveAndEnabled() const
{
    return m_Enabled && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

// Brings the shape in line with freshly loaded fields: dropped when the collider is disabled or
// inactive, re-flagged when it exists, created when missing. The attached body then recomputes its
// mass.
void Collider::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    if (!IsActiveAndEnabled())
    {
        CleanupShape();
        return;
    }
    if (m_Shape != nullptr)
        ApplyShapeFlags();
    CreateIfActive();
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassProperties();
}

void Collider::Deactivate(int mode)
{
    // Trigger pairs go first, while the shape still exists.
    RemoveTriggerPairsOf(*this);
    CleanupShape();
    // Ignoring is recorded on both sides. Removing this collider from each partner's list keeps
    // them from holding a dangling pointer.
    for (Collider* other : m_IgnoredColliders)
    {
        auto& set = other->m_IgnoredColliders;
        set.erase(std::remove(set.begin(), set.end(), this), set.end());
    }
    m_IgnoredColliders.clear();
    Kovex::Component::Deactivate(mode);
}

// Handles shapes on static actors only; on a dynamic actor the bits also depend on the body's
// messages, which WriteFilterData merges.
void Collider::OnSupportedMessagesChanged(uint32_t mask)
{
    if (m_Shape == nullptr || m_Shape->GetActor().IsDynamic())
        return;
    if (mask & kHandlesTriggerStay)
        CopyTriggerPairsToStay(*this);
    physicskit::FilterData data = m_Shape->GetSimulationFilter();
    // Keeps the layer in the low byte and replaces the rest: layer 8 with message bit 0 set gives
    // 0x21C08.
    data.word0 = (data.word0 & 0xFFu) | NotificationBitsForMessages(mask);
    m_Shape->SetSimulationFilter(data);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    if (!enabled)
        RemoveTriggerPairsOf(*this);
    // When disabling, CreateIfActive does nothing, so the collider ends without a shape.
    CleanupShape();
    CreateIfActive();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    ApplyShapeFlags();
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassProperties();
}

// Null means either no shape or a shape on a static actor. It reads the actor's userData, so
// m_Shape must be set before anything that asks for the body.
Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().userData) : nullptr;
}

void Collider::CreateIfActive()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        CreateShape(nullptr);
}

// A collider without a shape stays without one; use CreateIfActive to make a first shape.
void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    CleanupShape();
    CreateShape(nullptr);
}

void Collider::CleanupShape()
{
    if (m_Shape == nullptr)
        return;
    // Must come before the shape is released, as it needs the live shape.
    ForgetVehicleShape(*m_Shape);
    physicskit::Actor& actor = m_Shape->GetActor();
    if (m_StaticActor)
        m_StaticActor.reset(); // leaves the scene with its shape
    else
    {
        // The actor belongs to the Rigidbody, so only the shape is taken off it. Waking it lets a
        // sleeping body respond to the loss.
        actor.DetachShape(*m_Shape);
        actor.WakeUp();
    }
    m_Shape = nullptr;
}

// The binary search needs m_IgnoredColliders sorted by address. The erase in Deactivate keeps the
// remaining order, and an insertion has to do so too.
bool Collider::IgnoresCollider(const Collider& other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
}

void Collider::GetGlobalPose(Vector3f& position, Quaternionf& rotation) const
{
    position = Vector3f();
    rotation = Quaternionf::identity();
    if (Transform* transform = ColliderTransform(*this))
        transform->GetPositionAndRotation(position, rotation);
}

// Expresses the collider's world pose in the body's frame by undoing the body's position, then its
// rotation. With the body at (10, 0, 0) turned 180 degrees about Y, a collider at (12, 0, 0) has
// the offset (2, 0, 0) and the local position (-2, 0, 0). On failure `pose` is left untouched.
bool Collider::ComputeLocalPose(const Rigidbody& body, physicskit::Pose& pose) const
{
    Vector3f position;
    Quaternionf rotation;
    GetGlobalPose(position, rotation);
    Transform* bodyTransform = ColliderTransform(body);
    if (bodyTransform == nullptr)
        return false;
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform->GetPositionAndRotation(bodyPosition, bodyRotation);
    const Quaternionf inverse = Inverse(bodyRotation);
    const Vector3f local = RotateVectorByQuat(inverse, position - bodyPosition);
    const Quaternionf localRotation = inverse * rotation;
    for (float f : {local.x, local.y, local.z, localRotation.x, localRotation.y, localRotation.z, localRotation.w})
        if (!std::isfinite(f))
        {
            ErrorStringObject(std::string("Infinity or NaN floating point numbers appear when calculating the "
                                          "transform matrix for a Collider. ") +
                                  FormatSceneHierarchyPath(const_cast<Collider*>(this)),
                              this);
            return false;
        }
    pose = ToKitPose(local, localRotation);
    return true;
}

// Expects m_Shape to be null already; both CreateShape overrides call CleanupShape first. Without
// a world or a GameObject it leaves the collider shapeless.
void Collider::Create(const physicskit::Geometry& geometry, const Rigidbody* ignore)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Rigidbody* body = FindAttachedRigidbody(GetGameObject(), ignore);
    if (body != nullptr)
    {
        // The body may not have its actor yet, so it is asked to make one before the shape is
        // attached.
        body->EnsureActor(true);
        physicskit::Actor* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in "
                              "your scene?",
                              this);
            return;
        }
        const int32_t detection = body->GetCollisionDetectionMode();
        actor->SetContinuousCollision(detection == 1 || detection == 2);
        physicskit::Pose local;
        const bool valid = ComputeLocalPose(*body, local);
        // A pose that could not be computed falls back to the identity, so the shape sits at the
        // body's origin instead of being absent.
        m_Shape = &actor->CreateShape(geometry, valid ? local : physicskit::Pose{}, 0);
        m_Shape->userData = this;
        // Needs m_Shape assigned above, because the filter words find the body through the shape's
        // actor.
        ApplyShapeFlags();
        body->UpdateMassProperties();
        MarkVehicleDirty(body->GetVehicleIndex()); // the new shape takes the vehicle's tag
        return;
    }
    m_StaticActor = physicskit::CreateRigidStatic(*GetKitPhysics(), {});
    m_Shape = &m_StaticActor->CreateShape(geometry, {}, 0);
    m_Shape->userData = this;
    ApplyShapeFlags();
    // Placed before the actor joins the scene, so the shape never appears there at the origin
    // first.
    SetStaticActorPose();
    world->scene->AddActor(*m_StaticActor);
    // Besides writing the notification bits again, this copies existing trigger pairs to the stay
    // list when the GameObject handles "OnTriggerStay".
    OnSupportedMessagesChanged(GetGameObject().GetSupportedMessages());
}

void Collider::ApplyShapeFlags()
{
    if (m_Shape == nullptr)
        return;
    uint32_t flags = physicskit::kShapeSceneQuery;
    const physicskit::Actor& actor = m_Shape->GetActor();
    // A triangle mesh on a dynamic, non-kinematic actor gets no simulation flag: queries still
    // find it, but it does not collide. Going kinematic changes this, so the flags must then be
    // applied again.
    const bool movingMesh = actor.IsDynamic() && !actor.IsKinematic() &&
                            m_Shape->GetGeometry().type == physicskit::GeometryType::kTriangleMesh;
    if (m_IsTrigger)
        flags |= physicskit::kShapeTrigger;
    else if (!movingMesh)
        flags |= physicskit::kShapeSimulation;
    WriteFilterData();
    m_Shape->SetContactOffset(m_ContactOffset);
    m_Shape->SetFlags(flags);
}

// Rebuilds both filters from scratch. The address is split in two: 0x7F123456789A gives word 1 =
// 0x3456789A and word 3 = 0x7F12.
void Collider::WriteFilterData()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    Rigidbody* body = GetAttachedRigidbody();
    Kovex::GameObject& gameObject = GetGameObject();
    // Messages handled by the body's GameObject count as well, since the body may sit on a parent
    // of the collider.
    uint32_t messages = gameObject.GetSupportedMessages();
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        messages |= body->GetGameObject().GetSupportedMessages();
    physicskit::FilterData simulation;
    simulation.word0 = (gameObject.GetLayer() & 0xFFu) | NotificationBitsForMessages(messages);
    simulation.word1 = static_cast<uint32_t>(address);
    simulation.word3 = static_cast<uint32_t>(address >> 32);
    // The bits add up: a body in detection mode 2 with collisions turned off gives 2 | 12 | 16 =
    // 30.
    simulation.word2 = body != nullptr ? kWord2Dynamic : kWord2Static;
    if (body != nullptr)
    {
        if (body->GetCollisionDetectionMode() == 1)
            simulation.word2 |= kWord2Continuous;
        else if (body->GetCollisionDetectionMode() == 2)
            simulation.word2 |= kWord2ContinuousDynamic;
        if (!body->GetDetectCollisions())
            simulation.word2 |= kWord2NoCollisions;
    }
    // Queries see the same layer and address but no actor kind.
    physicskit::FilterData query = simulation;
    query.word2 = 0;
    m_Shape->SetSimulationFilter(simulation);
    m_Shape->SetQueryFilter(query);
}

void Collider::OnLayersChanged()
{
    WriteFilterData();
}

void Collider::SetStaticActorPose()
{
    if (!m_StaticActor)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetGlobalPose(position, rotation);
    m_StaticActor->SetGlobalPose(ToKitPose(position, rotation));
}

// Chooses the cheapest update that is still correct: a rebuild when the body changed, a new
// geometry for a new scale, a new actor pose for a static collider, or a new local pose on a body.
void Collider::OnTransformChanged(uint32_t mask)
{
    PhysicsWorld* world = GetPhysicsWorld();
    // Poses being written by the world itself are ignored, so they do not feed back into the
    // shapes.
    if (world == nullptr || world->writingPoses || m_Shape == nullptr)
        return;
    // A new parent matters here only if it leads to another body, or to none: a shape cannot
    // change actors, so it is made again. Otherwise the remaining bits are handled as usual.
    if ((mask & kParentChanged) && GetAttachedRigidbody() != FindAttachedRigidbody(GetGameObject(), nullptr))
    {
        Recreate();
        return;
    }
    if (mask & kScaleChanged)
        ScaleChanged();
    if (m_Shape == nullptr)
        return;
    if (m_StaticActor)
    {
        SetStaticActorPose();
        return;
    }
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
        return;
    const bool resized = (mask & (kScaleChanged | kOwnCenterChanged)) != 0;
    const bool onOtherObject = body->GetGameObjectPtr() != GetGameObjectPtr();
    // A body carries its own Transform along: a collider on it keeps its
    // place on the body unless its own size or centre moved it.
    if (!onOtherObject && !resized)
        return;
    physicskit::Pose local;
    // If the pose is not finite, the shape keeps its last local pose.
    if (ComputeLocalPose(*body, local))
        m_Shape->SetLocalPose(local);
    body->UpdateMassProperties();
}

// The order of the fields is the stored layout, and Align pads after the bools. Reordering them
// would misread existing data.
template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    TRANSFER(m_Material);
    TRANSFER(m_IsTrigger);
    TRANSFER(m_Enabled);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider)

// BoxCollider

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

// Fits the box to the renderer's local bounds: extents (0.5, 1, 0.5) give the size (1, 2, 1).
// Without a renderer, or with bounds of zero extent, the unit box set first remains.
void BoxCollider::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer = dynamic_cast<Renderer*>(gameObject->QueryComponentDerivedFrom(Renderer::kClassID));
    if (renderer == nullptr)
        return;
    renderer->UpdateLocalAABB();
    const AABB& bounds = renderer->GetLocalAABB();
    const Vector3f extents = bounds.m_Extent;
    if (extents.x == 0.0f && extents.y == 0.0f && extents.z == 0.0f)
        return;
    m_Size = extents * 2.0f;
    m_Center = bounds.m_Center;
}

// The absolute value makes mirrored scales harmless to the size: size 2 under scale -3 gives a
// half extent of 3.
Vector3f BoxCollider::GetScaledHalfExtents() const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (Transform* transform = ColliderTransform(*this))
        scale = transform->GetLossyScale();
    return Vector3f(std::max(std::fabs(m_Size.x * scale.x) * 0.5f, kSmallestHalfExtent),
                    std::max(std::fabs(m_Size.y * scale.y) * 0.5f, kSmallestHalfExtent),
                    std::max(std::fabs(m_Size.z * scale.z) * 0.5f, kSmallestHalfExtent));
}

void BoxCollider::CreateShape(const Rigidbody* ignore)
{
    CleanupShape();
    Create(physicskit::Geometry::Box(ToKit(GetScaledHalfExtents())), ignore);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // Swaps the geometry on the live shape, which keeps its filters, flags and actor. The centre's
    // new place is set afterwards by Collider::OnTransformChanged.
    physicskit::Geometry geometry = m_Shape->GetGeometry();
    geometry.halfExtents = ToKit(GetScaledHalfExtents());
    m_Shape->SetGeometry(geometry);
}

// TransformPoint applies the scale to the centre too: a centre of (1, 0, 0) under scale 2 lies 2
// units from the Transform.
void BoxCollider::GetGlobalPose(Vector3f& position, Quaternionf& rotation) const
{
    Collider::GetGlobalPose(position, rotation);
    if (Transform* transform = ColliderTransform(*this))
        position = transform->TransformPoint(m_Center);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y && size.z == m_Size.z)
        return;
    m_Size = size;
    Recreate();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    // Goes through the ordinary change path. The extra bit matters for a box on the body's own
    // GameObject, whose local pose would otherwise be left as it is.
    if (m_Shape != nullptr)
        OnTransformChanged(kOwnCenterChanged | kPositionChanged | kRotationChanged);
}

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    // Version 1 stored half sizes: extents of 0.5 load as a size of 1. Seeding from m_Size keeps
    // the current size if the transfer leaves the value alone.
    if (transfer.IsOldVersion(1))
    {
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", kMetaFlowStyle);
    TRANSFER(m_Center);
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

AABB Collider::GetBounds() const
{
    // Without a shape the box has zero extent, at the Transform's position or at the origin when
    // there is no Transform.
    if (m_Shape == nullptr)
    {
        const Transform* transform = ColliderTransform(*this);
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    physicskit::Vec3 center, extents;
    m_Shape->GetWorldBounds(center, extents);
    return AABB(Vector3f(center.x, center.y, center.z), Vector3f(extents.x, extents.y, extents.z));
}

// MeshCollider

void MeshCollider::Reset()
{
    Collider::Reset();
    m_Convex = false;
    m_MeshChanged = true;
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    // An assigned mesh is kept; the MeshFilter's mesh fills in only when the ID is 0.
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
        if (Kovex::Component* filter = gameObject->QueryComponentExactClassID(kClassMeshFilter))
            m_Mesh.SetInstanceID(GetMeshFilterMesh(*filter));
}

// The collider is queued at most once, at the front, and a later message replaces an earlier one.
// The queue holds raw pointers, so UnlinkFromMesh and the base destructor take the collider out.
void MeshCollider::QueueError(const char* message)
{
    PhysicsWorld* world = GetPhysicsWorld();
    m_DeferredError = message;
    if (world != nullptr &&
        std::find(world->deferredErrors.begin(), world->deferredErrors.end(), this) == world->deferredErrors.end())
        world->deferredErrors.insert(world->deferredErrors.begin(), this);
}

MeshCollider::~MeshCollider()
{
    MeshCollider::CleanupShape();
}

// Picks between the Mesh's shared kit mesh, scaled by the diagonal, and one cooked with the scale
// baked in. A diagonal of (1, 2, 1) without skew stays shared; (-1, 1, 1) is cooked. When `shared`
// comes back false, the caller owns the result.
bool MeshCollider::GetKitMesh(KitMesh& out)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return false;
    Transform* transform = ColliderTransform(*this);
    const Matrix3x3f scale = transform != nullptr ? transform->GetWorldScale() : Matrix3x3f::identity;
    // Recorded before the checks that can fail, so a later turn is compared with the last scale
    // tried.
    for (int i = 0; i < 9; ++i)
        m_MadeForScale[i] = scale[i];
    const Vector3f diagonal(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
    // A zero axis flattens the mesh to nothing the kit can collide with.
    if (diagonal.x == 0.0f || diagonal.y == 0.0f || diagonal.z == 0.0f)
        return false;
    const bool mirrored = diagonal.x < 0.0f || diagonal.y < 0.0f || diagonal.z < 0.0f;
    // Mirroring counts as non-uniform, so any negative axis leads to cooking. Skew leads to it
    // only when the axes also differ in size.
    const bool nonUniform =
        std::fabs(diagonal.x) != std::fabs(diagonal.y) || std::fabs(diagonal.y) != std::fabs(diagonal.z) || mirrored;
    bool skewed = false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            skewed = skewed || (row != column && std::fabs(scale.Get(row, column)) > 0.01f);
    IPhysics* physics = GetIPhysics();
    if ((nonUniform && (mirrored || skewed)) || mesh->GetCollisionData().collisionDataStale)
    {
        // The shared kit mesh cannot carry this scale (or is out of date):
        // cook one with the scale baked in.
        if (physics == nullptr)
            return false;
        Matrix4x4f baked;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                baked.Get(row, column) = scale.Get(row, column);
        const float determinant = baked.GetDeterminant();
        // An odd number of mirrored axes makes the determinant negative and sets the flag: (-1, 1,
        // 1) gives -1, while (-1, -1, 1) gives +1 and does not.
        const int transformType = kCookNonUniformScale | (determinant < 0.0f ? kCookOddNegativeScale : 0);
        out.mesh = physics->CreateSharedMesh(*mesh, m_Convex, baked, transformType);
        // The vertices already carry the scale; passing it again would apply it twice.
        out.scale = physicskit::Vec3{1, 1, 1};
        out.shared = false;
        return out.mesh != nullptr;
    }
    out.mesh = m_Convex ? mesh->GetSharedConvexMesh() : mesh->GetSharedTriangleMesh();
    out.scale = ToKit(diagonal);
    out.shared = true;
    return out.mesh != nullptr;
}

// m_Convex has to match the kind of mesh GetKitMesh returned, as it decides which cast is made.
physicskit::Geometry MeshCollider::GeometryOf(const KitMesh& kitMesh) const
{
    // The physics module's kit meshes are kit mesh objects of either kind.
    auto* object = static_cast<physicskit::MeshObject*>(kitMesh.mesh);
    return m_Convex ? physicskit::Geometry::Convex(physicskit::AsConvexMesh(object), kitMesh.scale)
                    : physicskit::Geometry::Triangles(physicskit::AsTriangleMesh(object), kitMesh.scale);
}

void MeshCollider::ReleaseOwnKitMesh()
{
    IPhysics* physics = GetIPhysics();
    if (m_OwnKitMesh != nullptr && physics != nullptr)
    {
        if (m_Convex)
            physics->ReleaseConvexMesh(m_OwnKitMesh);
        else
            physics->ReleaseTriangleMesh(m_OwnKitMesh);
    }
    m_OwnKitMesh = nullptr;
}

void MeshCollider::UnlinkFromMesh()
{
    // The Mesh is looked up by ID, not kept as a pointer, so one that is already gone is simply
    // not found.
    if (m_LinkedMeshID != 0)
        if (auto* mesh = dynamic_cast<Mesh*>(InstanceIDToObject(m_LinkedMeshID)))
            mesh->RemoveObjectUser(this);
    m_LinkedMeshID = 0;
    if (PhysicsWorld* world = GetPhysicsWorld())
    {
        auto& queued = world->deferredErrors;
        queued.erase(std::remove(queued.begin(), queued.end(), this), queued.end());
    }
}

void MeshCollider::CleanupShape()
{
    UnlinkFromMesh();
    Collider::CleanupShape();
    // Shapes hold their own reference: the kit mesh goes with the last of them.
    ReleaseOwnKitMesh();
    m_SharedKitMesh = true;
    // Cleared with the shape; CreateShape raises it again if it gets no kit mesh.
    m_MeshChanged = false;
}

void MeshCollider::CreateShape(const Rigidbody* ignore)
{
    CleanupShape();
    if (GetGameObjectPtr() == nullptr)
        return;
    m_LastMeshID = m_Mesh.GetInstanceID();
    KitMesh kitMesh;
    if (!GetKitMesh(kitMesh))
    {
        // Lets SetSharedMesh try again even when it is given the same mesh ID.
        m_MeshChanged = true;
        return;
    }
    m_MeshChanged = false;
    // The link and the cooked mesh are recorded before the refusals below, so a collider that ends
    // up without a shape still hears of mesh changes and has its kit mesh released by the next
    // CleanupShape.
    if (auto* mesh = dynamic_cast<Mesh*>(InstanceIDToObject(m_LastMeshID)))
    {
        mesh->AddObjectUser(this);
        m_LinkedMeshID = m_LastMeshID;
    }
    m_SharedKitMesh = kitMesh.shared;
    if (!kitMesh.shared)
        m_OwnKitMesh = kitMesh.mesh;
    // A concave mesh is refused on a non-kinematic body or as a trigger. The error is queued
    // rather than logged here, and the collider stays without a shape.
    if (!m_Convex)
    {
        Rigidbody* body = FindAttachedRigidbody(GetGameObject(), ignore);
        if (body != nullptr && !body->GetIsKinematic())
        {
            QueueError("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Kovex 5.\n"
                       "If you want to use a non-convex mesh either make the Rigidbody kinematic or remove the "
                       "Rigidbody component.");
            return;
        }
        if (m_IsTrigger)
        {
            QueueError("Non-convex MeshCollider cannot be used as a trigger in Kovex 5.\nIf you want to use this "
                       "mesh as a trigger you have to make the MeshCollider convex.");
            return;
        }
    }
    Create(GeometryOf(kitMesh), ignore);
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    KitMesh kitMesh;
    // On failure, such as a zero axis, the shape keeps its previous geometry.
    if (!GetKitMesh(kitMesh))
    {
        WarningStringObject("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                            this);
        return;
    }
    m_Shape->SetGeometry(GeometryOf(kitMesh));
    // Released after SetGeometry, once the shape no longer uses the old mesh, and before the new
    // one takes its place in m_OwnKitMesh.
    ReleaseOwnKitMesh();
    m_SharedKitMesh = kitMesh.shared;
    if (!kitMesh.shared)
        m_OwnKitMesh = kitMesh.mesh;
}

void MeshCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // The fields already hold the loaded values, so the old convexity is read from the live
        // shape's geometry type. SetSharedMesh likewise compares with m_LastMeshID, not with
        // m_Mesh.
        const bool convexShape = m_Shape->GetGeometry().type == physicskit::GeometryType::kConvexMesh;
        if (convexShape != m_Convex)
            SetConvex(m_Convex);
        SetSharedMesh(m_Mesh.GetInstanceID());
    }
    Collider::AwakeAfterLoad(mode);
}

void MeshCollider::OnTransformChanged(uint32_t mask)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (m_Shape == nullptr)
    {
        // A collider that had no usable mesh, for example because an axis was zero, gets another
        // try at each Transform change.
        if (world != nullptr && !world->writingPoses && IsActiveAndEnabled())
            CreateShape(nullptr);
        return;
    }
    // A turn (its own or a parent's) under a non-uniform scale skews the
    // mesh differently: it is made again as for a change of scale. Rounding of the turn alone is no change.
    if (world != nullptr && !world->writingPoses && (mask & (kRotationChanged | kParentChanged)) &&
        !(mask & kScaleChanged))
        if (Transform* transform = ColliderTransform(*this))
        {
            const Matrix3x3f scale = transform->GetWorldScale();
            // The tolerance grows with the element: 0.0002 around a value of 1, about 0.01 around
            // 100.
            for (int i = 0; i < 9; ++i)
                if (std::fabs(scale[i] - m_MadeForScale[i]) > 1e-4f * (1.0f + std::fabs(m_MadeForScale[i])))
                {
                    // Adding the bit makes the base class call ScaleChanged, which fetches a kit
                    // mesh for the new skew.
                    mask |= kScaleChanged;
                    break;
                }
        }
    Collider::OnTransformChanged(mask);
}

// A refused request leaves the trigger flag as it was. Turning the trigger off is accepted for a
// concave mesh too.
void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringObject("Triggers on concave MeshColliders are not supported", this);
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    // Refused before m_Convex is touched, so a trigger keeps its convex mesh.
    if (!convex && m_IsTrigger)
    {
        ErrorStringObject("Triggers on concave MeshColliders are not supported", this);
        return;
    }
    m_Convex = convex;
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        CreateShape(nullptr);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    // The same mesh is skipped unless it was marked as changed, which saves making the kit mesh
    // again.
    if (meshInstanceID == m_LastMeshID && !m_MeshChanged)
        return;
    m_Mesh.SetInstanceID(meshInstanceID);
    if (IsActiveAndEnabled())
        CreateShape(nullptr);
}

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Convex);
    // Pads after the bool, so that the mesh reference starts on an aligned offset.
    transfer.Align();
    TRANSFER(m_Mesh);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
