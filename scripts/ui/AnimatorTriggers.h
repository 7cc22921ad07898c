// What a selectable's animation transition drives: the Animator on the
// selectable's object. In a scene that is the engine's Animator on the
// object the mirror stands for, reached through the engine API's Animator
// class; a scene built without the engine (the UI's own tests) carries a
// component that implements these calls instead.
#pragma once

#include <memory>
#include <string>

#include "scripts/engine/Animation.h"

namespace KovexEngine::UI
{
class UIGameObject;

class AnimatorTriggers
{
public:
    virtual ~AnimatorTriggers() = default;
    // Active and enabled, with a controller whose triggers it sets.
    virtual bool AcceptsTriggers() const = 0;
    virtual void ResetTrigger(const std::string& name) = 0;
    virtual void SetTrigger(const std::string& name) = 0;
};

// The engine's Animator on the mirror's engine object; null for a mirror
// of no engine object, or an object without an Animator.
Animator* EngineAnimatorOf(const UIGameObject& mirror);
// That Animator as trigger target; null where there is none.
std::unique_ptr<AnimatorTriggers> EngineAnimatorTriggers(const UIGameObject& mirror);
}
