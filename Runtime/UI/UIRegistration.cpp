/*
 * Enters each UI class with a factory, its size and its start-up and clean-up functions, all
 * through one template. A class entered this way needs a kClassID, static InitializeClass and
 * CleanupClass functions and a constructor that takes a memory label.
 */
#include "Runtime/UI/UIRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
template <class T>
Object* ProduceUIObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

template <class T>
void ProvideUIClass()
{
    ProvideClassFactory(T::kClassID, &ProduceUIObject<T>, static_cast<int>(sizeof(T)));
    SetClassLifecycleCallbacks(T::kClassID, &T::InitializeClass, &T::CleanupClass);
}

void NothingToDo() {}

// The constructor of this static object hands over the callback, so no other code has to call it.
ModuleRegistration s_UIModuleRegistration(&RegisterUIModuleCallbacks);
} // namespace

void RegisterUIModuleCallbacks(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&NothingToDo);
    block.setup.Register(&NothingToDo);
    block.cleanup.Register(&NothingToDo);
}

void RegisterUIClasses()
{
    ProvideUIClass<UI::CanvasRenderer>();
    ProvideUIClass<UI::Canvas>();
    ProvideUIClass<UI::CanvasGroup>();
    (void)UI::CanvasInternalCallsEntered();
}
