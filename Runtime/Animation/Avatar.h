// The skeleton description an Animator binds to: an asset holding the
// evaluation core's avatar constant. The asset class itself (its stored
// form and loading) is not part of the player; these are the two questions
// the Animator asks of it.
#pragma once

#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"

class Avatar : public NamedObject
{
public:
    static constexpr int kClassID = 90;
    explicit Avatar(MemLabel label) : NamedObject(label), m_Users(this) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Avatar"; }

    // Null when the avatar has no constant.
    const kinetra::AvatarConstant* GetAsset() const { return m_Constant; }
    // A constant whose human description has a skeleton of at least one node.
    bool IsHuman() const { return m_Constant != nullptr && kinetra::IsHuman(*m_Constant); }
    // The Animators bound to this avatar.
    UserList& GetUserList() { return m_Users; }
    void CleanupBeforeDestroy() override
    {
        m_Users.Clear();
        NamedObject::CleanupBeforeDestroy();
    }

protected:
    const kinetra::AvatarConstant* m_Constant = nullptr;

private:
    UserList m_Users;
};
