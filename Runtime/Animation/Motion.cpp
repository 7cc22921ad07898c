/*
 * Clears a motion's user list before the base clean-up, adds users to it, and combines average and
 * angular speed into one figure.
 */
#include "Runtime/Animation/Motion.h"

#include <cmath>

void Motion::CleanupBeforeDestroy()
{
    m_UserList.Clear();
    NamedObject::CleanupBeforeDestroy();
}

float Motion::GetTurnAdjustedSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const float length = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    // Speed (3, 0, 4) has length 5; angular speed 2 gives a half turn of 1, so the result is 5 *
    // (1 + 1) = 10.
    const double halfTurn = double(GetAverageAngularSpeed()) / 2.0;
    return float(double(length) * (1.0 + halfTurn * halfTurn));
}

void Motion::AddUser(UserList& user)
{
    UserList::AddUser(user, m_UserList);
}
