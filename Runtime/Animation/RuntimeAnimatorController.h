// The controller asset an Animator plays: layered state machines compiled
// into the evaluation core's ControllerConstant, the clips they play and the
// clip bindings handed to the state machines. The class is abstract: the
// operations below are what the Animator and its controller playable use.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Kinetra/StateMachine/BehaviourSender.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"

struct ClipBindingSet;
namespace kinetra
{
struct ControllerConstant;
}

class RuntimeAnimatorController : public NamedObject
{
public:
    static constexpr int kClassID = kClassRuntimeAnimatorController;
    explicit RuntimeAnimatorController(MemLabel label) : NamedObject(label), m_UserList(this) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "RuntimeAnimatorController"; }
    void CleanupBeforeDestroy() override
    {
        m_UserList.Clear();
        NamedObject::CleanupBeforeDestroy();
    }

    // Null when the controller has nothing compiled.
    virtual const kinetra::ControllerConstant* GetControllerConstant() const = 0;
    // The bindings of the controller's clips for an Animator, with, per
    // parameter, the animated value that drives it; null for none.
    virtual const ClipBindingSet* GetAnimationSetBindings() const = 0;
    virtual const dynamic_array<int32_t>& GetAnimationClipIDs() const = 0;
    virtual const dynamic_array<int32_t>& GetBehaviourIDs() const { return m_NoBehaviours; }
    // Which of those behaviours each state and sub-machine of a layer has:
    // ranges of positions in GetBehaviourIDs.
    virtual kinetra::BehaviourDescription GetStateBehaviours() const { return {}; }

    UserList& GetUserList() { return m_UserList; }

private:
    UserList m_UserList;
    dynamic_array<int32_t> m_NoBehaviours{MemLabel::DynamicArray};
};
