"""The model the tables are read into: the managed types with their
spellings on each side, the table, method and argument records, and the
names and shapes derived from them (wrappers, keys, native signatures)."""

import os


# Managed type: (C++ type of the managed side, key spelling, native type).
SCALARS = {
    "void": ("void", None, "void"),
    "bool": ("bool", "System.Boolean", "bool"),
    "int": ("int32_t", "System.Int32", "int32_t"),
    "uint": ("uint32_t", "System.UInt32", "uint32_t"),
    "long": ("int64_t", "System.Int64", "int64_t"),
    "float": ("float", "System.Single", "float"),
    "double": ("double", "System.Double", "double"),
    "string": ("ZarvikString*", "System.String", "ScriptingStringPtr"),
    "object": ("ZarvikObject*", "System.Object", "ScriptingObjectPtr"),
    "IEnumerator": ("ZarvikObject*", "System.Collections.IEnumerator", "ScriptingObjectPtr"),
    "Type": ("ZarvikObject*", "System.Type", "ScriptingObjectPtr"),
    "Array": ("ZarvikArray*", "System.Array", "ScriptingArrayPtr"),
    "IntPtr": ("void*", "System.IntPtr", "void*"),
    "Exception": ("ZarvikException*", "System.Exception", "ScriptingExceptionPtr"),
    "char": ("char16_t", "System.Char", "uint16_t"),
    "short": ("int16_t", "System.Int16", "int16_t"),
    "byte": ("uint8_t", "System.Byte", "uint8_t"),
}


# Value types: the managed struct and the engine type it matches, with the
# engine header that declares it (None: declared ahead).
VALUES = {
    "Vector2": ("Vector2f", "Runtime/Core/Math/Vector2.h"),
    "Vector3": ("Vector3f", "Runtime/Core/Math/Vector3.h"),
    "Vector4": ("Vector4f", "Runtime/Core/Math/Vector4.h"),
    "Quaternion": ("Quaternionf", "Runtime/Core/Math/Quaternion.h"),
    "Rect": ("Rectf", "Runtime/Core/Math/Rect.h"),
    "Color": ("ColorRGBAf", "Runtime/Core/Math/Color.h"),
    "Matrix4x4": ("Matrix4x4f", None),
}


NAMESPACE = "KovexEngine"


# The classes of the managed runtime's core library a class can derive from.
CORLIB_BASES = {
    "System.Exception": "zarvik::corlib().exception",
    "System.Attribute": "zarvik::corlib().attribute",
    "System.MulticastDelegate": "zarvik::corlib().multicast_delegate",
}


# The interfaces of the managed runtime's core library a class can implement.
CORLIB_INTERFACES = {
    "IDisposable": "zarvik::corlib().idisposable",
    "IEnumerator": "zarvik::corlib().ienumerator",
}


class TableError(Exception):
    pass


class Param:
    def __init__(self, type_, name, by=None):
        self.type = type_
        self.name = name
        self.by = by  # None, "ref" or "out": by address


class CallArg:
    def __init__(self, kind, type_=None, name=None, expr=None):
        self.kind = kind  # "value", "ref", "out", "outparam", "self", "refself"
        self.type = type_
        self.name = name
        self.expr = expr
        self.address = False  # a by-address parameter, passed on as it is


class Method:
    def __init__(self, where):
        self.where = where
        self.modifiers = set()
        self.registrar = None
        self.ret = None
        self.name = None
        self.params = []
        self.suffix = None
        self.call = None
        self.call_args = []
        self.native = None
        self.group = None
        self.static_call = False
        self.body = None  # "is <body>": registered as it is
        self.also = []  # further registrars of the same call
        self.field = None  # "reads"/"writes" <member>: an accessor of the receiver's member
        self.forward = None  # "calls" <Suffix>(<arg>, ...) or "does nothing": a body made here
        self.makes = None  # "makes" <CtorSuffix>(<arg>, ...): a new object of the class returned
        self.event = None  # (kind, event): an event's add_ or remove_, or a method that raises it
        self.bound = None  # "bound" <BoundBody>: the body the wrapper calls directly


