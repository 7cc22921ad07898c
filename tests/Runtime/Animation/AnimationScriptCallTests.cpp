#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

TEST(AnimationScriptCalls, ParameterNamesHashThroughTheBridgeLikeZlib)
{
    ASSERT_TRUE(AnimationInternalCallsEntered());
    RegisterAllInternalCalls();
    using HashCall = int (*)(ScriptingStringPtr);
    auto hash = reinterpret_cast<HashCall>(zarvik_resolve_icall("KovexEngine.Animator::StringToHash"));
    ASSERT_NE(hash, nullptr);
    EXPECT_NE(zarvik_resolve_icall("KovexEngine.AnimationClip::get_length"), nullptr);
    const bool started = !zarvik_is_initialized();
    if (started)
        zarvik_init("Animation Test Domain");
    for (const char* name : {"", "Speed", "Base Layer.Run", "Gr\xC3\xB6\xC3\x9F" "e"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(hash(zarvik_string_new(name)), int(Zlib(name)));
    }
    if (started)
        zarvik_shutdown();
}

TEST(AnimationScriptCalls, LegacyAnimationCallsAreRegistered)
{
    RegisterAllInternalCalls();
    for (const char* name :
         {"KovexEngine.Animation::INTERNAL_CALL_Sample", "KovexEngine.Animation::get_isPlaying",
          "KovexEngine.Animation::IsPlaying", "KovexEngine.Animation::Play", "KovexEngine.Animation::CrossFade",
          "KovexEngine.Animation::PlayDefaultAnimation", "KovexEngine.Animation::GetStateCount"})
        EXPECT_NE(zarvik_resolve_icall(name), nullptr) << name;
}
