// The managed classes and methods native code uses by name: the core
// library's (CommonScriptingClasses, kept by the scripting manager) and the
// engine assembly's (CoreScriptingClasses, one global record). Entries that
// are missing stay null; every user treats null as "not available".
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr; // the image of KovexEngine.Object
    ScriptingClassPtr systemEnum = nullptr, iEnumerator = nullptr, systemObject = nullptr, intPtr = nullptr,
                      uInt16 = nullptr, uInt32 = nullptr, int16 = nullptr, int64 = nullptr, boolean = nullptr,
                      multicastDelegate = nullptr, hashtable = nullptr, arrayList = nullptr, dateTime = nullptr,
                      iDictionary = nullptr, iList = nullptr, byteClass = nullptr, charClass = nullptr, int32 = nullptr,
                      string = nullptr, floatClass = nullptr, floatArray = nullptr, doubleClass = nullptr;
    ScriptingMethodHandle iEnumeratorMoveNext, iEnumeratorGetCurrent, iDisposableDispose;
};

// The engine assembly's classes and methods (namespace KovexEngine).
struct CoreScriptingClasses
{
    ScriptingClassPtr engineObject = nullptr; // KovexEngine.Object
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr monoBehaviour = nullptr;    // KovexEngine.MonoBehaviour
    ScriptingClassPtr scriptableObject = nullptr; // KovexEngine.ScriptableObject
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr, waitForFixedUpdate = nullptr, waitForEndOfFrame = nullptr;
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr www = nullptr;
    ScriptingClassPtr setupCoroutine = nullptr;
    ScriptingMethodPtr setupCoroutineInvokeMember = nullptr;
    ScriptingClassPtr rpc = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr, imageEffectTransformsToLDR = nullptr;
    ScriptingClassPtr kovexException = nullptr;
    ScriptingMethodPtr extractStackTrace = nullptr, postprocessStacktrace = nullptr,
                       extractStringFromExceptionInternal = nullptr, setProjectFolder = nullptr;
    ScriptingMethodPtr registerUECatcher = nullptr;
    ScriptingMethodPtr callLogCallback = nullptr; // Application.CallLogCallback
    // AttributeHelperEngine's answers for adding script behaviours.
    ScriptingMethodPtr getRequiredComponents = nullptr;
    ScriptingMethodPtr getParentTypeDisallowingMultipleInclusion = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr serializationCallbackReceiver = nullptr;
    ScriptingMethodPtr onBeforeSerialize = nullptr;
    ScriptingMethodPtr onAfterDeserialize = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr; // System.MulticastDelegate
    // The engine's value types, transferred as their native counterparts.
    ScriptingClassPtr vector3 = nullptr, vector2 = nullptr, vector4 = nullptr, rect = nullptr, quaternion = nullptr,
                      matrix4x4 = nullptr, bounds = nullptr, color = nullptr, color32 = nullptr, layerMask = nullptr;
    // Wrappers of native records, transferred as those records.
    ScriptingClassPtr animationCurve = nullptr, gradient = nullptr, rectOffset = nullptr;
};

// The record, filled from the loaded assemblies on first use.
const CoreScriptingClasses& GetCoreScriptingClasses();
// Builds a new record now (start-up runs this through the fill callbacks).
void FillCoreScriptingClasses();
// For a program that brings its classes without an engine assembly.
void SetCoreScriptingClasses(const CoreScriptingClasses& classes);

typedef void (*ScriptingClassesCallback)();
constexpr int kMaxScriptingClassesCallbacks = 64;
// Fill callbacks run, in registration order, whenever the common classes are
// refilled; the clear callbacks are kept but not run by this system.
void RegisterCommonScriptingClassesCallbacks(ScriptingClassesCallback fill, ScriptingClassesCallback clear);
void RunCommonScriptingClassesFillCallbacks();
// Forgets every registration (tests).
void ClearCommonScriptingClassesCallbacks();

// Runs the fill callbacks, then looks the core library's classes up.
void FillCoreLibraryScriptingClasses(CommonScriptingClasses& common);