class Table:
    def __init__(self, path, rel):
        self.path = path
        self.rel = rel
        self.namespace = None
        self.name = None
        self.struct = None
        self.base = None
        self.native = None
        self.methods = []
        self.groups = ["Methods"]
        self.sealed = False
        self.static = False
        self.members_only = False
        self.registrar = None
        self.listed_modules = set()  # "in" modules that register from the list
        self.fields = []
        self.statics = None
        self.static_fields = []
        self.nested = []
        self.declares = []  # nested classes declared while this one is open
        self.value = False
        self.delegate = False
        self.field_elements = {}  # an array field's element type, when the runtime must know it
        self.interface = False
        self.implements = []
        self.outer = None
        self.listed = False
        self.callable = False
        self.checked = False
        self.types = {}
        self.cpp_namespace = NAMESPACE
        self.abstract = False
        self.attributes = []
        self.hresult = None
        self.field_attributes = {}
        self.obsolete = None  # the class's message, when it is obsolete
        self.obsolete_properties = {}  # property: message
        self.enum = False
        self.ahead = False
        self.functions = None  # the generated functions' stem, when not the class's name
        self.bodies = None  # "bodies <Prefix>": a line's native body is <Prefix><call> unless it names one
        self.events = {}  # a static event's name: its delegate type
        self.cctor_first = False
        self.typed_enums = {}  # an enum's name: its key spelling, for the enums whose members are typed by it
        self.native_struct = None  # a value type's layout as modules above the bridge read it


def function_stem(table):
    """What the class's generated functions and cells are named after: its
    name, a generic class's arity spelt "Of" (ScriptEvent`1: DeclareScriptEventOf1Class),
    unless its table names them."""
    return table.functions or table.name.replace("`", "Of")


def enum_types(tables):
    """The enums with a table, as the types other tables name: an int32_t on
    both sides."""
    return {t.name: ("int32_t", f"{t.namespace}.{t.name}", "int32_t") for t in tables if t.enum}


class Types:
    """Spells a managed type for the managed side, the key and the native side."""

    def __init__(self, tables):
        self.structs = {t.functions or t.name: t for t in tables}
        self.declared = {}
        for t in tables:
            self.declared.update(t.types)
        self.declared.update(enum_types(tables))

    def scalar(self, type_):
        return SCALARS.get(type_) or self.declared.get(type_)

    def check(self, where, type_):
        if type_.endswith("[]"):
            return self.check(where, type_[:-2])
        if not self.scalar(type_) and type_ not in VALUES and type_ not in self.structs:
            raise TableError(f"{where}: unknown type '{type_}': no table, 'type' or 'enum' line declares it")

    def managed(self, type_):
        if type_.endswith("[]"):
            return "ZarvikArray*"
        if self.scalar(type_):
            return self.scalar(type_)[0]
        if type_ in VALUES:
            return type_
        table = self.structs.get(type_)
        if table and table.value:
            return table.struct
        return (table.struct if table else type_) + "*"

    def key(self, type_):
        if type_.endswith("[]"):
            return self.key(type_[:-2]) + "[]"
        if self.scalar(type_):
            return self.scalar(type_)[1]
        table = self.structs.get(type_)
        if table and table.outer:
            # A nested class is spelt after its outer one: KovexEngine.GUI/WindowFunction.
            return f"{self.key(table.outer)}/{table.name}"
        return f"{table.namespace}.{table.name}" if table else f"{NAMESPACE}.{type_}"

    def native(self, type_):
        if type_.endswith("[]"):
            return "ScriptingArrayPtr"
        if self.scalar(type_):
            return self.scalar(type_)[2]
        if type_ in VALUES:
            return VALUES[type_][0]
        table = self.structs.get(type_)
        if table and table.value:
            # A record only a module above the bridge reads: its own layout.
            return table.native_struct or table.struct
        return "ScriptingObjectPtr"


def call_shape(types, table, method):
    """The call's key arguments, its pointer type on the managed side, the
    native declaration's parameters and the call's return type."""
    implicit_self = has_implicit_self(method)
    if implicit_self and table.value:
        raise TableError(f"{method.where}: a value type's call names its receiver: write 'ref self'")
    key, managed, native = [], [], []
    if implicit_self:
        managed.append(f"{table.struct}*")
        native.append("ScriptingObjectPtr self")
    returns_out = False
    for i, a in enumerate(method.call_args):
        if a.kind == "self":
            key.append(f"{table.namespace}.{table.name}")
            managed.append(f"{table.struct}*")
            native.append("ScriptingObjectPtr self")
            continue
        if a.kind == "refself":
            if not table.value:
                raise TableError(f"{method.where}: 'ref self' in a class that is not a value type")
            key.append(f"{table.namespace}.{table.name}&")
            managed.append(f"const {table.struct}*")
            native.append(f"const {types.native(table.name)}* self")
            continue
        types.check(method.where, a.type)
        name = a.name or ("value" if a.kind == "out" else f"arg{i}")
        if a.kind == "member":
            key.append(types.key(a.type))
            managed.append(types.managed(a.type))
            native.append(f"{types.native(a.type)} {name}")
        elif a.kind == "out":
            returns_out = True
            key.append(types.key(a.type) + "&")
            managed.append(types.managed(a.type) + "*")
            native.append(f"{types.native(a.type)}* {name}")
        elif a.kind == "outparam":
            key.append(types.key(a.type) + "&")
            managed.append(types.managed(a.type) + "*")
            native.append(f"{types.native(a.type)}* {name}")
        elif a.kind == "ref":
            key.append(types.key(a.type) + "&")
            managed.append(const_address(types.managed(a.type)))
            native.append(f"{const_address(types.native(a.type))} {name}")
        else:
            key.append(types.key(a.type))
            managed.append(types.managed(a.type))
            native.append(f"{types.native(a.type)} {name}")
    ret = "void" if returns_out else method.ret
    return key, managed, native, ret


