/*
 * Puts bodies to sleep in whole groups after a world step. Update times how long each non-static
 * body has stayed slow, joins the awake ones through contacts and joints, then sleeps the groups
 * whose shortest still time has reached the limit. The step counter ties this together: a record
 * counts only if the current step stamped it, which keeps static and destroyed bodies out of the
 * groups.
 */
#include "Runtime/Physics/Physics2D/Sleep2D.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics/Physics2D/Box2DTuning.h"

namespace
{
size_t FindGroup2D(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i)
    {
        // Points the entry at its grandparent, which shortens later lookups. In the chain 0, 1, 2,
        // 3 with root 3, a search from 0 links 0 to 2 and then ends at 3.
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}
} // namespace

// Null for a body that is static, asleep, disabled or not seen this step. The lookup never adds a
// record.
Sleep2D::Record* Sleep2D::Awake(b2Body* body)
{
    const auto found = m_Bodies.find(body);
    return found != m_Bodies.end() && found->second.step == m_Step && found->second.awake ? &found->second : nullptr;
}

void Sleep2D::RestartSleepTime(const b2Body* body)
{
    const auto found = m_Bodies.find(const_cast<b2Body*>(body));
    if (found != m_Bodies.end())
        found->second.stillFor = 0.0f;
}

void Sleep2D::Update(b2World& world, float deltaTime, const Box2DTuning& tuning)
{
    ++m_Step;
    m_Awake.clear();
    m_AwakeRecords.clear();
    // Squared once here, to compare with squared speeds without a square root.
    const float linear = tuning.linearSleepTolerance * tuning.linearSleepTolerance;
    const float angular = tuning.angularSleepTolerance * tuning.angularSleepTolerance;
    size_t moving = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_staticBody)
            continue;
        // Sleeping bodies count too, as they keep records. With 10 non-static bodies the map may
        // hold 84 records before the sweep below runs.
        ++moving;
        Record& record = m_Bodies[body];
        // A step missed, for instance while the body was static, also restarts the time.
        if (record.owner != body->GetUserData().pointer || record.step + 1 != m_Step)
            record.stillFor = 0.0f;
        record.owner = body->GetUserData().pointer;
        record.step = m_Step;
        record.awake = body->IsAwake() && body->IsEnabled();
        if (!record.awake)
        {
            record.stillFor = 0.0f;
            continue;
        }
        const float spin = body->GetAngularVelocity();
        if (!body->IsSleepingAllowed() || spin * spin > angular ||
            b2Dot(body->GetLinearVelocity(), body->GetLinearVelocity()) > linear)
            record.stillFor = 0.0f;
        else
            record.stillFor += deltaTime;
        record.group = m_Awake.size();
        m_Awake.push_back(body);
    }
    // Bodies destroyed since: forgotten once they outnumber the living.
    if (m_Bodies.size() > 2 * moving + 64)
        for (auto it = m_Bodies.begin(); it != m_Bodies.end();)
            it = it->second.step == m_Step ? std::next(it) : m_Bodies.erase(it);
    for (b2Body* body : m_Awake)
        m_AwakeRecords.push_back(&m_Bodies.find(body)->second);

    // Groups as Box2D's islands make them: through touching, enabled
    // contacts between solid fixtures and through joints, never across a
    // static body.
    m_Parent.resize(m_Awake.size());
    std::iota(m_Parent.begin(), m_Parent.end(), size_t(0));
    const auto join = [&](b2Body* a, b2Body* b)
    {
        const Record* ra = Awake(a);
        const Record* rb = Awake(b);
        // A sleeping body joins nothing either, since its record is not awake.
        if (ra != nullptr && rb != nullptr)
            m_Parent[FindGroup2D(m_Parent, ra->group)] = FindGroup2D(m_Parent, rb->group);
    };
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
        if (contact->IsTouching() && contact->IsEnabled() && !contact->GetFixtureA()->IsSensor() &&
            !contact->GetFixtureB()->IsSensor())
            join(contact->GetFixtureA()->GetBody(), contact->GetFixtureB()->GetBody());
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext())
        join(joint->GetBodyA(), joint->GetBodyB());

    m_GroupStill.assign(m_Awake.size(), 1e30f);
    for (size_t i = 0; i < m_Awake.size(); ++i)
    {
        float& still = m_GroupStill[FindGroup2D(m_Parent, i)];
        // The least still member decides: with times of 0.8, 0.6 and 0.1 and a limit of 0.5, the
        // group stays awake.
        still = std::min(still, m_AwakeRecords[i]->stillFor);
    }
    for (size_t i = 0; i < m_Awake.size(); ++i)
        if (m_GroupStill[FindGroup2D(m_Parent, i)] >= tuning.timeToSleep)
        {
            // Box2D also zeroes the body's velocities and forces here.
            m_Awake[i]->SetAwake(false);
            m_AwakeRecords[i]->stillFor = 0.0f;
            m_AwakeRecords[i]->awake = false;
        }
}
