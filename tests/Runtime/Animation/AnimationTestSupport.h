// Shared by the animation tests: a component that hears motion messages,
// and the clip fixtures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/support/Animation/ClipTestData.h"

constexpr int kClassTestMotionUser = 262;

// Records "<tag>:<message>" into MotionMessageLog().
class TestMotionUser : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestMotionUser;
    explicit TestMotionUser(MemLabel label) : Kovex::Component(label), users(this) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestMotionUser"; }
    void CleanupBeforeDestroy() override { users.Clear(); }

    UserList users;
    const char* tag = "";
};

std::vector<std::string>& MotionMessageLog();

struct ClipDeleter
{
    void operator()(AnimationClip* clip) const { DeleteClip(clip); }
};
typedef std::unique_ptr<AnimationClip, ClipDeleter> ClipPtr;
inline ClipPtr MakeClip() { return ClipPtr(NewClip()); }
