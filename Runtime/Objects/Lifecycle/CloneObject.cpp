// Three passes: produce and pair the copies (GameObjects and Transforms are
// rebuilt here, structure and placement included), stream each other
// source's data through 256-byte blocks of temporary memory into its copy,
// then redirect the copy's references through the sorted pairing table.
#include "Runtime/Objects/Lifecycle/CloneObject.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Lifecycle/CloneBlockMemoryCacheWriter.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

using Kovex::Component;
using Kovex::ComponentPair;
using Kovex::GameObject;

namespace
{
constexpr size_t kReservedPairs = 64;
constexpr int kClonedAwakeMode = 4;

void ReportNotProduced(int classID)
{
    char message[256];
    std::snprintf(message, sizeof(message), "Could not produce a copy of an object of class %s; it is left out.",
                  Object::ClassIDToString(classID));
    ErrorString(message);
}

// Registered without the lock: the caller holds the global object lock.
Object* ProduceCopy(int classID)
{
    Object* copy = Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefaultNoLock);
    if (copy == nullptr)
        ReportNotProduced(classID);
    return copy;
}

// Table order: the GameObject, its components, then each child subtree,
// depth first.
Transform* ProduceGameObjectClone(GameObject& source, Transform* sourceTransform, TempRemapTable& table)
{
    GameObject* copy = static_cast<GameObject*>(ProduceCopy(kClassGameObject));
    if (copy == nullptr)
        return nullptr;
    table.Append(source.GetInstanceID(), copy->GetInstanceID());
    source.CopyFieldsForClone(*copy);

    const dynamic_array<ComponentPair>& sourceComponents = source.GetComponentContainer();
    dynamic_array<ComponentPair>& components = copy->GetComponentContainerInternal();
    components.reserve(sourceComponents.size());
    for (size_t i = 0; i < sourceComponents.size(); ++i)
    {
        Component* sourceComponent = sourceComponents[i].component;
        if (sourceComponent == nullptr)
            continue;
        Component* component = static_cast<Component*>(ProduceCopy(sourceComponent->GetClassID()));
        if (component == nullptr)
            continue;
        // A script behaviour runs its source's script before any data is copied.
        if (IObjectScripting* scripting = GetIObjectScripting())
            scripting->CopyScript(*component, *sourceComponent);
        components.push_back(ComponentPair{sourceComponents[i].classID, component});
        component->SetGameObjectInternal(copy);
        table.Append(sourceComponent->GetInstanceID(), component->GetInstanceID());
    }

    if (sourceTransform == nullptr)
        return nullptr;
    Transform* transform = static_cast<Transform*>(copy->GetTransform());
    if (transform == nullptr)
        return nullptr;
    transform->CopyLocalPlacement(*sourceTransform);

    const dynamic_array<Transform*>& sourceChildren = sourceTransform->GetChildrenInternal();
    transform->GetChildrenInternal().reserve(sourceChildren.size());
    for (size_t i = 0; i < sourceChildren.size(); ++i)
    {
        Transform* sourceChild = sourceChildren[i];
        if (sourceChild == nullptr || sourceChild->GetGameObjectPtr() == nullptr)
            continue;
        Transform* child = ProduceGameObjectClone(sourceChild->GetGameObject(), sourceChild, table);
        if (child == nullptr)
            continue;
        child->SetParentInternal(transform);
        transform->AppendChildInternal(child);
    }
    return transform;
}

void ProduceClones(Object& source, TempRemapTable& table)
{
    GameObject* gameObject = dynamic_cast<GameObject*>(&source);
    if (gameObject == nullptr)
        if (Component* component = dynamic_cast<Component*>(&source))
            gameObject = component->GetGameObjectPtr();

    LockObjectCreation();
    if (gameObject != nullptr)
    {
        ProduceGameObjectClone(*gameObject, static_cast<Transform*>(gameObject->GetTransform()), table);
    }
    else if (Object* copy = ProduceCopy(source.GetClassID()))
    {
        table.Append(source.GetInstanceID(), copy->GetInstanceID());
    }
    UnlockObjectCreation();
    table.Sort();
}

