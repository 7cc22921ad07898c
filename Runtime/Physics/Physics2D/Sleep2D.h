// The 2D world's sleeping, done by the engine: the system's Box2D fixes its
// time to sleep and sleep tolerances when it is built, so the world runs
// with its own sleeping off and this puts bodies to sleep after each step
// by the 2D settings' values, the way Box2D does: a group of bodies held
// together by touching contacts or joints sleeps once every one of them has
// stayed under both tolerances for the time to sleep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class b2Body;
class b2World;
struct Box2DTuning;

class Sleep2D
{
public:
    // After a step of deltaTime seconds.
    void Update(b2World& world, float deltaTime, const Box2DTuning& tuning);
    // The body was woken: its time to sleep starts again, as Box2D's wake
    // restarts it.
    void RestartSleepTime(const b2Body* body);

private:
    struct Record
    {
        uintptr_t owner = 0; // the body's user data: a new body at an old address starts afresh
        float stillFor = 0.0f;
        uint32_t step = 0; // the last step that saw the body
        size_t group = 0;  // its entry in this step's groups while awake
        bool awake = false;
    };
    Record* Awake(b2Body* body);

    std::unordered_map<b2Body*, Record> m_Bodies;
    uint32_t m_Step = 0;
    // This step's awake bodies and the groups they form (union-find).
    std::vector<b2Body*> m_Awake;
    std::vector<Record*> m_AwakeRecords; // into the map, taken once this step no longer adds or drops
    std::vector<size_t> m_Parent;
    std::vector<float> m_GroupStill;
};
