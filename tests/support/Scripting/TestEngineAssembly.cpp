/*
 * Defines a small KovexEngine.dll out of native structs and starts scripting on it. Build
 * registers the image and its classes, parents ahead of the classes derived from them, and
 * GetTestEngineClasses runs it once and shares the result. StartTestScripting gets the runtime
 * ready, makes sure those classes exist and then has the MonoManager load the named assemblies.
 * The remaining functions define script classes, create wait objects and raise exceptions from the
 * same set of classes.
 */
#include "tests/support/Scripting/TestEngineAssembly.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/zarvik/Zarvik.h"

namespace
{
struct TestCoroutineObject : ZarvikObject
{
    // Follows the object header inherited from ZarvikObject, so its offset counts from the start
    // of the managed object.
    void* m_Ptr;
};

// Script objects of native records: their first field points at the record.
struct TestNativeRecordObject : ZarvikObject
{
    void* m_Ptr;
};

struct TestVector3
{
    // Without a ZarvikObject base there is no header: this is the bare value, 12 bytes.
    float x, y, z;
};

// KovexEngine.Color and Color32: the pixel operations' array elements.
struct TestColor
{
    // Four floats make 16 bytes, so in an array of these, element 2 starts 32 bytes in.
    float r, g, b, a;
};

struct TestColor32
{
    // Four single bytes, so element 2 of such an array starts 8 bytes in.
    uint8_t r, g, b, a;
};

// KovexEngine.RaycastHit: the engine's 48-byte hit record.
struct TestRaycastHit
{
    // The order fixes the offsets: point at 0, normal at 12, faceID at 24, distance at 28,
    // barycentric at 32 and collider at 40.
    float point[3];
    float normal[3];
    int32_t faceID;
    float distance;
    float barycentric[2];
    ZarvikObject* collider;
};
// Holds with 8-byte pointers, where the collider takes bytes 40 to 47. A field added, dropped or
// widened stops the build here.
static_assert(sizeof(TestRaycastHit) == 48, "the engine's record");

// KovexEngine.Collision and ContactPoint: what a collision message carries.
struct TestCollision : ZarvikObject
{
    // The vectors are spelled out as single floats, which Build registers one by one under names
    // such as "m_Impulse.x".
    float impulseX, impulseY, impulseZ;
    float relativeVelocityX, relativeVelocityY, relativeVelocityZ;
    ZarvikObject* rigidbody;
    ZarvikObject* collider;
    // A reference to a managed array, so the contacts themselves lie outside this object.
    ZarvikArray* contacts;
    // Set by Build, so it is null until the classes have been made.
    static inline ZarvikClass* zarvik_class;
};

struct TestContactPoint
{
    // Six floats and two 32-bit IDs, 32 bytes without padding, and no object header.
    float pointX, pointY, pointZ;
    float normalX, normalY, normalZ;
    int32_t thisColliderInstanceID, otherColliderInstanceID;
};

// StateMachineBehaviour declares the state messages itself; scripts that
// do not override them never receive them.
void StateMachineBehaviour_OnStateIK(ZarvikObject*, ZarvikObject*, TestAnimatorStateInfo, int32_t, const ZarvikMethod*)
{
}

// StackTraceUtility.ExtractStringFromExceptionInternal: "Class: message".
void StackTrace_ExtractString(ZarvikObject*, ZarvikException* exception, ZarvikString** message,
                              ZarvikString** stackTrace, const ZarvikMethod*)
{
    // A KovexException with the message "boom" gives "KovexException: boom". Without a message the
    // class name stands alone, and without an exception the text is empty.
    std::string text = exception != nullptr ? zarvik_class_get_name(exception->header.klass) : "";
    if (exception != nullptr && exception->message != nullptr)
        text += std::string(": ") + ScriptingStringToUTF8(exception->message).c_str();
    *message = zarvik_string_new(text.c_str());
    *stackTrace = zarvik_string_new("");
}
std::string& ManagedStackTraceText()
{
    // Made on first use and shared by SetTestManagedStackTrace, which writes it, and
    // StackTrace_Extract, which reads it.
    static std::string text;
    return text;
}
// StackTraceUtility.ExtractStackTrace: the text a test set, empty by default.
ZarvikString* StackTrace_Extract(ZarvikObject*, const ZarvikMethod*)
{
    return zarvik_string_new(ManagedStackTraceText().c_str());
}
// Hands back the very string it was given, so the trace text stays as it was.
ZarvikString* StackTrace_Postprocess(ZarvikObject*, ZarvikString* trace, bool, const ZarvikMethod*)
{
    return trace;
}
// Does nothing, but gives the method that Build registers as SetProjectFolder a body to call.
void StackTrace_SetProjectFolder(ZarvikObject*, ZarvikString*, const ZarvikMethod*) {}
void Catcher_Register(ZarvikObject*, const ZarvikMethod*) {}
// Calls no member: whatever the arguments, the result is null.
ZarvikObject* SetupCoroutine_InvokeMember(ZarvikObject*, ZarvikObject*, ZarvikString*, ZarvikObject*,
                                          const ZarvikMethod*)
{
    return nullptr;
}
// Answers null for any argument, not an empty array.
ZarvikArray* AttributeHelper_GetRequired(ZarvikObject*, ZarvikObject*, const ZarvikMethod*)
{
    return nullptr;
}

// For classes that add no fields to the object header. They differ in name and parent alone, which
// is enough where code only asks for an object's class.
ZarvikClass* Plain(ZarvikImage* image, const char* name, ZarvikClass* parent = nullptr)
{
    return zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", name, parent).done();
}

TestEngineClasses* Build()
{
    // Not freed: GetTestEngineClasses keeps the pointer for the life of the process.
    auto* made = new TestEngineClasses{};
    ZarvikImage* image = zarvik::register_image("KovexEngine.dll");
    made->image = image;
    // Each field ties a managed name to a struct member, so a lookup by name, as in
    // ManagedFieldValue, arrives at that member's offset. The root class comes first because the
    // others take it as their parent.
    made->object = zarvik::ClassDef<TestEngineObject>(image, "KovexEngine", "Object")
                       .field("m_InstanceID", &TestEngineObject::m_InstanceID, kZarvikFieldPrivate)
                       .field("m_CachedPtr", &TestEngineObject::m_CachedPtr, kZarvikFieldPrivate)
                       .done();
    // The classes made this way share the layout of TestEngineObject, so an instance ID and a
    // cached pointer sit at the same place in each.
    auto derived = [&](const char* name, ZarvikClass* parent)
    { return zarvik::ClassDef<TestEngineObject>(image, "KovexEngine", name, parent).done(); };
    // The parent's pointer is passed in, so the order of these lines matters: Component, then
    // Behaviour, then MonoBehaviour.
    made->component = derived("Component", made->object);
    made->behaviour = derived("Behaviour", made->component);
    made->monoBehaviour = derived("MonoBehaviour", made->behaviour);
    made->scriptableObject = derived("ScriptableObject", made->object);
    // Managed and native names may differ, as here, because the member pointer makes the link.
    zarvik::ClassDef<TestAnimatorStateInfo>(image, "KovexEngine", "AnimatorStateInfo")
        .field("m_Name", &TestAnimatorStateInfo::nameHash)
        .done();
    zarvik::ClassDef<TestAnimatorControllerPlayable>(image, "KovexEngine.Experimental.Director",
                                                     "AnimatorControllerPlayable")
        .field("m_Version", &TestAnimatorControllerPlayable::version)
        .done();
    derived("Animator", made->behaviour);
    // Written out, not made with derived, because it also needs the OnStateIK method.
    made->stateMachineBehaviour =
        zarvik::ClassDef<TestEngineObject>(image, "KovexEngine", "StateMachineBehaviour", made->scriptableObject)
            .method<&StateMachineBehaviour_OnStateIK>("OnStateIK")
            .done();
    made->transform = derived("Transform", made->component);
    made->gameObject = derived("GameObject", made->object);
    // Kept in a variable for the two classes that derive from it.
    ZarvikClass* collider = derived("Collider", made->component);
    derived("BoxCollider", collider);
    derived("MeshCollider", collider);
    derived("Rigidbody", made->component);
    derived("Mesh", made->object);
    ZarvikClass* texture = derived("Texture", made->object);
    derived("Texture2D", texture);
    derived("RenderTexture", texture);
    zarvik::ClassDef<TestColor>(image, "KovexEngine", "Color")
        .field("r", &TestColor::r)
        .field("g", &TestColor::g)
        .field("b", &TestColor::b)
        .field("a", &TestColor::a)
        .done();
    zarvik::ClassDef<TestColor32>(image, "KovexEngine", "Color32")
        .field("r", &TestColor32::r)
        .field("g", &TestColor32::g)
        .field("b", &TestColor32::b)
        .field("a", &TestColor32::a)
        .done();
    derived("AssetBundle", made->object);
    derived("Animation", made->behaviour);
    // Motion is defined while the argument is evaluated, so it exists before AnimationClip needs
    // it as a parent.
    derived("AnimationClip", derived("Motion", made->object));
    zarvik::ClassDef<TestNativeRecordObject>(image, "KovexEngine", "AnimationState")
        .field("m_Ptr", &TestNativeRecordObject::m_Ptr, kZarvikFieldPrivate)
        .done();
    using Event = TestAnimationEventObject;
    // The string parameter is stored in the member called data; the other names match more
    // closely.
    zarvik::ClassDef<Event>(image, "KovexEngine", "AnimationEvent")
        .field("m_Time", &Event::time)
        .field("m_FunctionName", &Event::functionName)
        .field("m_StringParameter", &Event::data)
        .field("m_ObjectReferenceParameter", &Event::objectReferenceParameter)
        .field("m_FloatParameter", &Event::floatParameter)
        .field("m_IntParameter", &Event::intParameter)
        .field("m_MessageOptions", &Event::messageOptions)
        .field("m_Source", &Event::source)
        .field("m_StateSender", &Event::stateSender)
        .done();
    zarvik::ClassDef<TestVector3>(image, "KovexEngine", "Vector3")
        .field("x", &TestVector3::x)
        .field("y", &TestVector3::y)
        .field("z", &TestVector3::z)
        .done();
    // Three fields can be found by name. Point, normal and barycentric still take up their bytes
    // in the record but are not registered.
    zarvik::ClassDef<TestRaycastHit>(image, "KovexEngine", "RaycastHit")
        .field("m_FaceID", &TestRaycastHit::faceID)
        .field("m_Distance", &TestRaycastHit::distance)
        .field("m_Collider", &TestRaycastHit::collider)
        .done();
    // The class is also kept in the struct, so that code holding only the type can create a
    // Collision.
    TestCollision::zarvik_class = zarvik::ClassDef<TestCollision>(image, "KovexEngine", "Collision")
                                      .field("m_Impulse.x", &TestCollision::impulseX)
                                      .field("m_Impulse.y", &TestCollision::impulseY)
                                      .field("m_Impulse.z", &TestCollision::impulseZ)
                                      .field("m_RelativeVelocity.x", &TestCollision::relativeVelocityX)
                                      .field("m_RelativeVelocity.y", &TestCollision::relativeVelocityY)
                                      .field("m_RelativeVelocity.z", &TestCollision::relativeVelocityZ)
                                      .field("m_Rigidbody", &TestCollision::rigidbody)
                                      .field("m_Collider", &TestCollision::collider)
                                      .field("m_Contacts", &TestCollision::contacts)
                                      .done();
    zarvik::ClassDef<TestContactPoint>(image, "KovexEngine", "ContactPoint")
        .field("m_Point.x", &TestContactPoint::pointX)
        .field("m_Point.y", &TestContactPoint::pointY)
        .field("m_Point.z", &TestContactPoint::pointZ)
        .field("m_Normal.x", &TestContactPoint::normalX)
        .field("m_Normal.y", &TestContactPoint::normalY)
        .field("m_Normal.z", &TestContactPoint::normalZ)
        .field("m_ThisColliderInstanceID", &TestContactPoint::thisColliderInstanceID)
        .field("m_OtherColliderInstanceID", &TestContactPoint::otherColliderInstanceID)
        .done();
    // Many classes above were defined with this one struct; the type itself has to stand for their
    // root, Object.
    TestEngineObject::zarvik_class = made->object;

    // Parent of Coroutine, the wait classes and AsyncOperation, so it is defined ahead of them.
    ZarvikClass* yieldInstruction = Plain(image, "YieldInstruction");
    made->coroutine = zarvik::ClassDef<TestCoroutineObject>(image, "KovexEngine", "Coroutine", yieldInstruction)
                          .field("m_Ptr", &TestCoroutineObject::m_Ptr, kZarvikFieldPrivate)
                          .done();
    made->waitForSeconds =
        zarvik::ClassDef<TestWaitForSeconds>(image, "KovexEngine", "WaitForSeconds", yieldInstruction)
            .field("m_Seconds", &TestWaitForSeconds::m_Seconds)
            .done();
    made->waitForFixedUpdate = Plain(image, "WaitForFixedUpdate", yieldInstruction);
    made->waitForEndOfFrame = Plain(image, "WaitForEndOfFrame", yieldInstruction);
    Plain(image, "AsyncOperation", yieldInstruction);
    // Derived from the core library's attribute class, which makes this and the next class
    // attributes and not plain objects.
    Plain(image, "RPC", zarvik::corlib().attribute);
    Plain(image, "SharedBetweenAnimatorsAttribute", zarvik::corlib().attribute);
    // The flags make it an interface, for script classes to implement and not to be created
    // itself.
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "ISerializationCallbackReceiver")
        .flags(kZarvikClassInterface | kZarvikClassAbstract)
        .done();
    // Uses the layout of ZarvikException, so code that reads an exception's class and message
    // works on it too.
    made->kovexException =
        zarvik::ClassDef<ZarvikException>(image, "KovexEngine", "KovexException", zarvik::corlib().exception).done();
    // The strings are the names by which the methods are found; the native functions behind them
    // may be called something else.
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "StackTraceUtility")
        .static_method<&StackTrace_Extract>("ExtractStackTrace")
        .static_method<&StackTrace_Postprocess>("PostprocessStacktrace")
        .static_method<&StackTrace_ExtractString>("ExtractStringFromExceptionInternal")
        .static_method<&StackTrace_SetProjectFolder>("SetProjectFolder")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "UnhandledExceptionHandler")
        .static_method<&Catcher_Register>("RegisterUECatcher")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "SetupCoroutine")
        .static_method<&SetupCoroutine_InvokeMember>("InvokeMember")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "AttributeHelperEngine")
        .static_method<&AttributeHelper_GetRequired>("GetRequiredComponents")
        .done();
    return made;
}
}

