#!/usr/bin/env python3
"""tools/make-managed-bindings on small source trees written here: a value
type's calls by address (scalar out-parameters and a string by reference
among them), a delegate with its asynchronous pair, an interface and a class
that implements it (with a static constructor, and a class and a value type
of the managed runtime's library), a class of the UI assembly (with an array
field typed for the runtime), a registrar that registers from the generated
list (bodies its macros of one and of several parameters make among them), a
call two modules register, a field of another member's name, a table whose
wrappers C++ calls too, a class that checks its receiver (and passes a
member of it in its place, and a nested delegate spelt after its outer
class), an enum, a class declared ahead of a record that names it, an
exception derived from the core library's with its result code, a nested
delegate declared while its outer class is open; and the tables it refuses:
a native body that does not exist, a listed registrar that does not include
its list, a key of a converted class registered by hand, a second registrar
that does not register its call, a nested class its outer one cannot
declare, an enum table with a member, a static method that passes a
receiver's member. Besides: a module named by a line that registers its
call from the list, a parameter's members passed in its place, a constant
made of several values, accessors of the receiver's members, methods that
call another of their table or do nothing, and factories; a static event
with the method that raises it, and a static class whose forwarding bodies
run its static constructor first; calls bound to their native bodies at
build time; members typed by an enum over the int both sides pass; and apart, nested classes of one name, generic classes and a
field per element of an array."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
TOOL = os.path.join(ROOT, "tools", "make-managed-bindings")

NATIVE = """\
void Quaternion_CUSTOM_INTERNAL_CALL_Turn(const Quaternionf* self, float angle, Vector3f* axis, float* length)
{
}
void Quaternion_CUSTOM_INTERNAL_CALL_Label(ScriptingStringPtr* label, int16_t* code)
{
}
"""

LISTED_MODULE = """\
int Gauge_Get_Custom_PropLevel(ScriptingObjectPtr self)
{
    return 0;
}
#define GAUGE_PROPERTY(name)                                                      \\
    float Gauge_get_##name(ScriptingObjectPtr self)                               \\
    {                                                                             \\
        return 0;                                                                 \\
    }
GAUGE_PROPERTY(depth)
#undef GAUGE_PROPERTY
#define GAUGE_FIELD(Name, Field, Type)                                            \\
    Type Gauge_get_##Name(ScriptingObjectPtr self)                                \\
    {                                                                             \\
        return Type(Checked(self).Field);                                         \\
    }
