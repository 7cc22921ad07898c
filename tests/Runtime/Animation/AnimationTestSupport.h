// Shared by the animation tests: a component that hears motion messages,
// and the clip fixtures.
#pragma once

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "tests/support/Animation/ClipTestData.h"

// A path or field name hashed the way zlib does it.
inline uint32_t Zlib(const char* text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

constexpr int kClassTestMotionUser = 262;
constexpr int kClassTestAnimatedComponent = 263;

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
inline ClipPtr MakeClip()
{
    return ClipPtr(NewClip());
}

// A component with fields of the kinds animation binds (and some it does
// not); records "<name>:<awake mode>" when told it was animated.
struct TestColorFields
{
    float r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(r);
        TRANSFER(g);
        TRANSFER(b);
        TRANSFER(a);
    }
};

class TestAnimatedComponent : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestAnimatedComponent;
    explicit TestAnimatedComponent(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestAnimatedComponent"; }
    void AwakeAfterLoad(int mode) override;

    float m_Intensity = 0;
    bool m_Visible = false;
    uint8_t m_Flag = 0;
    uint8_t m_Count = 0;
    int32_t m_Number = 0;
    TestColorFields m_Color;
    TestColorFields m_Hidden;
    dynamic_array<float> m_Weights{MemLabel::DynamicArray};

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

std::vector<std::string>& AnimatedNotifications();

// A GameObject with a Transform (or RectTransform) under parent, and the
// test component when asked.
Transform* MakeTransform(const char* name, Transform* parent, bool withComponent = false, bool rect = false);
TestAnimatedComponent* ComponentOf(Transform* transform);
void DestroyHierarchy(Transform* root);
