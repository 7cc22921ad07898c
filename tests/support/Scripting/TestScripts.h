// "Assembly-CSharp.dll" for tests: script classes in the runtime's
// generated-code form. Every event method they run appends
// "<frame> <Class>.<event>" to the trace (frame: the time manager's frame
// count, -1 without one).
#pragma once

#include <string>
#include <vector>

#include "tests/support/Scripting/TestEngineAssembly.h"

struct TestScriptClasses
{
    ZarvikImage* image;
    // Awake, OnEnable, a coroutine Start (WaitForSeconds(0.05), end of
    // frame, a nested coroutine of two steps), Update, FixedUpdate,
    // LateUpdate, OnDisable, OnDestroy.
    ZarvikClass* tracer;
    // Awake raises; OnEnable and Start would trace.
    ZarvikClass* awakeThrower;
    // Update raises KovexException "update failed"; Start traces.
    ZarvikClass* updateThrower;
    // Start and Update only (the scene of the data folder).
    ZarvikClass* spinner;
    // Classes the script cache refuses or checks.
    ZarvikClass* abstractScript;
    ZarvikClass* genericScript;
    ZarvikClass* notAScript;
    ZarvikClass* badSignatures; // IEnumerator Update, Awake(int), IEnumerator OnEnable
    ZarvikClass* settings;      // a ScriptableObject with Awake and OnEnable
    ZarvikClass* outer;         // Game.Outer, with Game.Outer/Inner a MonoBehaviour
    ZarvikClass* inner;
    // OnApplicationPause(bool) and OnApplicationFocus(bool) trace
    // "PauseListener.OnApplicationPause(true)" and so on.
    ZarvikClass* pauseListener;
};
const TestScriptClasses& GetTestScriptClasses();

std::vector<std::string>& ScriptTrace();

// What a tracer's messages and its coroutine (WaitForSeconds(0.05), end of
// frame, a nested coroutine) trace over frames 0 to 6 on the virtual clock
// at the default fixed step, frame numbers first, whoever adds or loads it.
const std::vector<std::string>& ExpectedTracerFrames();
