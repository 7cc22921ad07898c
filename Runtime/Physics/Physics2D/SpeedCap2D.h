// The 2D settings' speed caps, applied by the engine: the system's Box2D
// caps how far a body moves and turns in one step with built-in constants
// (2 units, a quarter turn), so a setting below those is enforced here on
// the bodies' velocities, before and after each step. A setting above them
// cannot lift Box2D's own cap.
#pragma once

class b2World;
struct Box2DTuning;

void CapBodySpeeds(b2World& world, float deltaTime, const Box2DTuning& tuning);
