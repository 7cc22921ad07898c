// The object model's part of the engine start-up and shut-down, in the order
// the player drives it: statics, class registration and the derivation
// matrix, message IDs, class initialise callbacks (where classes register
// their message handlers), post-initialise callbacks, the message table and
// the global managers' expected classes.
#pragma once

struct ObjectModelStartupHooks
{
    // Enters the register functions of the engine's class list
    // (RegisterAllClasses of player start-up); without it only the classes
    // the other hook enters exist.
    void (*registerClassList)() = nullptr;
    // Before Object::InitializeAllClasses: enters more register functions
    // (RegisterClassCallbacks), which then run in class-ID order.
    void (*registerClasses)() = nullptr;
    // After the class initialise callbacks, before the message table is
    // built: more message handlers to register.
    void (*registerMessages)() = nullptr;
};

void InitializeObjectModel(const ObjectModelStartupHooks& hooks = ObjectModelStartupHooks());
void CleanupObjectModel();
