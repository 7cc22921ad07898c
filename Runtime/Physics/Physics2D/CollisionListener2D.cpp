/*
 * Turns Box2D's contact callbacks into enter, stay and exit messages, one report for each pair of
 * colliders however many contacts they share. During the step, BeginContact, PreSolve and
 * EndContact update the reports in a map keyed by the ordered pair. MarkPairsOfCollider changes
 * their state when a collider is rebuilt or removed. DispatchReports then moves each report's
 * state on, copies what is to be sent into a pending list and calls the handlers from that list,
 * so that they are free to change the map.
 */
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

#include "Runtime/Physics/Physics2D/Box2DTuning.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Physics2D/Box2DTuning.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

// The lower instance ID goes first, so both orders give one key: IDs 12 and 7 become (7, 12). A
// pair with a null is left in the order given.
ColliderPair2D MakeColliderPair2D(Collider2D* a, Collider2D* b)
{
    if (a != nullptr && b != nullptr && b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    return ColliderPair2D{a, b};
}

// The result depends on the order of the two IDs, so they must come in the key's order. The
// arithmetic is unsigned and wraps on overflow.
uint32_t HashColliderPair2D(int32_t lowerInstanceID, int32_t higherInstanceID)
{
    const uint32_t ia = static_cast<uint32_t>(lowerInstanceID);
    const uint32_t ib = static_cast<uint32_t>(higherInstanceID);
    uint32_t h = (ia + 0x7ED55D16u) + (ia << 12);
    h = h ^ ib ^ 0xC761C23Cu ^ (h >> 19);
    h = (h + 0x165667B1u) + (h << 5);
    h = (h + 0xD3A2646Cu) ^ (h << 9);
    return h;
}

size_t ColliderPairHash2D::operator()(const ColliderPair2D& pair) const
{
    // The two reserved keys hold no live collider.
    const auto id = [](const Collider2D* collider)
    {
        // The reserved values are not objects, and asking them for an instance ID would read
        // invalid memory; their own bits are hashed instead.
        const uintptr_t raw = reinterpret_cast<uintptr_t>(collider);
        return raw == 0 || raw == ~uintptr_t(0) ? static_cast<int32_t>(raw) : collider->GetInstanceID();
    };
    return HashColliderPair2D(id(pair.first), id(pair.second));
}

// dense_hash_map needs a key that is never inserted to mark free slots. BeginContact turns away
// null colliders, so this one does not occur.
ColliderPair2D EmptyColliderPairKey2D()
{
    return ColliderPair2D{nullptr, nullptr};
}

// Marks erased slots and must differ from the empty key; no collider can have an address with all
// bits set.
ColliderPair2D DeletedColliderPairKey2D()
{
    Collider2D* const reserved = reinterpret_cast<Collider2D*>(~uintptr_t(0));
    return ColliderPair2D{reserved, reserved};
}

namespace
{
b2Body* ColliderBodyOrGround2D(Rigidbody2D* rigidbody)
{
    return rigidbody != nullptr && rigidbody->m_Body != nullptr ? rigidbody->m_Body : GetGroundBody2D();
}

bool IsLiveCollider2D(const Collider2D* collider)
{
    return collider != nullptr && collider->GetEnabled() && collider->GetGameObjectPtr() != nullptr &&
           collider->GetGameObjectPtr()->IsActive();
}

// A rigidbody without a body counts as awake.
bool IsAwakeRigidbody2D(const Rigidbody2D* rigidbody)
{
    return rigidbody != nullptr && (rigidbody->m_Body == nullptr || rigidbody->m_Body->IsAwake());
}
}

CollisionListener2D::CollisionListener2D() : m_Pairs(32)
{
    // Both keys must be set before use: the empty key before the first insertion, the deleted key
    // before the first erase.
    m_Pairs.set_empty_key(EmptyColliderPairKey2D());
    m_Pairs.set_deleted_key(DeletedColliderPairKey2D());
}

void CollisionListener2D::DisableContactUntilEnd(b2Contact* contact)
{
    // Box2D enables a contact again at each update, so clearing the flag once is not enough. The
    // list lets PreSolve repeat it until EndContact removes the entry.
    if (!IsDisabledUntilEnd(contact))
        m_DisabledContacts.push_back(contact);
    contact->SetEnabled(false);
}

bool CollisionListener2D::IsDisabledUntilEnd(b2Contact* contact) const
{
    return std::find(m_DisabledContacts.begin(), m_DisabledContacts.end(), contact) != m_DisabledContacts.end();
}

// The colliders may be given in either order. The pointer leads into the map, so a later insertion
// can invalidate it.
const Collision2DReport* CollisionListener2D::FindPair(Collider2D* a, Collider2D* b) const
{
    const auto found = m_Pairs.find(MakeColliderPair2D(a, b));
    return found != m_Pairs.end() ? &found->second : nullptr;
}

Collision2DReport* CollisionListener2D::FindContactPair(b2Contact* contact)
{
    Collider2D* colliderA = FixtureCollider2D(contact->GetFixtureA());
    Collider2D* colliderB = FixtureCollider2D(contact->GetFixtureB());
    if (colliderA == nullptr || colliderB == nullptr)
        return nullptr;
    const auto found = m_Pairs.find(MakeColliderPair2D(colliderA, colliderB));
    return found != m_Pairs.end() ? &found->second : nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* colliderA = FixtureCollider2D(fixtureA);
    Collider2D* colliderB = FixtureCollider2D(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    const ColliderPair2D key = MakeColliderPair2D(colliderA, colliderB);
    auto found = m_Pairs.find(key);
    bool changed = false;
    if (found == m_Pairs.end())
        found = m_Pairs.insert(std::make_pair(key, Collision2DReport())).first;
    else
    {
        Collision2DReport& existing = found->second;
        existing.enabled = contact->IsEnabled();
        if (existing.state == kPairEntered || existing.state == kPairStaying)
        {
            // The pair is already touching and only gains a contact. Two fixtures of one collider
            // resting on the same ground count 2, and scripts still hear a single enter.
            ++existing.touchCount;
            return;
        }
        // The pair was touching before one of its colliders was rebuilt, so this contact continues
        // it.
        changed = existing.state == kPairChanged;
    }
    Collision2DReport& report = found->second;
    report.colliderA = colliderA;
    report.colliderB = colliderB;
    report.rigidbodyA = colliderA->GetRigidbody(false);
    report.rigidbodyB = colliderB->GetRigidbody(false);
    report.touchCount = 1;
    // Filled in by PreSolve. Box2D does not call that for sensors, so trigger reports keep no
    // points and zero velocity.
    report.pointCount = 0;
    report.relativeVelocity[0] = report.relativeVelocity[1] = 0.0f;
    report.enabled = contact->IsEnabled();
    report.reversed = false;
    report.isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    // A rebuilt collider goes on with stay messages and gets no second enter. Its dispatched flag
    // is kept, so that EndContact still knows whether the enter was sent.
    report.state = changed ? kPairStaying : kPairEntered;
    if (!changed)
        report.dispatched = false;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // Slower approaches than the 2D settings' velocity threshold do not bounce.
    contact->SetRestitutionThreshold(GetBox2DTuning().velocityThreshold);
    // The update just before this call has enabled the contact again.
    if (IsDisabledUntilEnd(contact))
        contact->SetEnabled(false);
    Collision2DReport* found = FindContactPair(contact);
    if (found == nullptr)
        return;
    Collision2DReport& report = *found;
    Collider2D* colliderA = FixtureCollider2D(contact->GetFixtureA());
    report.enabled = contact->IsEnabled();
    if (report.state != kPairEntered && report.state != kPairStaying && report.state != kPairChanged)
        return;
    // The report keeps its own A and B; Box2D's fixture order may differ.
    const bool swapped = report.colliderA != colliderA;
    // Box2D's normal runs from its fixture A to its fixture B; the sign below turns it to run from
    // the report's A to the report's B. With several contacts in a pair, the last one processed
    // leaves its points here.
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const b2Manifold* manifold = contact->GetManifold();
    report.pointCount = manifold->pointCount;
    const float sign = swapped ? -1.0f : 1.0f;
    report.normal[0] = world.normal.x * sign;
    report.normal[1] = world.normal.y * sign;
    for (int i = 0; i < manifold->pointCount && i < 2; ++i)
    {
        report.points[i][0] = world.points[i].x;
        report.points[i][1] = world.points[i].y;
        report.separations[i] = world.separations[i];
    }
    if (manifold->pointCount > 0)
    {
        const b2Vec2 point = world.points[0];
        const auto velocityAt = [&point](b2Body* body)
        {
            if (body == nullptr)
                return b2Vec2(0.0f, 0.0f);
            // Velocity of the body at the contact point: the linear part plus spin about the
            // centre of mass. A spin of 2 at offset (1, 0) adds (0, 2).
            return body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), point - body->GetWorldCenter());
        };
        // B's velocity as seen from A, taken before the solver changes it: B falling at 5 onto a
        // resting A gives (0, -5).
        const b2Vec2 relative = velocityAt(ColliderBodyOrGround2D(report.rigidbodyB)) -
                                velocityAt(ColliderBodyOrGround2D(report.rigidbodyA));
        report.relativeVelocity[0] = relative.x;
        report.relativeVelocity[1] = relative.y;
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    // Box2D reuses the memory of destroyed contacts, so a leftover entry could disable an
    // unrelated new contact at the same address.
    m_DisabledContacts.erase(std::remove(m_DisabledContacts.begin(), m_DisabledContacts.end(), contact),
                             m_DisabledContacts.end());
    contact->SetEnabled(true);
    Collision2DReport* found = FindContactPair(contact);
    if (found == nullptr)
        return;
    Collision2DReport& report = *found;
    // Other contacts still hold the pair together; only the last one to end changes its state.
    if (--report.touchCount > 0)
        return;
    if (IsLiveCollider2D(report.colliderA) && IsLiveCollider2D(report.colliderB))
    {
        // Changed and deleted were set on purpose before the fixtures went and must survive the
        // contacts ending. Otherwise the pair is exited if its enter was already dispatched, or
        // entered and exited if it came and went between two dispatches.
        if (report.state != kPairDeleted && report.state != kPairChanged)
            report.state = report.dispatched ? kPairExited : kPairEnteredAndExited;
    }
    else
        report.state = kPairDeleted;
}

void CollisionListener2D::MarkPairsOfCollider(const Collider2D* collider, int32_t newState)
{
    // A pair already marked deleted stays so, even if the new state is changed.
    for (auto& entry : m_Pairs)
        if (entry.second.state != kPairDeleted && (entry.first.first == collider || entry.first.second == collider))
            entry.second.state = newState;
    // Pending copies are marked deleted for either new state; this is how a handler's change to a
    // collider reaches the loop in DispatchReports.
    for (Collision2DReport& pending : m_Pending)
        if (pending.colliderA == collider || pending.colliderB == collider)
            pending.state = kPairDeleted;
}

namespace
{
struct Messages2D
{
    const MessageIdentifier* enter;
    const MessageIdentifier* exit;
    const MessageIdentifier* stay;
};

// Whether a handler destroyed or rebuilt a collider of the report.
bool ReportStopped2D(const Collision2DReport& report)
{
    return report.state == kPairDeleted || report.state == kPairChanged;
}

void SendToGameObject2D(Kovex::GameObject* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (receiver != nullptr)
        receiver->SendMessage(message, data);
}

Kovex::GameObject* GameObjectOf2D(const Kovex::Component* component)
{
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
}

void CollisionListener2D::DispatchReports()
{
    // At most one report per pair, plus the enters of entered-and-exited pairs.
    m_Pending.reserve(m_Pairs.size() * 2);
    for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
    {
        Collision2DReport& report = it->second;
        // The checks from here on run in order and feed each other. A pair that entered and exited
        // queues its enter, becomes changed, then exited, queues the exit, becomes deleted and is
        // erased, all in one pass.
        if (report.state == kPairEnteredAndExited)
        {
            Collision2DReport enter = report;
            enter.state = kPairEntered;
            m_Pending.push_back(enter);
            report.state = kPairChanged;
        }
        // Still changed at this point means that no contact came back after the rebuild, so the
        // touch is over.
        if (report.state == kPairChanged)
            report.state = kPairExited;
        if (report.state == kPairExited)
        {
            m_Pending.push_back(report);
            report.state = kPairDeleted;
        }
        if (report.state == kPairDeleted)
        {
            m_Pairs.erase(it); // dense_hash_map keeps iterators valid across erase
            continue;
        }
        if (report.state == kPairEntered || report.state == kPairStaying)
        {
            report.dispatched = true;
            const bool awake = IsAwakeRigidbody2D(report.rigidbodyA) || IsAwakeRigidbody2D(report.rigidbodyB);
            // The enter is queued even when both bodies sleep; a stay needs at least one awake
            // rigidbody, so resting pairs fall silent. The copy is made before the state becomes
            // staying, so the first message is an enter and the next a stay.
            if (report.state == kPairEntered || awake)
                m_Pending.push_back(report);
            report.state = kPairStaying;
        }
    }

    static const Messages2D kTriggerMessages{&kOnTriggerEnter2D, &kOnTriggerExit2D, &kOnTriggerStay2D};
    static const Messages2D kCollisionMessages{&kOnCollisionEnter2D, &kOnCollisionExit2D, &kOnCollisionStay2D};
    const bool changeStops = Physics2DChangeStopsCallbacks();
    // Handlers may write into the list (MarkPairsOfCollider): walk by index.
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        const Messages2D& messages = m_Pending[i].isTrigger ? kTriggerMessages : kCollisionMessages;
        const int32_t state = m_Pending[i].state;
        const MessageIdentifier& message = state == kPairEntered  ? *messages.enter
                                           : state == kPairExited ? *messages.exit
                                                                  : *messages.stay;
        // A's side takes the first two places and B's the last two. A collider on a child of its
        // rigidbody gives two different receivers, and both hear the message.
        Kovex::GameObject* receivers[4] = {
            GameObjectOf2D(m_Pending[i].rigidbodyA), GameObjectOf2D(m_Pending[i].colliderA),
            GameObjectOf2D(m_Pending[i].rigidbodyB), GameObjectOf2D(m_Pending[i].colliderB)};
        for (int side = 0; side < 4; ++side)
        {
            // A collider on its rigidbody's GameObject hears the message once.
            if ((side == 1 && receivers[1] == receivers[0]) || (side == 3 && receivers[3] == receivers[2]))
                continue;
            Collision2DReport& report = m_Pending[i];
            MessageData data;
            // Trigger handlers receive the other side's collider: places 0 and 1 belong to A and
            // get B.
            if (report.isTrigger)
                data.SetData(side < 2 ? report.colliderB : report.colliderA, Collider2D::kClassID);
            else
            {
                // The receivers share one report, so the flag is set anew before each send to tell
                // which side is listening.
                report.reversed = side < 2;
                data.type = kMessageDataCollision2D;
                // The handler gets the address of the pending report itself, which is valid only
                // until the list is released at the end of this method.
                data.data = reinterpret_cast<intptr_t>(&report);
            }
            SendToGameObject2D(receivers[side], message, data);
            // The state is read again after each message, since the handler may have changed a
            // collider; the remaining receivers of this report are then skipped if the setting
            // asks for it.
            if (changeStops && ReportStopped2D(m_Pending[i]))
                break;
        }
    }
    std::vector<Collision2DReport>().swap(m_Pending);
}