def const_address(type_):
    """The address of a value the call reads: a reference's own pointer is
    the constant (a managed string passed by reference is a ZarvikString*
    const*, into which a ZarvikString** converts)."""
    return f"{type_} const*" if type_.endswith("*") else f"const {type_}*"


def has_implicit_self(method):
    return ("static" not in method.modifiers and not method.static_call and
            not any(a.kind in ("self", "refself", "member") for a in method.call_args))


def wrapper_prefix(table):
    """A nested class with a struct of its own named otherwise has its
    wrappers named after the struct (its own name is often its outer's
    Enumerator)."""
    return table.struct if table.outer and table.struct not in (table.name, "ZarvikObject") else function_stem(table)


def wrapper_name(table, method):
    if method.body is not None:
        return method.body
    return f"{wrapper_prefix(table)}_{method.suffix}"


def is_listed(table, method):
    """A call its module registers from the list made here."""
    return (table.listed and method.registrar == table.registrar) or method.registrar in table.listed_modules


def module_calls_file(rel):
    """The registration file of a listed module, beside its source in the
    bindings tree: Runtime/Camera/CameraBindings.cpp's is
    Runtime/Camera/CameraBindings.calls.inc."""
    return os.path.splitext(rel)[0] + ".calls.inc"


def module_calls_array(rel):
    """The name of a listed module's array of calls (kCameraBindingsCalls for
    Runtime/Camera/CameraBindings.cpp): one name a module, as unity builds
    put several modules in one translation unit."""
    return f"k{os.path.splitext(os.path.basename(rel))[0]}Calls"


def declares_class(table):
    """A table with a constructor declares its class; one without leaves the
    declaration (flags, nested types, statics) to the class's .cpp."""
    return not table.members_only


def registers_all_with_declaration(table):
    """A class with no struct of its own (its members cannot be added to
    later), a static class, a value type, a delegate and an interface
    register every member with their declaration."""
    return (table.static or table.value or table.delegate or table.interface or table.enum or
            (table.struct == "ZarvikObject" and not table.members_only))


def implemented_suffixes(table):
    return {suffix for _, _, suffixes in table.implements for suffix in suffixes}


def registered_with_declaration(table, method):
    if "internal" in method.modifiers or table.members_only:
        return False
    if registers_all_with_declaration(table):
        return True
    return is_declared_ctor(method) or method.suffix in implemented_suffixes(table)


def is_declared_ctor(method, table=None):
    """A constructor without parameters, the static constructor and the
    virtual methods (the default constructor, the static one and the vtable
    are fixed when the class is finished) are registered with the class's
    declaration; the other methods, whose types may be declared later, after."""
    if table is not None and table.members_only:
        return False
    return ((method.name == ".ctor" and not method.params) or method.name == ".cctor" or
            "virtual" in method.modifiers)


def element_class(types, name):
    """The class of an array field's elements: the core library's string,
    or a class with a table."""
    if name == "string":
        return "zarvik::corlib().string"
    element = types.structs.get(name)
    if element is None:
        raise TableError(f"an array field's element {name} is neither string nor a class with a table")
    return f"{element.struct}::zarvik_class"


def base_class(table):
    """The base's class: a table's struct, or one of the core library's."""
    if "." in table.base:
        if table.base not in CORLIB_BASES:
            raise TableError(f"{table.rel}: {table.base} is not a base of the core library ({', '.join(CORLIB_BASES)})")
        return CORLIB_BASES[table.base]
    return f"{table.base}::zarvik_class"
