/*
 * Starts and stops the object model around a benchmark, and between the two builds named,
 * activated game objects with a transform attached.
 */
#include "bench/Runtime/Objects/ObjectModelBenchSupport.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"

void StartObjectModelForBench()
{
    Thread::SetMainThreadID();
    InitializeObjectModel(EngineClassListHooks());
}

void StopObjectModelForBench()
{
    CleanupObjectModel();
}

// Returns the transform, not its game object; neither is destroyed here.
Transform* MakeBenchTransform(const char* name)
{
    Kovex::GameObject* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform =
        dynamic_cast<Transform*>(Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    // Attached before the awake and activation below, so both run with the transform already in
    // place.
    gameObject->AddComponentInternal(transform);
    gameObject->AwakeAfterLoad(0);
    gameObject->Activate();
    return transform;
}
