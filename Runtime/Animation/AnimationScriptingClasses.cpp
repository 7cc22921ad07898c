/*
 * Keeps one heap-allocated table of managed class pointers, filled on the first call to
 * GetAnimationScriptingClasses and handed out by reference. That first call also registers the
 * fill and release functions as callbacks, so the table can be dropped and rebuilt later. A refill
 * frees the old table, so a reference must not be held across one.
 */
#include "Runtime/Animation/AnimationScriptingClasses.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
AnimationScriptingClasses* s_Classes = nullptr;

void ReleaseAnimationScriptingClasses()
{
    KOVEX_DELETE(s_Classes, MemLabel::ScriptManager);
    s_Classes = nullptr;
}

// Missing classes the module can do without are looked up quietly.
void FillAnimationScriptingClasses()
{
    // A refill can come while a table is still in place; dropping it first keeps the old one from
    // leaking.
    ReleaseAnimationScriptingClasses();
    s_Classes = KOVEX_NEW_ALIGNED(AnimationScriptingClasses, MemLabel::ScriptManager, 16)();
    const char* const kAssembly = "KovexEngine.dll";
    const char* const kNamespace = "KovexEngine";
    AnimationScriptingClasses& c = *s_Classes;
    c.animationEvent = GetScriptingClassChecked(kAssembly, kNamespace, "AnimationEvent");
    c.animationState = GetScriptingClass(kAssembly, kNamespace, "AnimationState");
    c.animator = GetScriptingClass(kAssembly, kNamespace, "Animator");
    c.animatorClipInfo = GetScriptingClass(kAssembly, kNamespace, "AnimatorClipInfo");
    c.animatorStateInfo = GetScriptingClassChecked(kAssembly, kNamespace, "AnimatorStateInfo");
    c.animatorTransitionInfo = GetScriptingClassChecked(kAssembly, kNamespace, "AnimatorTransitionInfo");
    c.animatorControllerPlayable =
        GetScriptingClass(kAssembly, "KovexEngine.Experimental.Director", "AnimatorControllerPlayable");
    c.playable = GetScriptingClass(kAssembly, "KovexEngine.Experimental.Director", "Playable");
    c.humanBone = GetScriptingClassChecked(kAssembly, kNamespace, "HumanBone");
    c.skeletonBone = GetScriptingClassChecked(kAssembly, kNamespace, "SkeletonBone");
}
} // namespace

AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    if (s_Classes == nullptr)
    {
        // The static initialises once, so the callbacks are registered a single time even though
        // this branch runs again after a release has left the pointer null.
        static const bool registered =
            (RegisterCommonScriptingClassesCallbacks(&FillAnimationScriptingClasses, &ReleaseAnimationScriptingClasses),
             true);
        (void)registered;
        FillAnimationScriptingClasses();
    }
    return *s_Classes;
}
