// The animation module's interface in the engine's module slot: the
// registrations of other modules' bindings go to the curve binding
// registry, which publishes it for as long as it exists (from the engine's
// init pass, before any class initialisation registers a binding).
#pragma once

// Publishes the interface, or clears the slot.
void PublishAnimationModule(bool publish);
