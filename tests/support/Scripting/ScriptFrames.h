// Helpers of the tests that drive scripts, whichever engine assembly they
// load: one frame of the player loop's script stages, the managed
// exception a call raised, and the messages a script class answers.
#pragma once

#include <functional>
#include <string>

struct ZarvikClass;
class DelayedCallManager;
class TimeManager;
class VirtualClock;

// Moves the clock, then runs the script stages of one frame in the player
// loop's order: start-up calls, the fixed steps with their delayed calls,
// Update, LateUpdate and the end of the frame.
void RunScriptFrame(VirtualClock& clock, TimeManager& time, DelayedCallManager& calls, double seconds);
// The same stages on whatever clock runs (tests that wait on real time for
// a network peer).
void RunScriptStages(TimeManager& time, DelayedCallManager& calls);

// "Class: message" of the managed exception the call raised (an internal
// call raising as scripts see it); empty when it returned.
std::string ManagedExceptionRaisedBy(const std::function<void()>& call);

// Whether the script cache of the class holds a method for the message
// slot (the cache is built, and released again, for the question).
bool ScriptClassHasMessage(ZarvikClass* klass, int slot);
