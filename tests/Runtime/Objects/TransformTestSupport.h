// GameObjects with a listener component that records the transform
// messages they receive, for the Transform and RectTransform tests.
#pragma once

#include "Runtime/Objects/Transform/RectTransform.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

// A named active GameObject whose Transform (or RectTransform) announces
// its changes to a TestTransformListener labelled with the name; creation's
// own announcement is already flushed.
inline Transform* MakeListenedTransform(const char* name, Transform* parent = nullptr, bool rect = false)
{
    Kovex::GameObject* gameObject = MakeObject<Kovex::GameObject>();
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = rect ? static_cast<Transform*>(MakeObject<UI::RectTransform>()) : MakeObject<Transform>();
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    TestTransformListener* listener = MakeObject<TestTransformListener>();
    listener->label = name;
    gameObject->AddComponentInternal(listener);
    gameObject->AwakeAfterLoad(0);
    gameObject->Activate();
    transform->FlushPendingChanges();
    if (parent != nullptr)
        transform->SetParent(parent, kWorldPositionStays | kDisableTransformMessage);
    return transform;
}

// Destroys the transforms' GameObjects, children before parents.
inline void DestroyHierarchy(Transform* root)
{
    while (root->GetChildrenCount() > 0)
        DestroyHierarchy(&root->GetChild(root->GetChildrenCount() - 1));
    DestroyGameObject(&root->GetGameObject());
}
