// Stand-in for the serialization subsystem's loaded-object queue: objects
// filed in ten class groups and awoken group by group, skipping any that
// died meanwhile. The real queue replaces this file.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemLabel.h"

class Object;

class LoadedObjectQueue
{
public:
    static constexpr int kGroupCount = 10;

    LoadedObjectQueue(MemLabel label, bool flag);
    void Reserve(size_t count);
    void Add(Object& object);
    void AwakeAll(int mode, bool threaded);

private:
    static int GroupOf(int classID);
    MemLabel m_Label;
    dynamic_array<int32_t> m_Groups[kGroupCount];
};