const TestEngineClasses& GetTestEngineClasses()
{
    // The static runs Build on the first call only, even if threads race, so class pointers stay
    // the same across tests.
    static const TestEngineClasses* classes = Build();
    return *classes;
}

void StartTestScripting(const std::vector<std::string>& assemblies)
{
    // Again after a player clean-up shut the runtime down; a test that
    // started the bare runtime first left the internal calls out.
    if (!zarvik_is_initialized())
    {
        // One empty argument, to match the count of 1 passed below.
        const char* argv[] = {""};
        InitializeZarvik("", "", 1, argv);
    }
    else
    {
        RegisterAllInternalCalls();
        PublishObjectScripting();
    }
    // Comes before the manager loads, so that KovexEngine.dll is already registered when its name
    // is in the list.
    GetTestEngineClasses();
    MonoManager* manager = GetMonoManagerPtr();
    // An existing manager is used again; a new one is produced only if there is none.
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    // Names from an earlier start are dropped. Passing "Game.dll" leaves KovexEngine.dll first and
    // Game.dll second.
    names.clear();
    names.push_back(EngineString("KovexEngine.dll"));
    for (const std::string& name : assemblies)
        names.push_back(EngineString(name.c_str()));
    manager->AwakeFromLoad(0);
}

namespace
{
// Gives script classes a constructor that can be called and leaves the object's fields alone.
void TestScript_ctor(TestEngineObject*, const ZarvikMethod*) {}
}

