// A "KovexEngine.dll" for tests: the engine's managed classes the bridge
// looks up by name (objects, behaviours, coroutines and their yield values,
// exceptions and the stack-trace helpers), written by hand in the runtime's
// generated-code form. StartTestScripting starts the runtime once, creates
// the scripting manager and loads the engine assembly with the test's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "tests/support/Scripting/ScriptFrames.h"

struct TestEngineObject : ZarvikObject
{
    int32_t m_InstanceID;
    void* m_CachedPtr;
    static inline ZarvikClass* zarvik_class;
};

struct TestWaitForSeconds : ZarvikObject
{
    float m_Seconds;
    static inline ZarvikClass* zarvik_class;
};

// KovexEngine.AnimationEvent: the field block an animation event hands a
// script method.
struct TestAnimationEventObject : ZarvikObject
{
    float time;
    ZarvikString* functionName;
    ZarvikString* data;
    ZarvikObject* objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    ZarvikObject* stateSender;
    uint8_t stateInfo[36];
    uint8_t clipInfo[8];
    static inline ZarvikClass* zarvik_class;
};

// The value types state-machine behaviour messages take.
struct TestAnimatorStateInfo
{
    int32_t nameHash, pathHash, fullPathHash;
    float normalizedTime, length, speed, speedMultiplier;
    int32_t tagHash, loop;
    static inline ZarvikClass* zarvik_class;
};

struct TestAnimatorControllerPlayable
{
    void* handle;
    int32_t version;
    static inline ZarvikClass* zarvik_class;
};

struct TestEngineClasses
{
    ZarvikImage* image;
    ZarvikClass *object, *component, *behaviour, *monoBehaviour, *scriptableObject, *transform, *gameObject;
    ZarvikClass *coroutine, *waitForSeconds, *waitForFixedUpdate, *waitForEndOfFrame, *kovexException;
    ZarvikClass* stateMachineBehaviour;
};
const TestEngineClasses& GetTestEngineClasses();

// Starts the runtime (once per process) with every internal call
// registered, makes a MonoManager with the engine assembly first and the
// given ones after it, and runs its awake. The manager stays in its slot.
void StartTestScripting(const std::vector<std::string>& assemblies);

// A script class without methods of its own (only the constructor every
// class has); parent null: KovexEngine.MonoBehaviour.
ZarvikClass* DefineTestScriptClass(ZarvikImage* image, const char* nameSpace, const char* name,
                                   ZarvikClass* parent = nullptr);

// New managed yield values.
ZarvikObject* NewWaitForSeconds(float seconds);
ZarvikObject* NewWaitForEndOfFrame();
ZarvikObject* NewWaitForFixedUpdate();
// The text StackTraceUtility.ExtractStackTrace returns from now on ("" at
// start: no script on the managed stack).
void SetTestManagedStackTrace(const std::string& text);
// Raises a managed exception of the class with the message.
[[noreturn]] void RaiseTestException(const char* nameSpace, const char* className, const char* message);
