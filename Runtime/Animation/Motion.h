// The base of the animation assets a state machine or blend tree plays.
// Users (animators, controllers) link to a motion through its user list and
// hear "OnDidModifyMotion" and "OnDidDeleteMotion" from it.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/UserList.h"

class AnimationClip;

class Motion : public NamedObject
{
public:
    static constexpr int kClassID = kClassMotion;
    explicit Motion(MemLabel label) : NamedObject(label), m_UserList(this) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Motion"; }
    void CleanupBeforeDestroy() override;

    virtual float GetDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    // s (1 + (w / 2)^2) of the average speed s and angular speed w.
    virtual float GetTurnAdjustedSpeed() const;
    virtual bool AnimatesHumanoid() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsLegacy() const = 0;
    virtual void AddUser(UserList& user);
    virtual dynamic_array<PPtr<AnimationClip>> CollectClips() = 0;

    UserList& GetUserList() { return m_UserList; }

protected:
    UserList m_UserList;
};