// A null parent means MonoBehaviour, which makes the class an ordinary script; pass
// scriptableObject or another class for a different kind.
ZarvikClass* DefineTestScriptClass(ZarvikImage* image, const char* nameSpace, const char* name, ZarvikClass* parent)
{
    ZarvikClass* klass = zarvik::ClassDef<TestEngineObject>(
                             image, nameSpace, name, parent != nullptr ? parent : GetTestEngineClasses().monoBehaviour)
                             .method<&TestScript_ctor>(".ctor")
                             .done();
    // Points the shared struct back at Object, so that it does not stand for the script class just
    // defined.
    TestEngineObject::zarvik_class = GetTestEngineClasses().object;
    return klass;
}

ZarvikObject* NewWaitForSeconds(float seconds)
{
    // The cast holds because Build defined this class with the TestWaitForSeconds layout. The wait
    // is written straight into the field.
    auto* wait = reinterpret_cast<TestWaitForSeconds*>(zarvik_object_new(GetTestEngineClasses().waitForSeconds));
    wait->m_Seconds = seconds;
    return wait;
}

ZarvikObject* NewWaitForEndOfFrame()
{
    // Carries no data: the class of the object is all that tells this wait from others.
    return zarvik_object_new(GetTestEngineClasses().waitForEndOfFrame);
}

ZarvikObject* NewWaitForFixedUpdate()
{
    return zarvik_object_new(GetTestEngineClasses().waitForFixedUpdate);
}

void RaiseTestException(const char* nameSpace, const char* className, const char* message)
{
    // Only the exact name "KovexEngine" picks the test image. "System", or a longer name such as
    // "KovexEngine.Events", is looked up in the core library.
    ZarvikImage* image = std::string(nameSpace) == "KovexEngine" ? GetTestEngineClasses().image : zarvik_get_corlib();
    ZarvikRaiseException(zarvik_exception_from_name_msg(image, nameSpace, className, message));
}

void SetTestManagedStackTrace(const std::string& text)
{
    // Stays set for later tests in the same process until it is called again; an empty text
    // restores the default.
    ManagedStackTraceText() = text;
}
