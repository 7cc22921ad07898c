/*
 * Files loaded objects by instance ID into class groups, then awakens the groups in index order,
 * so managers and assets are ready before the components and scripts after them. Add picks the
 * group from the object's class ID, and AwakeAll looks each ID up again and leaves the groups
 * empty for reuse.
 */
#include "Runtime/Objects/Standins/LoadedObjectQueueStandin.h"

#include <algorithm>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"

LoadedObjectQueue::LoadedObjectQueue(MemLabel label, bool) : m_Label(label)
{
    for (dynamic_array<int32_t>& group : m_Groups)
        group.set_memory_label(label);
}

void LoadedObjectQueue::Reserve(size_t count)
{
    // Only the group for other components is presized; indices 4 to 7 are never chosen by GroupOf.
    m_Groups[kGroupCount - 2].reserve(count);
}

int LoadedObjectQueue::GroupOf(int classID)
{
    // Managers, then assets, GameObjects, transforms, other components,
    // script behaviours last.
    if (IsDerivedFrom(classID, kClassGameManager))
        return 0;
    if (IsDerivedFrom(classID, kClassNamedObject))
        return 1;
    if (classID == kClassGameObject)
        return 2;
    if (IsDerivedFrom(classID, kClassTransform))
        return 3;
    if (classID == kClassMonoBehaviour)
        return kGroupCount - 1;
    return kGroupCount - 2;
}

void LoadedObjectQueue::Add(Object& object)
{
    m_Groups[GroupOf(object.GetClassIDBits())].push_back(object.GetInstanceID());
}

void LoadedObjectQueue::AwakeAll(int mode, bool threaded)
{
    // Script behaviours: execution order is the scripting bridge's; the
    // instance ID decides here.
    dynamic_array<int32_t>& scripts = m_Groups[kGroupCount - 1];
    std::sort(scripts.begin(), scripts.end());
    for (dynamic_array<int32_t>& group : m_Groups)
    {
        // Size and element are read afresh each turn, so an awakening object may add to this group
        // even if its storage moves.
        for (size_t i = 0; i < group.size(); ++i)
        {
            Object* object = FindInstanceIDInMap(group[i]);
            if (object == nullptr)
                continue;
            if (threaded)
                object->AwakeAfterLoadThreaded();
            object->AwakeAfterLoad(mode);
        }
        group.clear();
    }
}