// The source's fields as its stream transfer writes them, read back into the
// copy; references still name the sources afterwards.
bool CopySerializedData(Object& source, Object& copy, BlockMemoryCacheWriter& blocks)
{
    StreamWriteTransfer write(kTransferForObjectCopy);
    write.GetCachedWriter().InitWrite(blocks);
    source.VirtualRedirectTransfer(write);
    if (!write.GetCachedWriter().CompleteWriting())
    {
        ErrorStringObject("Could not copy the data of an object while cloning it: out of memory.", &source);
        return false;
    }
    const size_t size = blocks.GetFileLength();
    MemoryCacherReadBlocks reader(blocks.GetBlocks(), size, BlockMemoryCacheWriter::kBlockSize);
    StreamReadTransfer read(kTransferForObjectCopy | kTransferCloneReading, copy.GetMemoryLabel());
    read.GetCachedReader().InitRead(reader, 0, size);
    copy.VirtualRedirectTransfer(read);
    read.GetCachedReader().End();
    return true;
}

void AppendCloneSuffix(Object& copy)
{
    TempString name(copy.GetName());
    name += "(Clone)";
    copy.SetName(name.c_str());
}

Transform* TransformOfCopy(Object& copy)
{
    if (GameObject* gameObject = dynamic_cast<GameObject*>(&copy))
        return static_cast<Transform*>(gameObject->GetTransform());
    if (Component* component = dynamic_cast<Component*>(&copy))
        if (component->GetGameObjectPtr() != nullptr)
            return static_cast<Transform*>(component->GetGameObject().GetTransform());
    return nullptr;
}
}

TempRemapTable::TempRemapTable() : m_Pairs(MemLabel::TempAlloc)
{
    m_Pairs.reserve(kReservedPairs);
}

void TempRemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
}

int32_t TempRemapTable::FindCopy(int32_t sourceID) const
{
    const Pair* found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), sourceID,
                                         [](const Pair& pair, int32_t id) { return pair.first < id; });
    return found != m_Pairs.end() && found->first == sourceID ? found->second : 0;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    const int32_t copyID = m_Table.FindCopy(instanceID);
    return copyID != 0 ? copyID : instanceID;
}

Object* CloneObjectImpl(Object* source, TempRemapTable& table)
{
    if (source == nullptr || source->GetInstanceID() == 0)
    {
        ErrorString("The object to clone is null or has been destroyed.");
        return nullptr;
    }
    ProduceClones(*source, table);

    BlockMemoryCacheWriter blocks(MemLabel::TempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(kTransferForObjectCopy, &functor, true);
    for (size_t i = 0; i < table.size(); ++i)
    {
        Object* sourceObject = FindInstanceIDInMap(table[i].first);
        Object* copy = FindInstanceIDInMap(table[i].second);
        if (sourceObject == nullptr || copy == nullptr)
            continue;
        // Their structure and placement were rebuilt with the copies.
        const int classID = sourceObject->GetClassID();
        if (classID == kClassGameObject || classID == kClassTransform)
            continue;
        if (CopySerializedData(*sourceObject, *copy, blocks))
            copy->VirtualRedirectTransfer(remap);
    }
    return FindInstanceIDInMap(table.FindCopy(source->GetInstanceID()));
}

Object* CloneObject(Object* source)
{
    TempRemapTable table;
    Object* copy = CloneObjectImpl(source, table);
    if (copy != nullptr)
        AppendCloneSuffix(*copy);
    AwakeClonedObjects(table);
    return copy;
}

Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* copy = CloneObjectImpl(source, table);
    if (copy != nullptr)
    {
        Transform* transform = TransformOfCopy(*copy);
        AppendCloneSuffix(*copy);
        if (transform != nullptr)
        {
            // Settles the rectangle's layout before it is moved.
            if (UI::RectTransform* rect = AsRectTransform(transform))
                rect->AwakeAfterLoad(0);
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
    }
    AwakeClonedObjects(table);
    return copy;
}

void AwakeClonedObjects(const TempRemapTable& table)
{
    dynamic_array<Object*> queue(MemLabel::TempAlloc);
    queue.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        Object* copy = FindInstanceIDInMap(table[i].second);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        queue.push_back(copy);
    }
    AwakeObjectGroup(queue, kClonedAwakeMode, false);
}