GAUGE_FIELD(width, m_Width, float)
#undef GAUGE_FIELD
#include "Runtime/Gauge/GaugeBindings.calls.inc"
void RegisterGaugeCalls()
{
    RegisterModuleCalls(kGaugeBindingsCalls);
}
"""

# A class with a nested delegate that names it, declared while it is open.
FRAME = """\
class KovexEngine.Frame
declares FrameCallback
void .ctor()
"""

FRAME_CALLBACK = """\
class KovexEngine.FrameCallback delegate
nested in Frame
void Invoke(Frame frame)
"""

# One call that two modules register, each with its own body.
LENS_MODULE = """\
void Lens_Render(ScriptingObjectPtr self)
{
}
void RegisterLensCalls()
{
    scripting_add_internal_call("KovexEngine.Lens::Render", &Lens_Render);
}
"""

LENS = """\
class KovexEngine.Lens
registrar Runtime/Lens/LensBindings.cpp
void Render() = Render() Lens_Render in Runtime/Lens/LensBindings.cpp,Runtime/Lens/LensEffects.cpp
"""

QUATERNION = """\
class KovexEngine.Quaternion value
native Runtime/Math/QuaternionBindings.cpp
field x
field m_W = w private
static void Turn(ref Quaternion spin, float angle, out Vector3 axis, out float length) as TurnRaw = INTERNAL_CALL_Turn(spin, angle, axis, length) Quaternion_CUSTOM_INTERNAL_CALL_Turn
void Turn(float angle, out Vector3 axis, out float length) = INTERNAL_CALL_Turn(ref self, angle, axis, length) Quaternion_CUSTOM_INTERNAL_CALL_Turn
inline float get_x()
static void Label(ref string label, ref short code) = INTERNAL_CALL_Label(label, code) Quaternion_CUSTOM_INTERNAL_CALL_Label
"""

CALLBACK = """\
class KovexEngine.Callback delegate
void Invoke(string text, int count)
"""

LISTENER = """\
class KovexEngine.IListener interface
void Hear(string text)
"""

CLIP = """\
class KovexEngine.Clip struct ZarvikObject
callable
static void Pop()
static void Push(float depth)
"""

# A class whose receiver is checked before each call but its constructor's
# and its finaliser's.
OFFSET_NATIVE = """\
void Offset_CUSTOM_Init(ScriptingObjectPtr self)
{
}
int32_t Offset_Get_Custom_PropLeft(ScriptingObjectPtr self)
{
    return 0;
}
void Offset_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
}
float Offset_CUSTOM_Measure(void* record, float width)
{
    return 0;
}
void Offset_CUSTOM_Follow(ScriptingObjectPtr self, ScriptingObjectPtr callback)
{
}
"""

OFFSET = """\
class KovexEngine.Offset
native Runtime/Scripting/OffsetBindings.cpp
checked
void .ctor() = Init() Offset_CUSTOM_Init
int get_left() = get_left() Offset_Get_Custom_PropLeft
virtual void Finalize() = Cleanup() Offset_CUSTOM_Cleanup
float Measure(float width) = Internal_Measure(IntPtr self.m_Ptr, width) Offset_CUSTOM_Measure
void Follow(FrameCallback callback) = Follow(callback) Offset_CUSTOM_Follow
"""

GAUGE = """\
class KovexEngine.Gauge
registrar Runtime/Gauge/GaugeBindings.cpp listed
type TextEncoding = System.Text.Encoding struct zarvik::Encoding
type DateTime = System.DateTime value struct zarvik::DateTime
implements IListener Hear
void .ctor()
int get_level() = get_level() Gauge_Get_Custom_PropLevel
float get_depth() = get_depth() Gauge_get_depth
void Hear(string text)
static void .cctor()
static TextEncoding get_encoding()
void set_stamp(DateTime value)
float get_width() = get_width() Gauge_get_width
"""

# A class of the UI assembly: its managed namespace is not its C++ one.
GRAPHIC = """\
class KovexEngine.UI.Graphic struct GraphicObject : UIBehaviourObject
namespace KovexEngine::UI
abstract
attribute DisallowMultipleComponent
attribute RequireComponent(RectTransform)
field m_Color private [SerializeField]
field m_Peer private
field m_Names of string[]
void .ctor()
virtual void OnEnable() is GraphicHooks::OnEnable
virtual void Awake() as Hook is UIBehaviour_Hook
virtual void Start() as Pass
virtual void OnDestroy() as Pass
"""

# A stored record of the UI assembly.
FONT_DATA = """\
class KovexEngine.UI.FontData struct FontDataObject
namespace KovexEngine::UI
attribute Serializable
field m_Font private [SerializeField]
void .ctor()
"""

# An enum, its table one line; a method of another table passes it.
FILL = """\
class KovexEngine.UI.Fill enum
"""

# A class made before the record its fields hold, whose fields name it.
PICKER = """\
class KovexEngine.UI.Picker struct PickerObject : UIBehaviourObject
namespace KovexEngine::UI
native Runtime/UI/PickerBindings.cpp
declared ahead
field m_Link private [SerializeField]
void .ctor() is PickerObject_ctor
virtual void OnEnable()
void SetFill(Fill fill) = SetFill(fill) Picker_CUSTOM_SetFill
"""

# An exception of the engine, derived from the core library's.
HALT = """\
class KovexEngine.Halt : System.Exception
hresult kHaltResult
void .ctor()
"""

PICKER_NATIVE = """\
void Picker_CUSTOM_SetFill(ScriptingObjectPtr self, int32_t fill)
{
}
"""


def run(files):
    """Writes the files into a fresh tree, runs the generator on its tables
    and returns its exit code, its messages and what it wrote."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        tables = sorted(os.path.join(root, rel) for rel in files if rel.endswith(".bindings"))
        out = os.path.join(root, "out")
        result = subprocess.run([sys.executable, TOOL, "--source", root, "--out", out, "--scan", "Runtime"] + tables,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        written = {}
        for base, _, names in os.walk(out):
            for n in names:
                with open(os.path.join(base, n), encoding="utf-8") as f:
                    written[os.path.relpath(os.path.join(base, n), out)] = f.read()
        return result.returncode, result.stdout, written


def good_tree():
    return {
        "Runtime/Math/QuaternionBindings.cpp": NATIVE,
        "Runtime/Gauge/GaugeBindings.cpp": LISTED_MODULE,
        "scripts/engine/Quaternion.bindings": QUATERNION,
        "scripts/engine/Callback.bindings": CALLBACK,
        "scripts/engine/IListener.bindings": LISTENER,
        "scripts/engine/Gauge.bindings": GAUGE,
        "scripts/engine/Clip.bindings": CLIP,
        "scripts/ui/Graphic.bindings": GRAPHIC,
        "scripts/ui/FontData.bindings": FONT_DATA,
        "Runtime/Lens/LensBindings.cpp": LENS_MODULE,
        "Runtime/Lens/LensEffects.cpp": LENS_MODULE,
        "scripts/engine/Lens.bindings": LENS,
        "Runtime/Scripting/OffsetBindings.cpp": OFFSET_NATIVE,
        "scripts/engine/Offset.bindings": OFFSET,
        "scripts/engine/Frame.bindings": FRAME,
        "scripts/engine/FrameCallback.bindings": FRAME_CALLBACK,
        "scripts/ui/Fill.bindings": FILL,
        "scripts/ui/Picker.bindings": PICKER,
        "Runtime/UI/PickerBindings.cpp": PICKER_NATIVE,
        "scripts/engine/Halt.bindings": HALT,
    }


class MakeManagedBindingsTest(unittest.TestCase):
    def test_what_the_tables_make(self):
        code, output, written = run(good_tree())
        self.assertEqual(code, 0, output)
        quaternion = written["scripts/engine/Quaternion.bindings.inc"]
        quaternion_header = written["scripts/engine/Quaternion.bindings.h"]
        cases = [
            # The value type's receiver and the out-parameters by address,
            # one cell for both wrappers.
            (quaternion, 'KOVEX_ICALL(kQuaternion_INTERNAL_CALL_Turn, "KovexEngine.Quaternion::INTERNAL_CALL_Turn(KovexEngine.Quaternion&,'
                   'System.Single,KovexEngine.Vector3&,System.Single&)", void (*)(const Quaternion*, float, Vector3*, '
                   'float*));'),
            (quaternion, "kQuaternion_INTERNAL_CALL_Turn.Get()(self, angle, axis, length);"),
            (quaternion, "kQuaternion_INTERNAL_CALL_Turn.Get()(spin, angle, axis, length);"),
            (quaternion_header, "void Quaternion_TurnRaw(ZarvikObject*, Quaternion* spin, float angle, Vector3* axis, float* length, "
                          "const ZarvikMethod*);"),
            (quaternion_header, "void Quaternion_Turn(Quaternion* self, float angle, Vector3* axis, float* length, const ZarvikMethod*);"),
            # A reference passed by reference: its pointer is the constant.
            (quaternion, 'KOVEX_ICALL(kQuaternion_INTERNAL_CALL_Label, "KovexEngine.Quaternion::INTERNAL_CALL_Label('
                         'System.String&,System.Int16&)", void (*)(ZarvikString* const*, const int16_t*));'),
            (written["Runtime/Scripting/ManagedNativeEntries.h"],
             "void Quaternion_CUSTOM_INTERNAL_CALL_Label(const ScriptingStringPtr* label, const int16_t* code);"),
            # Registered whole, in the table's order.
            (quaternion, '.field("x", &Quaternion::x)\n        .field("m_W", &Quaternion::w, kZarvikFieldPrivate)\n'
                         '        .static_method<&Quaternion_TurnRaw>("Turn")\n'
                   '        .method<&Quaternion_Turn>("Turn")\n        .method<&Quaternion_get_x>("get_x")\n'
                         '        .static_method<&Quaternion_Label>("Label")\n        .done();'),
            # In the engine's own layouts on the native side.
            (written["Runtime/Scripting/ManagedNativeEntries.h"],
             "void Quaternion_CUSTOM_INTERNAL_CALL_Turn(const Quaternionf* spin, float angle, Vector3f* axis, "
             "float* length);"),
            # The delegate's constructor and Invoke.
            (written["scripts/engine/Callback.bindings.inc"],
             "zarvik::DelegateInvoke<void, ZarvikString*, int32_t>(self, text, count);"),
            (written["scripts/engine/Callback.bindings.inc"], "zarvik::corlib().multicast_delegate)"),
            # Its asynchronous pair: the Invoke's parameters, then the
            # callback and the state; the result back through EndInvoke.
            (written["scripts/engine/Callback.bindings.inc"],
             "ZarvikObject* Callback_BeginInvoke(Callback* self, ZarvikString* text, int32_t count, "
             "ZarvikDelegate* callback, ZarvikObject* state, const ZarvikMethod*)\n{\n"
             "    return zarvik::DelegateBeginInvoke<ZarvikString*, int32_t>(self, callback, state, text, count);"),
            (written["scripts/engine/Callback.bindings.inc"],
             "void Callback_EndInvoke(Callback* self, ZarvikObject* result, const ZarvikMethod*)\n{\n"
             "    zarvik::DelegateEndInvoke<void>(self, result);"),
            (written["scripts/engine/Callback.bindings.inc"],
             '.method<&Callback_Invoke>("Invoke")\n        .method<&Callback_BeginInvoke>("BeginInvoke")\n'
             '        .method<&Callback_EndInvoke>("EndInvoke")\n'),
            (written["scripts/engine/Callback.bindings.h"], '#include "platform/zarvik/AsyncCalls.h"'),
            # The interface's slot and the class that fills it.
            (written["scripts/engine/IListener.bindings.inc"], '.method_without_code("Hear", kZarvikMethodAbstract)'),
            (written["scripts/engine/Gauge.bindings.inc"],
             '.implements(IListener::zarvik_class, {zarvik_class_get_method_from_name(Gauge::zarvik_class, "Hear", '
             '1)})'),
            # The listed registrar's calls in its own file (a body a macro of
            # the module makes among them), each body in its line's native
            # signature under the line's place; the engine's list holds the
            # name for it.
            (written["Runtime/Gauge/GaugeBindings.calls.inc"],
             'const ModuleInternalCall kGaugeBindingsCalls[] = {\n'
             '#line 7 "scripts/engine/Gauge.bindings"\n'
             '    ModuleCall<int32_t(ScriptingObjectPtr)>("KovexEngine.Gauge::get_level", &Gauge_Get_Custom_PropLevel),\n'
             '#line 8 "scripts/engine/Gauge.bindings"\n'
             '    ModuleCall<float(ScriptingObjectPtr)>("KovexEngine.Gauge::get_depth", &Gauge_get_depth),\n'
             '#line 13 "scripts/engine/Gauge.bindings"\n'
             '    ModuleCall<float(ScriptingObjectPtr)>("KovexEngine.Gauge::get_width", &Gauge_get_width),\n};\n'),
            (written["Runtime/Scripting/ManagedInternalCalls.inc"], 'ICALL("KovexEngine.Gauge::get_level", nullptr)'),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                self.assertIn(expected, text)
        # C++ callers of a callable table's wrappers leave the method out,
        # and a parameterless static's object.
        clip = written["scripts/engine/Clip.bindings.h"]
        self.assertIn("void Clip_Pop(ZarvikObject* = nullptr, const ZarvikMethod* = nullptr);", clip)
        self.assertIn("void Clip_Push(ZarvikObject*, float depth, const ZarvikMethod* = nullptr);", clip)
        # The UI class's wrappers in its C++ namespace, its key in its own.
        graphic = written["scripts/ui/Graphic.bindings.inc"]
        self.assertIn("namespace KovexEngine::UI\n{\nvoid Graphic_ctor(GraphicObject* self, const ZarvikMethod*);",
                      written["scripts/ui/Graphic.bindings.h"])
        self.assertIn('zarvik::ClassDef<GraphicObject>(image, "KovexEngine.UI", "Graphic", UIBehaviourObject::zarvik_class)\n'
                      '        .flags(kZarvikClassAbstract)\n'
                      '        .attribute(GetAttributeClasses().disallowMultipleComponent)\n'
                      '        .attribute(GetAttributeClasses().requireComponent, RequireComponentInit(RectTransform::zarvik_class))\n'
                      '        .field("m_Color", &GraphicObject::m_Color, kZarvikFieldPrivate)\n'
                      '        .field_attribute(GetAttributeClasses().serializeField)\n'
                      '        .field("m_Peer", &GraphicObject::m_Peer, kZarvikFieldPrivate)\n'
                      '        .typed_field("m_Names", &GraphicObject::m_Names, '
                      '&zarvik_array_class_get(zarvik::corlib().string, 1)->byval_arg, kZarvikFieldPublic)\n'
                      '        .method<&Graphic_ctor>(".ctor")\n'
                      '        .virtual_method<&GraphicHooks::OnEnable>("OnEnable")\n'
                      '        .virtual_method<&UIBehaviour_Hook>("Awake")\n', graphic)
        # A named body is the class's code's to declare.
        self.assertNotIn("OnEnable", written["scripts/ui/Graphic.bindings.h"])
        self.assertNotIn("Hook", written["scripts/ui/Graphic.bindings.h"])
        # A body that several hooks share is declared once.
        self.assertEqual(written["scripts/ui/Graphic.bindings.h"].count("void Graphic_Pass(GraphicObject* self, "
                                                                        "const ZarvikMethod*);"), 1)
        # [Serializable] is the class's flag.
        self.assertIn('"FontData")\n        .flags(0x2000)\n        .field("m_Font", &FontDataObject::m_Font, '
                      'kZarvikFieldPrivate)\n        .field_attribute(GetAttributeClasses().serializeField)\n',
                      written["scripts/ui/FontData.bindings.inc"])
        # The static constructor goes with the declaration, where the class
        # is finished (and its static constructor fixed), not after.
        gauge = written["scripts/engine/Gauge.bindings.inc"]
        declaration = gauge[gauge.index("ZarvikClass* DeclareGaugeClass"):]
        self.assertIn('.static_method<&Gauge_cctor>(".cctor")\n', declaration.split(".done();")[0])
        self.assertEqual(gauge.count('"' + ".cctor" + '"'), 1)
        # A type of the managed runtime's own library, by its own struct.
        self.assertIn("zarvik::Encoding* Gauge_get_encoding(ZarvikObject*, const ZarvikMethod*);",
                      written["scripts/engine/Gauge.bindings.h"])
        self.assertIn("void Gauge_set_stamp(Gauge* self, zarvik::DateTime value, const ZarvikMethod*);",
                      written["scripts/engine/Gauge.bindings.h"])
        # The nested delegate declared between the class's making and its
        # members.
        self.assertIn('    zarvik::ClassDef<Frame> declaring(image, "KovexEngine", "Frame");\n'
                      "    DeclareFrameCallbackClass(image);\n    ZarvikClass* declared =\n    declaring\n"
                      '        .method<&Frame_ctor>(".ctor")\n        .done();',
                      written["scripts/engine/Frame.bindings.inc"])
        # A checked receiver, but not a constructor's or a finaliser's.
        offset = written["scripts/engine/Offset.bindings.inc"]
        self.assertIn("return kOffset_get_left.Get()(zarvik::NullCheck(self));", offset)
        self.assertIn("kOffset_Init.Get()(self);", offset)
        self.assertIn("kOffset_Cleanup.Get()(self);", offset)
        # A receiver's member in its place: the receiver checked, not passed.
        self.assertIn('KOVEX_ICALL(kOffset_Internal_Measure, "KovexEngine.Offset::Internal_Measure(System.IntPtr,'
                      'System.Single)", float (*)(void*, float));', offset)
        self.assertIn("return kOffset_Internal_Measure.Get()(zarvik::NullCheck(self)->m_Ptr, width);", offset)
        self.assertIn("float Offset_CUSTOM_Measure(void* m_Ptr, float width);",
                      written["Runtime/Scripting/ManagedNativeEntries.h"])
        # A nested class in a key: after its outer class, with a slash.
        self.assertIn('"KovexEngine.Offset::Follow(KovexEngine.Frame/FrameCallback)"', offset)
        # The enum, declared from its one line, crosses as an int32_t.
        self.assertEqual(written["scripts/ui/Fill.bindings.inc"].split("\n", 1)[1],
                         "\nZarvikClass* DeclareFillClass(ZarvikImage* image)\n{\n"
                         '    return zarvik::register_enum(image, "KovexEngine.UI", "Fill", zarvik::corlib().int32);\n}\n')
        self.assertIn("ZarvikClass* DeclareFillClass(ZarvikImage* image);", written["scripts/ui/Fill.bindings.h"])
        picker = written["scripts/ui/Picker.bindings.inc"]
        self.assertIn('"KovexEngine.UI.Picker::SetFill(KovexEngine.UI.Fill)", void (*)(PickerObject*, int32_t));', picker)
        self.assertIn("void Picker_CUSTOM_SetFill(ScriptingObjectPtr self, int32_t fill);",
                      written["Runtime/Scripting/ManagedNativeEntries.h"])
        # The class declared ahead: made first, then taken up again for its
        # members and finished.
        self.assertIn("ZarvikClass* DeclarePickerClassAhead(ZarvikImage* image)\n{\n"
                      '    zarvik::ClassDef<PickerObject>(image, "KovexEngine.UI", "Picker", UIBehaviourObject::zarvik_class);\n'
                      "    return PickerObject::zarvik_class;\n}\n", picker)
        self.assertIn("ZarvikClass* DeclarePickerClass(ZarvikImage*)\n{\n    ZarvikClass* declared =\n"
                      "    zarvik::ClassDef<PickerObject>::more()\n"
                      '        .field("m_Link", &PickerObject::m_Link, kZarvikFieldPrivate)\n'
                      "        .field_attribute(GetAttributeClasses().serializeField)\n"
                      '        .method<&PickerObject_ctor>(".ctor")\n'
                      '        .virtual_method<&Picker_OnEnable>("OnEnable")\n        .done();\n', picker)
        self.assertIn("ZarvikClass* DeclarePickerClassAhead(ZarvikImage* image);\nZarvikClass* DeclarePickerClass(ZarvikImage* image);",
                      written["scripts/ui/Picker.bindings.h"])
        # A base of the core library, by its class there.
        self.assertIn('zarvik::ClassDef<Halt>(image, "KovexEngine", "Halt", zarvik::corlib().exception)\n'
                      '        .exception_hresult(kHaltResult)\n'
                      '        .method<&Halt_ctor>(".ctor")\n', written["scripts/engine/Halt.bindings.inc"])
        # An inline wrapper is its header's: not declared again.
        self.assertNotIn("Quaternion_get_x", quaternion_header)

    def test_a_module_body_of_another_signature_does_not_build(self):
        """A listed module's registration file takes each body as its table
        line's native signature: with the bodies as the lines give them it
        compiles; a body whose result or parameters differ does not, and the
        compiler names the table's line."""
        code, output, written = run(good_tree())
        self.assertEqual(code, 0, output)
        bodies = {
            "Gauge_Get_Custom_PropLevel": "int32_t Gauge_Get_Custom_PropLevel(ScriptingObjectPtr)",
            "Gauge_get_depth": "float Gauge_get_depth(ScriptingObjectPtr)",
            "Gauge_get_width": "float Gauge_get_width(ScriptingObjectPtr)",
        }
        cases = [
            (None, None, None),
            ("Gauge_Get_Custom_PropLevel", "double Gauge_Get_Custom_PropLevel(ScriptingObjectPtr)",
             "scripts/engine/Gauge.bindings:7:"),
            ("Gauge_get_depth", "float Gauge_get_depth(ScriptingObjectPtr, int32_t)", "scripts/engine/Gauge.bindings:8:"),
            ("Gauge_get_width", "float Gauge_get_width(const void*)", "scripts/engine/Gauge.bindings:13:"),
        ]
        for body, declaration, failing_line in cases:
            with self.subTest(body=body), tempfile.TemporaryDirectory() as root:
                with open(os.path.join(root, "calls.inc"), "w", encoding="utf-8") as f:
                    f.write(written["Runtime/Gauge/GaugeBindings.calls.inc"])
                declared = dict(bodies)
                if body:
                    declared[body] = declaration
                source = ("#include <cstdint>\ntypedef struct ZarvikObject* ScriptingObjectPtr;\n"
                          "struct ModuleInternalCall\n{\n    const char* name;\n    const void* body;\n};\n"
                          "template <class Signature>\nModuleInternalCall ModuleCall(const char* name, Signature* body)\n"
                          "{\n    return {name, reinterpret_cast<const void*>(body)};\n}\n" +
                          "".join(f"{d} {{ return 0; }}\n" for d in declared.values()) + '#include "calls.inc"\n')
                result = subprocess.run(["c++", "-std=c++20", "-fsyntax-only", "-I", root, "-x", "c++", "-"],
                                        input=source, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        timeout=120)
                if failing_line is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn(failing_line, result.stdout)

    def test_refused_tables(self):
        missing_body = good_tree()
        missing_body["Runtime/Math/QuaternionBindings.cpp"] = "void Other()\n{\n}\n"
        unlisted = good_tree()
        unlisted["Runtime/Gauge/GaugeBindings.cpp"] = LISTED_MODULE.replace(
            '#include "Runtime/Gauge/GaugeBindings.calls.inc"\n', "")
        by_hand = good_tree()
        by_hand["Runtime/Gauge/GaugeBindings.cpp"] = LISTED_MODULE + 'const char* k = "KovexEngine.Gauge::get_level";\n'
        unmade = good_tree()
        unmade["Runtime/Gauge/GaugeBindings.cpp"] = LISTED_MODULE.replace("GAUGE_PROPERTY(depth)\n", "")
        unmade_field = good_tree()
        unmade_field["Runtime/Gauge/GaugeBindings.cpp"] = LISTED_MODULE.replace("GAUGE_FIELD(width, m_Width, float)\n",
                                                                                "")
        unknown_base = good_tree()
        unknown_base["scripts/engine/Halt.bindings"] = HALT.replace("System.Exception", "System.Random").replace(
            "hresult kHaltResult\n", "")
        stray_hresult = good_tree()
        stray_hresult["scripts/engine/Clip.bindings"] = CLIP + "hresult kClipResult\n"
        member_of_static = good_tree()
        member_of_static["scripts/engine/Offset.bindings"] = OFFSET.replace("float Measure", "static float Measure")
        enum_with_field = good_tree()
        enum_with_field["scripts/ui/Fill.bindings"] = FILL + "field value__\n"
        receiver = good_tree()
        receiver["scripts/engine/Quaternion.bindings"] = QUATERNION.replace("(ref self, angle", "(angle")
        second_unregistered = good_tree()
        second_unregistered["Runtime/Lens/LensEffects.cpp"] = LENS_MODULE.split("void RegisterLensCalls")[0]
        stray_nested = good_tree()
        stray_nested["scripts/engine/FrameCallback.bindings"] = FRAME_CALLBACK.replace("nested in Frame\n", "")
        third_registrar = good_tree()
        third_registrar["Runtime/Lens/LensExtra.cpp"] = LENS_MODULE
        cases = [
            (missing_body, "scripts/engine/Quaternion.bindings:5: native body Quaternion_CUSTOM_INTERNAL_CALL_Turn is not defined "
                           "in Runtime/Math/QuaternionBindings.cpp"),
            (unlisted, "scripts/engine/Gauge.bindings:7: Runtime/Gauge/GaugeBindings.cpp does not register its list"),
            (by_hand, "Runtime/Gauge/GaugeBindings.cpp:24: KovexEngine.Gauge::get_level is registered or asked for by "
                      "hand; its table scripts/engine/Gauge.bindings registers it"),
            (unmade, "scripts/engine/Gauge.bindings:8: native body Gauge_get_depth is not defined in "
                     "Runtime/Gauge/GaugeBindings.cpp"),
            (unmade_field, "scripts/engine/Gauge.bindings:13: native body Gauge_get_width is not defined in "
                           "Runtime/Gauge/GaugeBindings.cpp"),
            (unknown_base, "scripts/engine/Halt.bindings: System.Random is not a base of the core library"),
            (stray_hresult, "scripts/engine/Clip.bindings:5: expected 'hresult <constant>' in a class derived from "
                            "System.Exception"),
            (member_of_static, "scripts/engine/Offset.bindings:7: a receiver's member in a static method"),
            (enum_with_field, "scripts/ui/Fill.bindings: an enum's table is its class line"),
            (receiver, "scripts/engine/Quaternion.bindings:6: a value type's call names its receiver: write 'ref self'"),
            (stray_nested, "scripts/engine/Frame.bindings: declares FrameCallback, which is not a table nested in Frame"),
            # Each module a line names registers the call; no other may.
            (second_unregistered, 'scripts/engine/Lens.bindings:3: Runtime/Lens/LensEffects.cpp does not register '
                                  '"KovexEngine.Lens::Render"'),
            (third_registrar, "Runtime/Lens/LensExtra.cpp:6: KovexEngine.Lens::Render is registered or asked for by "
                              "hand; its table scripts/engine/Lens.bindings registers it"),
        ]
        for files, message in cases:
            with self.subTest(message=message):
                code, output, _ = run(files)
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_a_line_says_only_what_differs_from_its_defaults(self):
        """A forwarding line's call is the method's name and its body the
        table's bodies prefix before the call unless the line names them:
        the short lines make what the long ones make."""
        long_form = GAUGE
        short_form = (GAUGE.replace("registrar Runtime/Gauge/GaugeBindings.cpp listed\n",
                                    "registrar Runtime/Gauge/GaugeBindings.cpp listed\nbodies Gauge_\n")
                      .replace("float get_depth() = get_depth() Gauge_get_depth", "float get_depth() = ()")
                      .replace("float get_width() = get_width() Gauge_get_width", "float get_width() = get_width()")
                      .replace("int get_level() = get_level() Gauge_Get_Custom_PropLevel",
                               "int get_level() = () Gauge_Get_Custom_PropLevel"))
        made = []
        for table in (long_form, short_form):
            tree = good_tree()
            tree["scripts/engine/Gauge.bindings"] = table
            code, output, written = run(tree)
            self.assertEqual(code, 0, output)
            calls = "".join(l for l in written["Runtime/Gauge/GaugeBindings.calls.inc"].splitlines(True)
                            if not l.startswith("#line"))
            made.append((calls, written["scripts/engine/Gauge.bindings.inc"], written["scripts/engine/Gauge.bindings.h"]))
        self.assertEqual(made[0], made[1])
        self.assertIn('ModuleCall<float(ScriptingObjectPtr)>("KovexEngine.Gauge::get_depth", &Gauge_get_depth)',
                      made[1][0])

    def test_faulty_lines_stop_the_generator_at_their_line(self):
        """Each faulty line, added to a table that the generator takes, stops
        it with the table's file and line and what is wrong there."""
        where = "scripts/engine/Gauge.bindings:14: "
        cases = [
            ("float Measure(Vectr3 at)\n", "unknown type 'Vectr3': no table, 'type' or 'enum' line declares it"),
            ("float get_depth() = get_depth() Gauge_get_depth\n",
             "a second line for the wrapper Gauge_get_depth (the first is scripts/engine/Gauge.bindings:8); an "
             "overload needs an 'as' suffix of its own"),
            ("float get_depthAt(int level) = get_depthAt(level) Gauge_get_depth\n",
             "Gauge_get_depth is reached as float(ScriptingObjectPtr, int32_t) here but as float(ScriptingObjectPtr) "
             "at scripts/engine/Gauge.bindings:8"),
            ("float get_size\n", "expected a method, '<ret> <name>(<type> <param>, ...)', or another form of line"),
            ("get_size()\n", "a method names its result type before its name"),
            ("public float get_size()\n", "'public' is no modifier (static, virtual, internal or inline)"),
            ("float get_size() as = get_size() Gauge_get_width\n", "'as' names no wrapper suffix"),
            ("float get_size() trailing\n", "unexpected 'trailing' after the method's parameters"),
            ("float get_size() = get_size\n",
             "expected '= [static] [<call>](<argument>, ...) [<NativeBody>]' after the method's parameters"),
            ("float get_size() = get_size()\n",
             "the call get_size names no native body, and the table has no 'bodies <Prefix>' line"),
            ("void .ctor(int size) = (size) Gauge_Make\n", "a call of .ctor is named: '= <call>(<argument>, ...)'"),
            ("bodies\n", "expected 'bodies <Prefix>'"),
            ("float get_size() = get_size() Gauge_get_width in\n", "'in' names no file"),
            ("float get_size() = get_size() Gauge_get_width extra\n", "unexpected 'extra' after the native body"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                tree = good_tree()
                tree["scripts/engine/Gauge.bindings"] = GAUGE + line
                code, output, _ = run(tree)
                self.assertEqual(code, 1, output)
                self.assertEqual(output, f"make-managed-bindings: {where}{message}\n")

    def test_obsolete_class_property_and_enum(self):
        """A class, a property (both accessors, no other method) and a nested
        enum kept for older scripts carry the core library's obsolete
        attribute with their messages; a property with no accessor is
        refused."""
        dial = ("class KovexEngine.UI.Dial struct DialObject : UIBehaviourObject\n"
                "namespace KovexEngine::UI\n"
                'obsolete "Dial is kept for older scenes."\n'
                "bool get_spin()\n"
                "void set_spin(bool value)\n"
                'obsolete spin "Use turn instead (KovexUpgradable) -> turn"\n'
                "bool get_turn()\n")
        mode = ("class KovexEngine.UI.DialMode enum\n"
                "namespace KovexEngine::UI\n"
                "nested in Dial\n"
                'obsolete "Modes are gone."\n')
        code, output, written = run({"scripts/ui/Dial.bindings": dial, "scripts/ui/DialMode.bindings": mode})
        self.assertEqual(code, 0, output)
        self.assertIn('"Dial", UIBehaviourObject::zarvik_class)\n'
                      '        .attribute(GetAttributeClasses().obsolete, ObsoleteInit("Dial is kept for older scenes."))\n'
                      "        .done();", written["scripts/ui/Dial.bindings.inc"])
        spin = '        .method_attribute(GetAttributeClasses().obsolete, ObsoleteInit("Use turn instead (KovexUpgradable) -> turn"))\n'
        self.assertIn('        .method<&Dial_get_spin>("get_spin")\n' + spin +
                      '        .method<&Dial_set_spin>("set_spin")\n' + spin +
                      '        .method<&Dial_get_turn>("get_turn")\n        ;\n', written["scripts/ui/Dial.bindings.inc"])
        self.assertEqual(written["scripts/ui/DialMode.bindings.inc"].split("\n", 1)[1],
                         "\nZarvikClass* DeclareDialModeClass(ZarvikImage* image)\n{\n"
                         '    ZarvikClass* declared = zarvik::register_enum(image, "KovexEngine.UI", "DialMode", '
                         "zarvik::corlib().int32);\n"
                         "    zarvik::ClassDef<ZarvikObject>::more(declared)\n"
                         '        .attribute(GetAttributeClasses().obsolete, ObsoleteInit("Modes are gone."))\n'
                         "        .nested_in(DialObject::zarvik_class)\n        ;\n    return declared;\n}\n")

        code, output, _ = run({"scripts/ui/Dial.bindings": dial.replace("obsolete spin", "obsolete wheel")})
        self.assertEqual(code, 1, output)
        self.assertIn("scripts/ui/Dial.bindings: obsolete wheel, but no get_wheel, set_wheel or method wheel here",
                      output)
        code, output, _ = run({"scripts/ui/Dial.bindings": dial.replace('obsolete "Dial', "obsolete Dial")})
        self.assertEqual(code, 1, output)
        self.assertIn("scripts/ui/Dial.bindings:3: expected 'obsolete [<property>] \"<message>\"'", output)

    def test_attribute_texts_and_numbers(self):
        """An attribute's texts (commas inside kept) and whole numbers reach
        its Init helper as written, beside classes; an argument of another
        kind, an empty one or an unclosed text is refused."""
        dial = ("class KovexEngine.UI.Dial struct DialObject : UIBehaviourObject\n"
                "namespace KovexEngine::UI\n"
                'attribute ComponentMenu("UI/Dial", -12)\n'
                'attribute Tooltip("Turns, then stops.")\n'
                "attribute RequireComponent(RectTransform, Canvas)\n"
                "bool get_spin()\n")
        code, output, written = run({"scripts/ui/Dial.bindings": dial})
        self.assertEqual(code, 0, output)
        self.assertIn('"Dial", UIBehaviourObject::zarvik_class)\n'
                      '        .attribute(GetAttributeClasses().componentMenu, ComponentMenuInit("UI/Dial", -12))\n'
                      '        .attribute(GetAttributeClasses().tooltip, TooltipInit("Turns, then stops."))\n'
                      "        .attribute(GetAttributeClasses().requireComponent, "
                      "RequireComponentInit(RectTransform::zarvik_class, Canvas::zarvik_class))\n"
                      "        .done();", written["scripts/ui/Dial.bindings.inc"])
        kind = "scripts/ui/Dial.bindings:3: an attribute's argument is a class, a \"text\" or a whole number: "
        refusals = [
            ('attribute ComponentMenu("UI/Dial", 1.5)', kind + "1.5"),
            ('attribute ComponentMenu("UI/Dial",)', kind + ","),
            ('attribute ComponentMenu(UI/Dial)', kind + "UI/Dial"),
            ('attribute ComponentMenu("UI/Dial" 3)', kind + '"UI/Dial" 3'),
            ('attribute ComponentMenu("UI/Dial)', "scripts/ui/Dial.bindings:3: expected "
                                                  "'attribute <Name>[(<Argument>, ...)]'"),
            ('attribute Tooltip("say \\"hi\\"")', "scripts/ui/Dial.bindings:3: expected "
                                                     "'attribute <Name>[(<Argument>, ...)]'"),
        ]
        for line, message in refusals:
            with self.subTest(line=line):
                code, output, _ = run({"scripts/ui/Dial.bindings": dial.replace('attribute ComponentMenu("UI/Dial", -12)', line)})
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_field_attributes_with_arguments(self):
        """A field's attributes take texts and whole numbers as a class's
        do, beside those without arguments, each made by its Init helper."""
        dial = ("class KovexEngine.UI.Dial struct DialObject : UIBehaviourObject\n"
                "namespace KovexEngine::UI\n"
                'field m_Turns private [SerializeField] [Tooltip("If it\'s set, turns, then stops.")]\n'
                "field m_Stops [Range(0, 1)]\n"
                "bool get_spin()\n")
        code, output, written = run({"scripts/ui/Dial.bindings": dial})
        self.assertEqual(code, 0, output)
        inc = written["scripts/ui/Dial.bindings.inc"]
        self.assertIn("        .field_attribute(GetAttributeClasses().serializeField)\n"
                      "        .field_attribute(GetAttributeClasses().tooltip, "
                      'TooltipInit("If it\'s set, turns, then stops."))\n', inc)
        self.assertIn("        .field_attribute(GetAttributeClasses().range, RangeInit(0, 1))\n", inc)
        code, output, _ = run({"scripts/ui/Dial.bindings": dial.replace("[Range(0, 1)]", "[Range(0.5)]")})
        self.assertEqual(code, 1, output)
        self.assertIn("scripts/ui/Dial.bindings:4: an attribute's argument is a class, a \"text\" or a whole number: 0.5",
                      output)

    def test_obsolete_interface_slot_by_suffix(self):
        """One of two overloads of an interface, named by its wrapper suffix,
        carries the obsolete attribute; the other slot does not."""
        knob = ("class KovexEngine.UI.IKnob interface\n"
                "namespace KovexEngine::UI\n"
                "void Turn(int steps) as TurnBySteps\n"
                'obsolete TurnBySteps "use IKnob.Turn (float angle) instead"\n'
                "void Turn(float angle)\n")
        code, output, written = run({"scripts/ui/IKnob.bindings": knob})
        self.assertEqual(code, 0, output)
        self.assertIn('        .method_without_code("Turn", kZarvikMethodAbstract)\n'
                      '        .method_attribute(GetAttributeClasses().obsolete, '
                      'ObsoleteInit("use IKnob.Turn (float angle) instead"))\n'
                      '        .method_without_code("Turn", kZarvikMethodAbstract)\n'
                      "        .done();", written["scripts/ui/IKnob.bindings.inc"])

    def test_listed_module_of_a_line(self):
        """A module a line names with "in" registers that call from its own
        generated file when the table says so; such a
        module that still names the key by hand, or that does not include
        its list, is refused."""
        lens_effects = ("void Lens_Render(ScriptingObjectPtr self)\n{\n}\n"
                        '#include "Runtime/Lens/LensEffects.calls.inc"\n'
                        "void RegisterLensEffectsCalls()\n{\n    RegisterModuleCalls(kLensEffectsCalls);\n}\n")
        files = {
            "Runtime/Lens/LensBindings.cpp": "void Lens_Zoom(ScriptingObjectPtr self)\n{\n}\n",
            "Runtime/Lens/LensEffects.cpp": lens_effects,
            "scripts/engine/Lens.bindings": ("class KovexEngine.Lens\n"
                                             "native Runtime/Lens/LensBindings.cpp\n"
                                             "module Runtime/Lens/LensEffects.cpp listed\n"
                                             "void Zoom() = Zoom() Lens_Zoom\n"
                                             "void Render() = Render() Lens_Render in Runtime/Lens/LensEffects.cpp\n"),
        }
        code, output, written = run(files)
        self.assertEqual(code, 0, output)
        self.assertIn('const ModuleInternalCall kLensEffectsCalls[] = {\n#line 5 "scripts/engine/Lens.bindings"\n'
                      '    ModuleCall<void(ScriptingObjectPtr)>("KovexEngine.Lens::Render", &Lens_Render),\n};\n',
                      written["Runtime/Lens/LensEffects.calls.inc"])
        # The engine's list holds the name for the module.
        self.assertIn('ICALL("KovexEngine.Lens::Render", nullptr)\n', written["Runtime/Scripting/ManagedInternalCalls.inc"])
        self.assertIn('ICALL("KovexEngine.Lens::Zoom", &Lens_Zoom)\n', written["Runtime/Scripting/ManagedInternalCalls.inc"])
        by_hand = dict(files)
        by_hand["Runtime/Lens/LensEffects.cpp"] = lens_effects + 'const char* k = "KovexEngine.Lens::Render";\n'
        unlisted = dict(files)
        unlisted["Runtime/Lens/LensEffects.cpp"] = lens_effects.replace('#include "Runtime/Lens/LensEffects.calls.inc"\n', "")
        misspelt = dict(files)
        misspelt["scripts/engine/Lens.bindings"] = files["scripts/engine/Lens.bindings"].replace(" listed\n", "\n")
        for tree, message in [
                (by_hand, "Runtime/Lens/LensEffects.cpp:9: KovexEngine.Lens::Render is registered or asked for by hand"),
                (unlisted, "scripts/engine/Lens.bindings:5: Runtime/Lens/LensEffects.cpp does not register its list"),
                (misspelt, "scripts/engine/Lens.bindings:3: expected 'module <file> listed'")]:
            with self.subTest(message=message):
                code, output, _ = run(tree)
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_member_of_a_parameter(self):
        """A call takes the members of a parameter passed by value (a ray's
        origin and direction), each spelt in the key as its type, by
        address from a copy under "ref"; one cell serves the line that
        passes the vectors themselves. A member of a parameter passed by
        address is refused."""
        native = ("bool Probe_CUSTOM_Cast(const Vector3f* origin, const Vector3f* direction, float distance)\n{\n"
                  "    return false;\n}\n")
        table = ("class KovexEngine.Probe struct ZarvikObject\n"
                 "native Runtime/Probe/ProbeBindings.cpp\n"
                 "static bool Cast(Vector3 origin, Vector3 direction, float distance) = "
                 "Cast(ref origin, ref direction, distance) Probe_CUSTOM_Cast\n"
                 "static bool Cast(Ray ray, float distance) as CastRay = "
                 "Cast(ref Vector3 ray.m_Origin, ref Vector3 ray.m_Direction, distance) Probe_CUSTOM_Cast\n"
                 "static bool Cast(Ray ray) as CastAlong = Cast(ref Vector3 ray.m_Origin, ref Vector3 ray.m_Direction, "
                 "float ray.m_Length) Probe_CUSTOM_Cast\n")
        files = {"Runtime/Probe/ProbeBindings.cpp": native, "scripts/engine/Probe.bindings": table,
                 "scripts/engine/Ray.bindings": "class KovexEngine.Ray value\nfield m_Origin\nfield m_Direction\n"}
        code, output, written = run(files)
        self.assertEqual(code, 0, output)
        probe = written["scripts/engine/Probe.bindings.inc"]
        self.assertEqual(probe.count("KOVEX_ICALL("), 1, probe)
        self.assertIn('"KovexEngine.Probe::Cast(KovexEngine.Vector3&,KovexEngine.Vector3&,System.Single)"', probe)
        self.assertIn("bool Probe_CastRay(ZarvikObject*, Ray ray, float distance, const ZarvikMethod*)\n{\n"
                      "    const Vector3 arg0 = ray.m_Origin;\n    const Vector3 arg1 = ray.m_Direction;\n"
                      "    return kProbe_Cast.Get()(&arg0, &arg1, distance);\n}\n", probe)
        self.assertIn("return kProbe_Cast.Get()(&arg0, &arg1, ray.m_Length);", probe)
        by_address = dict(files)
        by_address["scripts/engine/Probe.bindings"] = table.replace("Cast(Ray ray, float", "Cast(ref Ray ray, float")
        code, output, _ = run(by_address)
        self.assertEqual(code, 1, output)
        self.assertIn("scripts/engine/Probe.bindings:4: 'ray' is not a parameter passed by value", output)

    def test_constant_of_several_values(self):
        """A constant made of several values (a point from the coordinates a
        method takes) is one argument, made as its type, by address under
        "ref"; one cell serves it and the line that passes the point."""
        native = "void Pin_CUSTOM_Place(ScriptingObjectPtr self, const Vector3f* point, int32_t layer)\n{\n}\n"
        table = ("class KovexEngine.Pin\n"
                 "native Runtime/Pin/PinBindings.cpp\n"
                 "void Place(Vector3 point) = Place(ref point, int{0}) Pin_CUSTOM_Place\n"
                 "void Place(float x, float y, float z) as PlaceXYZ = Place(ref Vector3{x, y, z}, int{0}) Pin_CUSTOM_Place\n")
        code, output, written = run({"Runtime/Pin/PinBindings.cpp": native, "scripts/engine/Pin.bindings": table})
        self.assertEqual(code, 0, output)
        pin = written["scripts/engine/Pin.bindings.inc"]
        self.assertEqual(pin.count("KOVEX_ICALL("), 1, pin)
        self.assertIn("void Pin_PlaceXYZ(Pin* self, float x, float y, float z, const ZarvikMethod*)\n{\n"
                      "    const Vector3 arg0 = Vector3{x, y, z};\n    kPin_Place.Get()(self, &arg0, 0);\n}\n", pin)

    def test_accessors_of_members(self):
        """An accessor line reads or writes the receiver's member: a class's
        receiver checked, a value type's read at its address; registered as
        any method. An accessor with the wrong shape is refused."""
        hit = "class KovexEngine.Hit value\nfield m_Point private\nVector3 get_point() reads m_Point\n"
        font = ("class KovexEngine.Face\n"
                "type FrameCallback\n"
                "field m_Callback private\n"
                "FrameCallback get_callback() reads m_Callback\n"
                "void set_callback(FrameCallback value) writes m_Callback\n"
                "float get_size() as Size reads m_Size\n")
        files = {"scripts/engine/Hit.bindings": hit, "scripts/engine/Face.bindings": font}
        code, output, written = run(files)
        self.assertEqual(code, 0, output)
        self.assertIn("Vector3 Hit_get_point(Hit* self, const ZarvikMethod*)\n{\n    return self->m_Point;\n}\n",
                      written["scripts/engine/Hit.bindings.inc"])
        face = written["scripts/engine/Face.bindings.inc"]
        self.assertIn("FrameCallback* Face_get_callback(Face* self, const ZarvikMethod*)\n{\n"
                      "    return zarvik::NullCheck(self)->m_Callback;\n}\n", face)
        self.assertIn("void Face_set_callback(Face* self, FrameCallback* value, const ZarvikMethod*)\n{\n"
                      "    zarvik::NullCheck(self)->m_Callback = value;\n}\n", face)
        self.assertIn("float Face_Size(Face* self, const ZarvikMethod*)\n{\n    return zarvik::NullCheck(self)->m_Size;",
                      face)
        self.assertIn('.method<&Face_set_callback>("set_callback")\n        .method<&Face_Size>("get_size")\n', face)
        self.assertIn("float Face_Size(Face* self, const ZarvikMethod*);", written["scripts/engine/Face.bindings.h"])
        for line, message in [
                ("float get_width(int level) reads m_Width\n", "a member is read by an instance method of no parameter"),
                ("static float get_width() reads m_Width\n", "a member is read by an instance method of no parameter"),
                ("bool set_width(float value) writes m_Width\n", "written by one of one parameter that returns nothing"),
                ("float get_width() = get_width() Face_get_width reads m_Width\n",
                 "an accessor of a member forwards to no call")]:
            with self.subTest(line=line):
                code, output, _ = run({"scripts/engine/Face.bindings": font + line})
                self.assertEqual(code, 1, output)
                self.assertIn("scripts/engine/Face.bindings:7: ", output)
                self.assertIn(message, output)

    def test_calls_another_method_or_does_nothing(self):
        """An overload that fills in a default calls the table's method of
        the suffix named, with its parameters and the constants given (a
        static one with no object); a constructor with nothing to set has an
        empty body, and so have messages that share one default, once,
        their parameters unnamed. A call of no method, of the wrong count, or of an
        instance method from a static one is refused."""
        table = ("class KovexEngine.Sheet\n"
                 "void .ctor() does nothing\n"
                 "virtual void OnFold(Sheet other, int layer) as OnPage does nothing\n"
                 "virtual void OnTurn(Sheet other, int layer) as OnPage does nothing\n"
                 "void Fill(Color[] colors) calls FillLevel(colors, int{0})\n"
                 "void Fill(Color[] colors, int level) as FillLevel\n"
                 "static float Cast(float distance) calls CastDepth(distance, float{-kInfinity}, float{kInfinity})\n"
                 "static float Cast(float distance, float near, float far) as CastDepth\n")
        code, output, written = run({"scripts/engine/Sheet.bindings": table})
        self.assertEqual(code, 0, output)
        sheet = written["scripts/engine/Sheet.bindings.inc"]
        self.assertIn("void Sheet_ctor(Sheet*, const ZarvikMethod*)\n{\n}\n", sheet)
        page = "void Sheet_OnPage(Sheet*, Sheet*, int32_t, const ZarvikMethod*)\n{\n}\n"
        self.assertEqual(sheet.count(page), 1, sheet)
        self.assertIn('.virtual_method<&Sheet_OnPage>("OnFold")', sheet)
        self.assertIn('.virtual_method<&Sheet_OnPage>("OnTurn")', sheet)
        self.assertIn("void Sheet_Fill(Sheet* self, ZarvikArray* colors, const ZarvikMethod*)\n{\n"
                      "    Sheet_FillLevel(self, colors, 0, nullptr);\n}\n", sheet)
        self.assertIn("float Sheet_Cast(ZarvikObject*, float distance, const ZarvikMethod*)\n{\n"
                      "    return Sheet_CastDepth(nullptr, distance, -kInfinity, kInfinity, nullptr);\n}\n", sheet)
        self.assertIn('.method<&Sheet_ctor>(".ctor")', sheet)
        self.assertIn('.method<&Sheet_Fill>("Fill")', sheet)
        for old, new, message in [
                ("calls FillLevel(colors, int{0})", "calls FillDepth(colors, int{0})",
                 "FillDepth is not one method of this table taking 2 arguments"),
                ("calls FillLevel(colors, int{0})", "calls FillLevel(colors)",
                 "FillLevel is not one method of this table taking 1 arguments"),
                ("calls FillLevel(colors, int{0})", "calls FillLevel(pixels, int{0})",
                 "'pixels' is neither a parameter nor a constant"),
                ("void Fill(Color[] colors) calls", "static void Fill(Color[] colors) calls",
                 "a static method calls an instance method"),
                ("void .ctor() does nothing", "int .ctor() does nothing",
                 "a method that does nothing returns nothing")]:
            with self.subTest(message=message):
                code, output, _ = run({"scripts/engine/Sheet.bindings": table.replace(old, new)})
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_makes_an_object(self):
        """A factory makes an object of the class it returns and runs that
        class's constructor of the suffix named with its parameters and
        constants; an instance method may pass its receiver (an enumerator
        over it). One that returns no class, or passes a name it lacks, is
        refused."""
        table = ("class KovexEngine.Sheet\n"
                 "type SheetWalker\n"
                 "void .ctor(int width, bool linear) as ctor_size\n"
                 "static Sheet Create(int width) makes ctor_size(width, bool{false})\n"
                 "SheetWalker GetEnumerator() makes ctor(self)\n")
        code, output, written = run({"scripts/engine/Sheet.bindings": table})
        self.assertEqual(code, 0, output)
        sheet = written["scripts/engine/Sheet.bindings.inc"]
        self.assertIn("Sheet* Sheet_Create(ZarvikObject*, int32_t width, const ZarvikMethod*)\n{\n"
                      "    auto* made = reinterpret_cast<Sheet*>(zarvik_object_new(Sheet::zarvik_class));\n"
                      "    Sheet_ctor_size(made, width, false, nullptr);\n    return made;\n}\n", sheet)
        self.assertIn("SheetWalker* Sheet_GetEnumerator(Sheet* self, const ZarvikMethod*)\n{\n"
                      "    auto* made = reinterpret_cast<SheetWalker*>(zarvik_object_new(SheetWalker::zarvik_class));\n"
                      "    SheetWalker_ctor(made, self, nullptr);\n", sheet)
        for old, new, message in [
                ("static Sheet Create(int width)", "static int Create(int width)", "a method that makes an object returns a class"),
                ("makes ctor(self)", "makes ctor(outer)", "'outer' is neither a parameter, self nor a constant"),
                ("static Sheet Create(int width) makes ctor_size(width, bool{false})",
                 "static Sheet Create(int width) makes ctor_size(self, bool{false})",
                 "'self' is neither a parameter, self nor a constant")]:
            with self.subTest(message=message):
                code, output, _ = run({"scripts/engine/Sheet.bindings": table.replace(old, new)})
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_nested_names_generic_arities_and_array_slots(self):
        """Two classes nested under one name, one of them with its functions
        named in its table; generic classes of one to two arguments, spelt
        with their arity; a field per element of a member array; and a
        malformed functions line refused."""
        board = ("class KovexEngine.Board : Panel\n"
                 "type GUIStyle\n"
                 "declares BoardEnumerator\n"
                 "field m_Font private\n"
                 "field m_Left = m_Slots[0] private [SerializeField]\n"
                 "field m_Right = m_Slots[1] private [SerializeField]\n"
                 "GUIStyle get_left() is Board_GetSlot<0>\n"
                 "BoardEnumerator GetEnumerator()\n")
        board_enumerator = ("class KovexEngine.Enumerator struct BoardEnumerator\n"
                            "nested in Board\n"
                            "functions BoardEnumerator\n"
                            "virtual bool MoveNext()\n")
        shelf = "class KovexEngine.Shelf\nvoid .ctor()\n"
        shelf_enumerator = ("class KovexEngine.Enumerator struct ShelfEnumerator\n"
                            "nested in Shelf\n"
                            "virtual bool MoveNext()\n")
        signal = "class KovexEngine.Events.Signal`1 struct SignalOf<1> : SignalBase\nfield m_Args private\n"
        cached = "class KovexEngine.Events.CachedSignal`1 struct CachedSignal : SignalOf<1>\n"
        action = "class KovexEngine.Events.Action`2 struct ActionOf<2> : System.MulticastDelegate sealed\n"
        files = {"scripts/engine/Board.bindings": board, "scripts/engine/BoardEnumerator.bindings": board_enumerator,
                 "scripts/engine/Shelf.bindings": shelf, "scripts/engine/ShelfEnumerator.bindings": shelf_enumerator,
                 "scripts/engine/SignalOf1.bindings": signal, "scripts/engine/CachedSignalOf1.bindings": cached,
                 "scripts/engine/ActionOf2.bindings": action}
        code, output, written = run(files)
        self.assertEqual(code, 0, output)
        board_source = written["scripts/engine/Board.bindings.inc"]
        cases = [
            # The enumerator its table names: its functions and its place
            # in its outer class's declaration; the other keeps its name.
            (written["scripts/engine/BoardEnumerator.bindings.h"],
             "ZarvikClass* DeclareBoardEnumeratorClass(ZarvikImage* image);\nvoid RegisterBoardEnumeratorMethods();"),
            (written["scripts/engine/BoardEnumerator.bindings.inc"],
             'zarvik::ClassDef<BoardEnumerator>(image, "KovexEngine", "Enumerator")\n'
             "        .nested_in(Board::zarvik_class)\n"
             '        .virtual_method<&BoardEnumerator_MoveNext>("MoveNext")\n'),
            (board_source, '    zarvik::ClassDef<Board> declaring(image, "KovexEngine", "Board", Panel::zarvik_class);\n'
                           "    DeclareBoardEnumeratorClass(image);\n"),
            (written["scripts/engine/Board.bindings.h"],
             "BoardEnumerator* Board_GetEnumerator(Board* self, const ZarvikMethod*);"),
            (written["scripts/engine/ShelfEnumerator.bindings.h"], "ZarvikClass* DeclareEnumeratorClass(ZarvikImage* image);"),
            # Each slot of the array a field at its element's place.
            (board_source, '        .field("m_Font", &Board::m_Font, kZarvikFieldPrivate)\n'
                           '        .element_field<0>("m_Left", &Board::m_Slots, kZarvikFieldPrivate)\n'
                           "        .field_attribute(GetAttributeClasses().serializeField)\n"
                           '        .element_field<1>("m_Right", &Board::m_Slots, kZarvikFieldPrivate)\n'
                           "        .field_attribute(GetAttributeClasses().serializeField)\n"),
            (board_source, '        .method<&Board_GetSlot<0>>("get_left")\n'),
            # A generic class: its managed name with its arity, its
            # functions with the arity spelt out, its struct a template's.
            (written["scripts/engine/SignalOf1.bindings.inc"],
             "ZarvikClass* DeclareSignalOf1Class(ZarvikImage* image)\n{\n    ZarvikClass* declared =\n"
             '    zarvik::ClassDef<SignalOf<1>>(image, "KovexEngine.Events", "Signal`1", SignalBase::zarvik_class)\n'
             '        .field("m_Args", &SignalOf<1>::m_Args, kZarvikFieldPrivate)\n        .done();'),
            (written["scripts/engine/SignalOf1.bindings.h"], "void RegisterSignalOf1Methods();"),
            (written["scripts/engine/CachedSignalOf1.bindings.inc"],
             '"KovexEngine.Events", "CachedSignal`1", SignalOf<1>::zarvik_class)'),
            (written["scripts/engine/ActionOf2.bindings.inc"],
             '    zarvik::ClassDef<ActionOf<2>>(image, "KovexEngine.Events", "Action`2", '
             "zarvik::corlib().multicast_delegate)\n        .flags(kZarvikClassSealed)\n"),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                self.assertIn(expected, text)

        files["scripts/engine/BoardEnumerator.bindings"] = board_enumerator.replace("functions BoardEnumerator",
                                                                                    "functions Board Enumerator")
        code, output, _ = run(files)
        self.assertEqual(code, 1, output)
        self.assertIn("scripts/engine/BoardEnumerator.bindings:3: expected 'functions <Stem>'", output)
    def test_static_event_and_its_raisers(self):
        """A static event: its private static field, its add_ and remove_
        over the field with the handler cast back to its delegate, and the
        methods that call its handlers with their parameters; a raiser of no
        event of the table and an event without statics are refused."""
        board = ("class KovexEngine.Board\n"
                 "declares BoardCallback\n"
                 "statics BoardStatics\n"
                 "void .ctor()\n"
                 "static event BoardCallback boardChanged\n"
                 "static void SendBoardChanged(Board board) raises boardChanged\n")
        callback = "class KovexEngine.BoardCallback delegate\nnested in Board\nvoid Invoke(Board board)\n"
        code, output, written = run({"scripts/engine/Board.bindings": board,
                                     "scripts/engine/BoardCallback.bindings": callback})
        self.assertEqual(code, 0, output)
        source = written["scripts/engine/Board.bindings.inc"]
        for expected in [
                "void Board_add_boardChanged(ZarvikObject*, BoardCallback* handler, const ZarvikMethod*)\n{\n"
                "    BoardStatics* statics = zarvik::Statics<BoardStatics>(Board::zarvik_class);\n"
                "    statics->boardChanged = reinterpret_cast<BoardCallback*>(ZarvikCastClassOrThrow(\n"
                "        reinterpret_cast<ZarvikObject*>(zarvik_delegate_combine(statics->boardChanged, handler)),\n"
                "        BoardCallback::zarvik_class));\n}\n",
                "zarvik_delegate_remove(statics->boardChanged, handler)",
                "void Board_SendBoardChanged(ZarvikObject*, Board* board, const ZarvikMethod*)\n{\n"
                "    if (BoardCallback* handlers = zarvik::Statics<BoardStatics>(Board::zarvik_class)->boardChanged)\n"
                "        BoardCallback_Invoke(handlers, board, nullptr);\n}\n",
                '        .static_method<&Board_add_boardChanged>("add_boardChanged")\n'
                '        .static_method<&Board_remove_boardChanged>("remove_boardChanged")\n'
                '        .static_method<&Board_SendBoardChanged>("SendBoardChanged")\n',
                '        .static_field("boardChanged", &BoardStatics::boardChanged, kZarvikFieldPrivate)\n']:
            with self.subTest(expected=expected):
                self.assertIn(expected, source)
        self.assertIn("void Board_remove_boardChanged(ZarvikObject*, BoardCallback* handler, const ZarvikMethod*);",
                      written["scripts/engine/Board.bindings.h"])

        files = {"scripts/engine/BoardCallback.bindings": callback}
        cases = [
            (board.replace("raises boardChanged", "raises boardMoved"),
             "scripts/engine/Board.bindings:6: raises boardMoved, which is no static event of this table"),
            (board.replace("statics BoardStatics\n", ""),
             "scripts/engine/Board.bindings:4: a static event but no 'statics' line above"),
        ]
        for table, message in cases:
            with self.subTest(message=message):
                code, output, _ = run(dict(files, **{"scripts/engine/Board.bindings": table}))
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_forwarding_bodies_of_a_static_class_with_a_static_constructor(self):
        """A constant made by a call, a parameter the call does not pass left
        unnamed, and the static constructor run first in each static
        forwarding body when the table says so (not in an instance's)."""
        native = ("bool Chart_CUSTOM_Hit(ScriptingObjectPtr self)\n{\n    return false;\n}\n"
                  "void Chart_CUSTOM_Label(ScriptingStringPtr text, int32_t size)\n{\n}\n")
        chart = ("class KovexEngine.Chart\n"
                 "native Runtime/Chart/ChartBindings.cpp\n"
                 "statics ChartStatics\n"
                 "static constructor first\n"
                 "type Camera\n"
                 "static void .cctor()\n"
                 'static void Label(int size) = Label(string{zarvik_string_new("chart")}, size) Chart_CUSTOM_Label\n'
                 "bool Hit(Vector2 point, Camera camera) = Hit() Chart_CUSTOM_Hit\n")
        code, output, written = run({"Runtime/Chart/ChartBindings.cpp": native, "scripts/engine/Chart.bindings": chart})
        self.assertEqual(code, 0, output)
        source = written["scripts/engine/Chart.bindings.inc"]
        self.assertIn("void Chart_Label(ZarvikObject*, int32_t size, const ZarvikMethod*)\n{\n"
                      "    zarvik::ClassInit(Chart::zarvik_class);\n"
                      '    kChart_Label.Get()(zarvik_string_new("chart"), size);\n}\n', source)
        self.assertIn("bool Chart_Hit(Chart* self, Vector2, Camera*, const ZarvikMethod*)\n{\n"
                      "    return kChart_Hit.Get()(self);\n}\n", source)
        self.assertIn("bool Chart_Hit(Chart* self, Vector2 point, Camera* camera, const ZarvikMethod*);",
                      written["scripts/engine/Chart.bindings.h"])
        self.assertEqual(source.count("ClassInit"), 1)

    def test_bound_calls(self):
        """A bound line's wrapper, inline in the header, calls its bound body
        directly, the result returned and the parameters by value, each
        value type checked to travel as the engine's; the registered body
        keeps its key (listed, with a cell only for a line that is not
        bound) and its declaration, and the bound body is declared beside
        it and in the header. A
        bound body that is not defined, a module's, one outside the bridge
        and a call that passes more than the receiver, the parameters and
        the result are refused."""
        native = ("Vector3f Dial_Bound_get_point(ScriptingObjectPtr self)\n{\n    return Vector3f();\n}\n"
                  "void Dial_CUSTOM_INTERNAL_get_point(ScriptingObjectPtr self, Vector3f* value)\n{\n}\n"
                  "void Dial_Bound_Turn(ScriptingObjectPtr self, Vector3f axis, float angle)\n{\n}\n"
                  "void Dial_CUSTOM_INTERNAL_CALL_Turn(ScriptingObjectPtr self, const Vector3f* axis, float angle)\n"
                  "{\n}\n")
        table = ("class KovexEngine.Dial\n"
                 "native Runtime/Scripting/Bindings/DialBindings.cpp\n"
                 "checked\n"
                 "Vector3 get_point() = INTERNAL_get_point(out) Dial_CUSTOM_INTERNAL_get_point bound Dial_Bound_get_point\n"
                 "void Turn(Vector3 axis, float angle) = INTERNAL_CALL_Turn(self, ref axis, angle) "
                 "Dial_CUSTOM_INTERNAL_CALL_Turn bound Dial_Bound_Turn\n"
                 "void Reset() = INTERNAL_CALL_Turn(self, ref Vector3{0, 0, 0}, float{0}) Dial_CUSTOM_INTERNAL_CALL_Turn\n")
        files = {"Runtime/Scripting/Bindings/DialBindings.cpp": native, "scripts/engine/Dial.bindings": table}
        code, output, written = run(files)
        self.assertEqual(code, 0, output)
        dial = written["scripts/engine/Dial.bindings.inc"]
        header = written["scripts/engine/Dial.bindings.h"]
        entries = written["Runtime/Scripting/ManagedNativeEntries.h"]
        cases = [
            (header, "inline Vector3 Dial_get_point(Dial* self, const ZarvikMethod*)\n{\n"
                     "    static_assert(kPassedAlike<Vector3, ::Vector3f>);\n"
                     "    return BoundCall<Vector3 (*)(Dial*)>(&::Dial_Bound_get_point)(zarvik::NullCheck(self));\n}\n"),
            (header, "inline void Dial_Turn(Dial* self, Vector3 axis, float angle, const ZarvikMethod*)\n{\n"
                     "    static_assert(kPassedAlike<Vector3, ::Vector3f>);\n"
                     "    BoundCall<void (*)(Dial*, Vector3, float)>(&::Dial_Bound_Turn)(zarvik::NullCheck(self), axis, "
                     "angle);\n}\n"),
            # The header declares the bodies in the bridge's own types.
            (header, '#include "Runtime/Core/Math/Vector3.h"\n#include "Runtime/Scripting/ScriptingTypes.h"\n'
                     '#include "scripts/engine/BoundCall.h"\n'),
            (header, "Vector3f Dial_Bound_get_point(ScriptingObjectPtr self);\n"
                     "void Dial_Bound_Turn(ScriptingObjectPtr self, Vector3f axis, float angle);\n\nnamespace"),
            (header, "void Dial_Reset(Dial* self, const ZarvikMethod*);\n"),
            (dial, ".method<&Dial_get_point>(\"get_point\")"),
            # A key only a bound wrapper uses is listed without a cell; the
            # unbound line of a bound key calls through its cell.
            (dial, 'KOVEX_BOUND_KEY(kDial_INTERNAL_get_point, "KovexEngine.Dial::INTERNAL_get_point(KovexEngine.Vector3&)");'),
            (dial, 'KOVEX_ICALL(kDial_INTERNAL_CALL_Turn, "KovexEngine.Dial::INTERNAL_CALL_Turn(KovexEngine.Dial,'
                   'KovexEngine.Vector3&,System.Single)", void (*)(Dial*, const Vector3*, float));'),
            (dial, "kDial_INTERNAL_CALL_Turn.Get()(zarvik::NullCheck(self), &arg1, 0);"),
            (written["Runtime/Scripting/ManagedInternalCalls.inc"],
             'ICALL("KovexEngine.Dial::INTERNAL_get_point", &Dial_CUSTOM_INTERNAL_get_point)'),
            (entries, "void Dial_CUSTOM_INTERNAL_get_point(ScriptingObjectPtr self, Vector3f* value);\n"),
            (entries, "Vector3f Dial_Bound_get_point(ScriptingObjectPtr self);\n"),
            (entries, "void Dial_Bound_Turn(ScriptingObjectPtr self, Vector3f axis, float angle);\n"),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                self.assertIn(expected, text)
        self.assertEqual(entries.count("Dial_Bound_Turn"), 1)
        self.assertNotIn("Dial_Bound", dial)

        undefined = dict(files)
        undefined["Runtime/Scripting/Bindings/DialBindings.cpp"] = native.replace("Dial_Bound_get_point", "Other")
        outside = {"Runtime/Dial/DialBindings.cpp": native,
                   "scripts/engine/Dial.bindings": table.replace("Runtime/Scripting/Bindings/", "Runtime/Dial/")}
        of_a_module = dict(files)
        of_a_module["Runtime/Dial/DialModule.cpp"] = (native + 'const char* k = "KovexEngine.Dial::INTERNAL_get_point";\n')
        of_a_module["scripts/engine/Dial.bindings"] = table.replace(
            "Dial_CUSTOM_INTERNAL_get_point bound", "Dial_CUSTOM_INTERNAL_get_point in Runtime/Dial/DialModule.cpp bound")
        constant = dict(files)
        constant["scripts/engine/Dial.bindings"] = table.replace(
            "float{0}) Dial_CUSTOM_INTERNAL_CALL_Turn", "float{0}) Dial_CUSTOM_INTERNAL_CALL_Turn bound Dial_Bound_Turn")
        no_call = dict(files)
        no_call["scripts/engine/Dial.bindings"] = table + "void Stop() bound Dial_Bound_Turn\n"
        refusals = [
            (undefined, "scripts/engine/Dial.bindings:4: native body Dial_Bound_get_point is not defined in "
                        "Runtime/Scripting/Bindings/DialBindings.cpp"),
            (outside, "scripts/engine/Dial.bindings:4: a bound body is in the scripting bridge (Runtime/Scripting/)"),
            (of_a_module, "scripts/engine/Dial.bindings:4: a bound body is the table's own, not a module's"),
            (constant, "scripts/engine/Dial.bindings:6: a bound call passes its receiver, its parameters and its "
                       "result only"),
            (no_call, "scripts/engine/Dial.bindings:7: a bound method forwards to a call"),
        ]
        for tree, message in refusals:
            with self.subTest(message=message):
                code, output, _ = run(tree)
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)


    def test_members_typed_by_an_enum(self):
        """Where a table types an enum, the managed results and by-value
        parameters that name it are declared of the enum (found in the
        class's image by its key spelling), wherever the method is
        registered; the wrappers, the keys and the native bodies still pass
        an int32_t. Without "typed" the managed side stays an int. A typed
        enum passed by reference, on an interface's slot, or "typed" on a
        class type is refused."""
        native = ("int Pulse_get_kind(ScriptingObjectPtr self)\n{\n    return 0;\n}\n"
                  "int Pulse_KindFor(ScriptingObjectPtr self, int id)\n{\n    return 0;\n}\n")
        table = ("class KovexEngine.Pulse\n"
                 "native Runtime/Scripting/PulseBindings.cpp\n"
                 "enum PulseKind typed\n"
                 "enum Phase = KovexEngine.Timing.Phase typed\n"
                 "enum Mode\n"
                 "virtual PulseKind Classify(PulseKind kind, int id, Phase phase)\n"
                 "PulseKind get_kind() = get_kind() Pulse_get_kind\n"
                 "PulseKind KindFor(int id) = KindFor(id) Pulse_KindFor\n"
                 "void SetMode(Mode mode)\n")
        files = {"Runtime/Scripting/PulseBindings.cpp": native, "scripts/engine/Pulse.bindings": table}
        code, output, written = run(files)
        self.assertEqual(code, 0, output)
        pulse = written["scripts/engine/Pulse.bindings.inc"]
        header = written["scripts/engine/Pulse.bindings.h"]
        cases = [
            (pulse, '        .virtual_method<&Pulse_Classify>("Classify")\n'
                    '        .enum_result("KovexEngine", "PulseKind")\n'
                    '        .enum_param(0, "KovexEngine", "PulseKind")\n'
                    '        .enum_param(2, "KovexEngine.Timing", "Phase")\n'),
            (pulse, '        .method<&Pulse_get_kind>("get_kind")\n        .enum_result("KovexEngine", "PulseKind")\n'),
            (pulse, '        .method<&Pulse_KindFor>("KindFor")\n        .enum_result("KovexEngine", "PulseKind")\n'
                    '        .method<&Pulse_SetMode>("SetMode")\n        ;\n'),
            (pulse, 'KOVEX_ICALL(kPulse_KindFor, "KovexEngine.Pulse::KindFor(System.Int32)", int32_t (*)(Pulse*, int32_t));'),
            (header, "int32_t Pulse_Classify(Pulse* self, int32_t kind, int32_t id, int32_t phase, const ZarvikMethod*);"),
            (header, "int32_t Pulse_get_kind(Pulse* self, const ZarvikMethod*);"),
            (written["Runtime/Scripting/ManagedNativeEntries.h"], "int32_t Pulse_KindFor(ScriptingObjectPtr self, int32_t id);"),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                self.assertIn(expected, text)
        self.assertNotIn("enum_param(0, \"KovexEngine\", \"Mode\")", pulse)

        by_reference = dict(files)
        by_reference["scripts/engine/Pulse.bindings"] = table + "void Read(out PulseKind kind)\n"
        on_interface = {"scripts/engine/IPulse.bindings": "class KovexEngine.IPulse interface\nenum PulseKind typed\n"
                                                          "void Take(PulseKind kind)\n"}
        typed_class = dict(files)
        typed_class["scripts/engine/Pulse.bindings"] = table + "type Beat = KovexEngine.Beat typed\n"
        for tree, message in [
                (by_reference, "scripts/engine/Pulse.bindings:10: 'kind' is of a typed enum, which is passed by value only"),
                (on_interface, "scripts/engine/IPulse.bindings:3: an interface's slots cannot be typed by an enum"),
                (typed_class, "scripts/engine/Pulse.bindings:10: expected 'enum Name [= Key.Spelling] [typed]'")]:
            with self.subTest(message=message):
                code, output, _ = run(tree)
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

if __name__ == "__main__":
    unittest.main()
