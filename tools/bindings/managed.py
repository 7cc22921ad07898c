"""The managed side made from a table: the wrapper declarations, the
internal-call cells, the forwarding and made bodies, and the class
declaration with its registrations."""

import re

from bindings.model import *  # noqa: F401,F403
from bindings.read import *  # noqa: F401,F403


def event_bodies(types, table):
    """The bodies of a static event's add_ and remove_ (the handler combined
    into the statics' field or taken out of it, the result cast back to the
    event's delegate type) and of the methods that call its handlers with
    their parameters, when it has any."""
    out = []
    statics = f"zarvik::Statics<{table.statics}>({table.struct}::zarvik_class)"
    for method in table.methods:
        if method.event is None:
            continue
        kind, name = method.event
        delegate = types.managed(table.events[name])
        out.append(f"\n{wrapper_signature(types, table, method)}\n{{\n")
        if kind == "raise":
            invoked = types.structs.get(table.events[name])
            if invoked is None or not invoked.delegate:
                raise TableError(f"{method.where}: {table.events[name]} is not a delegate with a table")
            args = ", ".join(["handlers"] + [p.name for p in method.params] + ["nullptr"])
            out.append(f"    if ({delegate} handlers = {statics}->{name})\n")
            out.append(f"        {wrapper_prefix(invoked)}_Invoke({args});\n}}\n")
            continue
        operation = "zarvik_delegate_combine" if kind == "add" else "zarvik_delegate_remove"
        out.append(f"    {table.statics}* statics = {statics};\n")
        out.append(f"    statics->{name} = reinterpret_cast<{delegate}>(ZarvikCastClassOrThrow(\n")
        out.append(f"        reinterpret_cast<ZarvikObject*>({operation}(statics->{name}, handler)),\n")
        out.append(f"        {delegate[:-1]}::zarvik_class));\n}}\n")
    return "".join(out)


def forwarding_signature(types, table, method, declaration=False):
    """A forwarding body's signature, a parameter its call does not pass
    left unnamed (an interface's slot that the call answers without it)."""
    signature = wrapper_signature(types, table, method, declaration)
    passed = " ".join(f"{a.name or ''} {a.expr or ''}" for a in method.call_args)
    for p in method.params:
        if not re.search(rf"\b{re.escape(p.name)}\b", passed):
            declared = f"{types.managed(p.type)}{'*' if p.by else ''} {p.name}"
            signature = re.sub(re.escape(declared) + r"\b", declared.rsplit(" ", 1)[0], signature, count=1)
    return signature


def class_init_lines(table, method):
    """A static method's forwarding body runs the class's static constructor
    first, as a script's call of it would, when the table says so."""
    if not table.cctor_first or "static" not in method.modifiers:
        return []
    return [f"    zarvik::ClassInit({table.struct}::zarvik_class);\n"]


def enum_source(types, table):
    made = f'zarvik::register_enum(image, "{table.namespace}", "{table.name}", zarvik::corlib().int32)'
    out = [f"\nZarvikClass* Declare{function_stem(table)}Class(ZarvikImage* image)\n{{\n"]
    if table.obsolete is None and table.outer is None:
        return "".join(out + [f"    return {made};\n}}\n"])
    # An obsolete or nested enum: marked and placed once it is made (its
    # outer class made first).
    out.append(f"    ZarvikClass* declared = {made};\n    zarvik::ClassDef<ZarvikObject>::more(declared)\n")
    out.extend(obsolete_lines(".attribute", table.obsolete))
    if table.outer:
        outer = types.structs.get(table.outer)
        out.append(f"        .nested_in({outer.struct if outer else table.outer}::zarvik_class)\n")
    return "".join(out + ["        ;\n    return declared;\n}\n"])


def enum_typing(table, method):
    """The managed types of a method's result and parameters that are enums
    the table types its members by: the class's image's enum in place of
    the int32_t both sides pass."""
    def spelt(key):
        name_space, _, name = key.rpartition(".")
        return f'"{name_space}", "{name}"'

    lines = []
    if method.ret in table.typed_enums:
        lines.append(f"        .enum_result({spelt(table.typed_enums[method.ret])})\n")
    for index, param in enumerate(method.params):
        if param.type not in table.typed_enums:
            continue
        if param.by is not None:
            raise TableError(f"{method.where}: '{param.name}' is of a typed enum, which is passed by value only")
        lines.append(f"        .enum_param({index}, {spelt(table.typed_enums[param.type])})\n")
    if lines and table.interface:
        raise TableError(f"{method.where}: an interface's slots cannot be typed by an enum")
    return "".join(lines)


def obsolete_lines(kind, message):
    if message is None:
        return []
    return [f'        {kind}(GetAttributeClasses().obsolete, ObsoleteInit("{message}"))\n']


def class_opening(table, base):
    """The start of the class's declaration: the class made here, or, for
    one declared ahead, made by its Ahead function and taken up again."""
    if not table.ahead:
        return [f'    zarvik::ClassDef<{table.struct}>(image, "{table.namespace}", "{table.name}"{base})\n']
    return [f"    zarvik::ClassDef<{table.struct}>::more()\n"]


def ahead_source(table, base):
    if not table.ahead:
        return []
    return [f"\nZarvikClass* Declare{function_stem(table)}ClassAhead(ZarvikImage* image)\n{{\n",
            f'    zarvik::ClassDef<{table.struct}>(image, "{table.namespace}", "{table.name}"{base});\n',
            f"    return {table.struct}::zarvik_class;\n}}\n"]


def bound_shape(types, table, method):
    """A bound call's arguments as the wrapper passes them, its pointer
    type on the managed side, its native declaration's parameters and its
    return type: the result returned, the parameters by value."""
    if method.registrar:
        raise TableError(f"{method.where}: a bound body is the table's own, not a module's above the bridge")
    if not table.native.startswith("Runtime/Scripting/"):
        raise TableError(f"{method.where}: a bound body is in the scripting bridge (Runtime/Scripting/), which the "
                         "assemblies link")
    checked = table.checked and method.name not in (".ctor", "Finalize")
    receiver = "zarvik::NullCheck(self)" if checked else "self"
    args, managed, native = [], [], []
    if has_implicit_self(method):
        args.append(receiver)
        managed.append(f"{table.struct}*")
        native.append("ScriptingObjectPtr self")
    ret = method.ret
    for a in method.call_args:
        if a.kind == "self":
            args.append(receiver)
            managed.append(f"{table.struct}*")
            native.append("ScriptingObjectPtr self")
        elif a.kind == "out":
            ret = a.type
        elif a.kind in ("value", "ref") and a.expr is None and not a.address:
            types.check(method.where, a.type)
            args.append(a.name)
            managed.append(types.managed(a.type))
            native.append(f"{types.native(a.type)} {a.name}")
        else:
            raise TableError(f"{method.where}: a bound call passes its receiver, its parameters and its result only")
    return args, f"{types.managed(ret)} (*)({', '.join(managed)})", native, ret


def bound_declaration(types, table, method):
    """The bound body's declaration, as the engine's side spells it."""
    _, _, native, ret = bound_shape(types, table, method)
    return f"{types.native(ret)} {method.bound}({', '.join(native)});\n"


def bound_passed_values(method):
    """The value types a bound call passes or returns, each once."""
    passed = [method.ret] + [a.type for a in method.call_args if a.kind in ("value", "ref")]
    return [t for t in dict.fromkeys(passed) if t in VALUES]


def bound_body(types, table, method):
    """A bound wrapper, inline in the class's header: one direct call, each
    value type it passes checked to travel as the engine's does."""
    args, pointer, _, ret = bound_shape(types, table, method)
    lines = [f"    static_assert(kPassedAlike<{t}, ::{VALUES[t][0]}>);\n" for t in bound_passed_values(method)]
    lines += class_init_lines(table, method)
    call = f"BoundCall<{pointer}>(&::{method.bound})({', '.join(args)})"
    lines.append(f"    {call};\n" if ret == "void" else f"    return {call};\n")
    return f"inline {forwarding_signature(types, table, method, declaration=True)}\n{{\n{''.join(lines)}}}\n"


def bound_preamble(types, table):
    """What a header with bound wrappers opens with: the bridge's spelling of
    the types they pass and the declarations of the bodies they call."""
    bound = [m for m in table.methods if m.bound]
    if not bound:
        return []
    headers = sorted({VALUES[t][1] for m in bound for t in bound_passed_values(m) if VALUES[t][1]})
    out = [f'#include "{h}"\n' for h in headers]
    out.append('#include "Runtime/Scripting/ScriptingTypes.h"\n#include "scripts/engine/BoundCall.h"\n\n')
    if any(VALUES[t][1] is None for m in bound for t in bound_passed_values(m)):
        out.append("class Matrix4x4f;\n")
    out.append("// The native bodies the bound wrappers call.\n")
    out.extend(declared_once([bound_declaration(types, table, m) for m in bound]))
    out.append("\n")
    return out


def field_access_bodies(types, table):
    """The bodies of the accessors of the receiver's members."""
    out = []
    for method in table.methods:
        if method.field is None:
            continue
        access, member = method.field
        reads = access == "reads"
        if "static" in method.modifiers or (reads and (method.params or method.ret == "void")) or (
                not reads and (len(method.params) != 1 or method.ret != "void" or method.params[0].by)):
            raise TableError(f"{method.where}: a member is read by an instance method of no parameter, written by "
                             "one of one parameter that returns nothing")
        receiver = "self" if table.value else "zarvik::NullCheck(self)"
        body = f"return {receiver}->{member};" if reads else f"{receiver}->{member} = {method.params[0].name};"
        out.append(f"\n{wrapper_signature(types, table, method)}\n{{\n    {body}\n}}\n")
    return "".join(out)


def body_arguments(method, args, names, kinds):
    """The arguments a made body passes on: the names given as they are,
    each constant (<type>{<expr>}) as its expression."""
    values = []
    for arg in args:
        constant = CONSTANT_RE.match(arg)
        if constant:
            values.append(constant_expression(constant.group(1), constant.group(2)))
        elif arg in names:
            values.append(arg)
        else:
            raise TableError(f"{method.where}: '{arg}' is neither {kinds}")
    return values


def forward_bodies(types, table):
    """The bodies of the methods that call another method of the table, or
    do nothing (one body for the lines of one suffix: a message's default
    that several messages share)."""
    out, empty = [], []
    for method in table.methods:
        if method.forward is None:
            continue
        suffix, args = method.forward
        if not suffix:
            if method.ret != "void":
                raise TableError(f"{method.where}: a method that does nothing returns nothing")
            # Its receiver and parameters unnamed: nothing reads them.
            signature = wrapper_signature(types, table, method, unnamed=True)
            if signature not in empty:
                empty.append(signature)
                out.append(f"\n{signature}\n{{\n}}\n")
            continue
        out.append(f"\n{wrapper_signature(types, table, method)}\n{{\n")
        targets = [m for m in table.methods if m.suffix == suffix and m is not method]
        if len(targets) != 1 or len(targets[0].params) != len(args) or "internal" in targets[0].modifiers:
            raise TableError(f"{method.where}: {suffix} is not one method of this table taking {len(args)} arguments")
        target = targets[0]
        if "static" in method.modifiers and "static" not in target.modifiers:
            raise TableError(f"{method.where}: a static method calls an instance method")
        values = body_arguments(method, args, {p.name for p in method.params}, "a parameter nor a constant")
        receiver = "nullptr" if "static" in target.modifiers else "self"
        call = f"{wrapper_name(table, target)}({', '.join([receiver] + values + ['nullptr'])})"
        out.append(f"    {'' if method.ret == 'void' else 'return '}{call};\n}}\n")
    return "".join(out)


def maker_bodies(types, table):
    """The bodies of the methods that make a new object of the class they
    return and run its constructor."""
    out = []
    for method in table.methods:
        if method.makes is None:
            continue
        suffix, args = method.makes
        made = types.managed(method.ret)
        if not made.endswith("*") or method.ret in SCALARS or method.ret.endswith("[]"):
            raise TableError(f"{method.where}: a method that makes an object returns a class")
        struct = made[:-1]
        names = {p.name for p in method.params} | ({"self"} if "static" not in method.modifiers else set())
        values = body_arguments(method, args, names, "a parameter, self nor a constant")
        out.append(f"\n{wrapper_signature(types, table, method)}\n{{\n"
                   f"    auto* made = reinterpret_cast<{made}>(zarvik_object_new({struct}::zarvik_class));\n"
                   f"    {struct}_{suffix}({', '.join(['made'] + values + ['nullptr'])});\n"
                   "    return made;\n}\n")
    return "".join(out)


def attribute_class(name):
    """The engine's attribute class of an attribute's name."""
    return f"GetAttributeClasses().{name[0].lower()}{name[1:]}"


# The metadata's serializable flag: [Serializable] is kept as a flag, not as
# an attribute.
SERIALIZABLE_FLAG = "0x2000"


def class_form_lines(table):
    """The registrations of the forms parse_class_form reads: an exception's
    result code, the class's flags and attributes, each attribute with its
    arguments (classes, texts, whole numbers) passed to its Init helper."""
    out = []
    if table.hresult:
        out.append(f"        .exception_hresult({table.hresult})\n")
    if table.abstract:
        out.append("        .flags(kZarvikClassAbstract)\n")
    for name, args in table.attributes:
        if name == "Serializable":
            out.append(f"        .flags({SERIALIZABLE_FLAG})\n")
        elif args:
            init = ", ".join(args)
            out.append(f"        .attribute({attribute_class(name)}, {name}Init({init}))\n")
        else:
            out.append(f"        .attribute({attribute_class(name)})\n")
    out.extend(obsolete_lines(".attribute", table.obsolete))
    return out


ELEMENT_RE = re.compile(r"^(\w+)\[(\d+)\]$")


def element_field_line(table, name, member, flags):
    """A field that is one element of a member array (a skin's style slots,
    each a field of its own name): registered at that element's place."""
    array, index = ELEMENT_RE.match(member).groups()
    return f'        .element_field<{index}>("{name}", &{table.struct}::{array}{flags})\n'


def field_attribute_lines(table, name):
    return [f"        .field_attribute({attribute_class(a)}, {a}Init({', '.join(args)}))\n" if args else
            f"        .field_attribute({attribute_class(a)})\n" for a, args in table.field_attributes.get(name, [])]


def wrapper_signature(types, table, method, declaration=False, unnamed=False):
    # A static method's wrapper takes an unused object first, as every
    # static wrapper of the assembly does. A "callable" table's
    # declarations let C++ callers leave that object and the method out.
    # "unnamed": a body that reads neither its receiver nor its parameters.
    defaults = declaration and table.callable
    if "static" in method.modifiers:
        params = [] if "internal" in method.modifiers else ["ZarvikObject*" + (" = nullptr" if defaults and not method.params else "")]
    else:
        # A call that takes no receiver leaves it unnamed.
        params = [f"{table.struct}*" if method.static_call or unnamed else f"{table.struct}* self"]
    params += [f"{types.managed(p.type)}{'*' if p.by else ''}{'' if unnamed else ' ' + p.name}" for p in method.params]
    if "internal" not in method.modifiers:
        params.append("const ZarvikMethod*" + (" = nullptr" if defaults else ""))
    return f"{types.managed(method.ret)} {wrapper_name(table, method)}({', '.join(params)})"


def banner(table_rel):
    return f"// Generated by tools/make-managed-bindings from {table_rel}: edit the table.\n"


def delegate_ctor_signature(table):
    return f"void {wrapper_prefix(table)}_ctor({table.struct}* self, ZarvikObject* target, void* method, const ZarvikMethod*)"


def delegate_async_signatures(types, table):
    """A delegate's BeginInvoke (its Invoke's parameters, then the callback
    and the state; the call's IAsyncResult back) and EndInvoke (that result
    in; the Invoke's result out)."""
    invoke = table.methods[0]
    prefix = wrapper_prefix(table)
    params = [f"{table.struct}* self"] + [f"{types.managed(p.type)} {p.name}" for p in invoke.params]
    begin = (f"ZarvikObject* {prefix}_BeginInvoke({', '.join(params)}, ZarvikDelegate* callback, "
             f"ZarvikObject* state, const ZarvikMethod*)")
    end = f"{types.managed(invoke.ret)} {prefix}_EndInvoke({table.struct}* self, ZarvikObject* result, const ZarvikMethod*)"
    return begin, end


def delegate_async_bodies(types, table):
    """The pair's bodies: the call runs on a thread of its own (AsyncCalls.h)."""
    invoke = table.methods[0]
    begin, end = delegate_async_signatures(types, table)
    kinds = ", ".join(types.managed(p.type) for p in invoke.params)
    args = ", ".join(["self", "callback", "state"] + [p.name for p in invoke.params])
    result = "" if invoke.ret == "void" else "return "
    return (f"\n{begin}\n{{\n    return zarvik::DelegateBeginInvoke<{kinds}>({args});\n}}\n"
            f"\n{end}\n{{\n    {result}zarvik::DelegateEndInvoke<{types.managed(invoke.ret)}>(self, result);\n}}\n")


def delegate_bodies(types, table):
    """A delegate's constructor and Invoke, which calls what it holds."""
    invoke = [m for m in table.methods if m.name == "Invoke"]
    if len(invoke) != 1 or len(table.methods) != 1:
        raise TableError(f"{table.rel}: a delegate has one line, its Invoke")
    method = invoke[0]
    if method.call is not None or method.modifiers:
        raise TableError(f"{method.where}: a delegate's Invoke calls what the delegate holds, nothing else")
    out = [f"\n{delegate_ctor_signature(table)}\n{{\n",
           "    zarvik::DelegateCtor(self, target, static_cast<const ZarvikMethod*>(method));\n}\n"]
    kinds = ", ".join([types.managed(method.ret)] + [types.managed(p.type) for p in method.params])
    args = ", ".join(["self"] + [p.name for p in method.params])
    result = "" if method.ret == "void" else "return "
    out.append(f"\n{wrapper_signature(types, table, method)}\n{{\n")
    out.append(f"    {result}zarvik::DelegateInvoke<{kinds}>({args});\n}}\n")
    out.append(delegate_async_bodies(types, table))
    return "".join(out)


def implementation(types, table, entry):
    """An interface's slots, in order, filled by the methods named."""
    where, interface, suffixes = entry
    interface_table = types.structs.get(interface)
    if interface in CORLIB_INTERFACES:
        interface_class = CORLIB_INTERFACES[interface]
    elif interface_table is not None and interface_table.interface:
        interface_class = f"{interface_table.struct}::zarvik_class"
    else:
        raise TableError(f"{where}: {interface} is not an interface with a table nor one of the core library's")
    lookups = []
    for suffix in suffixes:
        found = [m for m in table.methods if m.suffix == suffix]
        if len(found) != 1:
            raise TableError(f"{where}: no method of this table has the wrapper suffix {suffix}")
        method = found[0]
        same = [m for m in table.methods if m.name == method.name and len(m.params) == len(method.params)]
        if len(same) == 1:
            lookups.append(f'zarvik_class_get_method_from_name({table.struct}::zarvik_class, "{method.name}", '
                           f"{len(method.params)})")
            continue
        # Overloads of one arity (a mesh and a vertex helper) are told apart
        # by their order among the methods registered with the declaration.
        declared = [m for m in same if registered_with_declaration(table, m)]
        if any(m is not method and not registered_with_declaration(table, m) and same.index(m) < same.index(method)
               for m in same):
            raise TableError(f"{where}: {method.name} with {len(method.params)} parameters: an overload before it "
                             "is registered after the declaration")
        lookups.append(f'zarvik::nth_method({table.struct}::zarvik_class, "{method.name}", '
                       f"{len(method.params)}, {declared.index(method)})")
    return f"        .implements({interface_class}, {{{', '.join(lookups)}}})\n"


def managed_header(types, table):
    out = [banner(table.rel), "#pragma once\n\n"]
    if table.delegate:
        out.append('#include "platform/zarvik/AsyncCalls.h"\n\n')
    out.extend(bound_preamble(types, table))
    out.append(f"namespace {table.cpp_namespace}\n{{\n")
    if table.delegate:
        out.append(delegate_ctor_signature(table) + ";\n")
        out.extend(signature + ";\n" for signature in delegate_async_signatures(types, table))
    for method in table.methods:
        if method.bound:
            out.append(bound_body(types, table, method))
        elif "inline" not in method.modifiers and not table.interface and method.body is None:
            out.append(wrapper_signature(types, table, method, declaration=True) + ";\n")
    out = declared_once(out)
    if table.value:
        out.append(f"\nvoid Register{function_stem(table)}(ZarvikImage* image);\n")
    elif declares_class(table):
        if table.ahead:
            out.append(f"\nZarvikClass* Declare{function_stem(table)}ClassAhead(ZarvikImage* image);")
        out.append(f"\nZarvikClass* Declare{function_stem(table)}Class(ZarvikImage* image);\n")
    out.extend(f"void Register{function_stem(table)}{group}();\n" for group in registered_groups(table))
    out.append("}\n")
    return "".join(out)


def declared_once(lines):
    """The lines without a repeated one: a body that several methods share
    (one "as" suffix for many engine hooks) is declared once."""
    kept = []
    for line in lines:
        if line not in kept:
            kept.append(line)
    return kept


def registered_groups(table):
    """The groups registered after the class's declaration: none for a
    class that registers everything with it."""
    return [] if registers_all_with_declaration(table) else table.groups


def managed_source(types, table):
    # Included by the class's .cpp inside its namespace, after its
    # hand-written bodies' helpers.
    if table.enum:
        return banner(table.rel) + enum_source(types, table)
    out = [banner(table.rel), "namespace\n{\n"]
    cells, called = {}, set()
    for method in table.methods:
        if method.call is None:
            continue
        key, managed, _, ret = call_shape(types, table, method)
        full = f"{table.namespace}.{table.name}::{method.call}({','.join(key)})"
        cell = f"k{function_stem(table)}_{method.call}"
        pointer = f"{types.managed(ret)} (*)({', '.join(managed)})"
        if cell in cells and cells[cell] != (full, pointer):
            raise TableError(f"{method.where}: {method.call} is called with another key or shape above")
        cells[cell] = (full, pointer)
        if not method.bound:
            called.add(cell)
    # A key only bound wrappers use has no cell, which nothing would read,
    # but is listed with the cells' keys all the same.
    for cell, (full, pointer) in cells.items():
        if cell in called:
            out.append(f'KOVEX_ICALL({cell}, "{full}", {pointer});\n')
        else:
            out.append(f'KOVEX_BOUND_KEY({cell}, "{full}");\n')
    out.append("}\n")
    if table.delegate:
        out.append(delegate_bodies(types, table))
    for method in table.methods:
        if method.call is None or method.bound:
            continue
        out.append("\n" + forwarding_signature(types, table, method) + "\n{\n")
        out.extend(class_init_lines(table, method))
        checked = table.checked and method.name not in (".ctor", "Finalize")
        receiver = "zarvik::NullCheck(self)" if checked else "self"
        args = [receiver] if has_implicit_self(method) else []
        result = None
        for i, a in enumerate(method.call_args):
            if a.kind in ("self", "refself"):
                args.append(receiver)
            elif a.kind == "member":
                args.append(f"{receiver}->{a.name}")
            elif a.kind == "out":
                result = "result"
                out.append(f"    {types.managed(method.ret)} result{{}};\n")
                args.append("&result")
            elif a.address:
                args.append(a.name)
            elif a.kind == "ref":
                if a.expr is not None:
                    out.append(f"    const {types.managed(a.type)} arg{i} = {a.expr};\n")
                    args.append(f"&arg{i}")
                else:
                    args.append(f"&{a.name}")
            else:
                args.append(a.expr if a.expr is not None else a.name)
        cell = f"k{function_stem(table)}_{method.call}"
        call = f"{cell}.Get()({', '.join(args)})"
        if result is not None:
            out.append(f"    {call};\n    return result;\n}}\n")
        elif method.ret == "void":
            out.append(f"    {call};\n}}\n")
        else:
            out.append(f"    return {call};\n}}\n")
    out.append(field_access_bodies(types, table))
    out.append(forward_bodies(types, table))
    out.append(maker_bodies(types, table))
    out.append(event_bodies(types, table))

    def registration(method):
        accessor = re.match(r"^[gs]et_(\w+)$", method.name)
        obsolete = table.obsolete_properties.get(accessor.group(1)) if accessor else None
        if obsolete is None:
            obsolete = table.obsolete_properties.get(method.suffix)
        marks = "".join(obsolete_lines(".method_attribute", obsolete))
        typing = enum_typing(table, method)
        if table.interface:
            return f'        .method_without_code("{method.name}", kZarvikMethodAbstract)\n' + marks
        kind = ("static_method" if "static" in method.modifiers else
                "virtual_method" if "virtual" in method.modifiers else "method")
        return f'        .{kind}<&{wrapper_name(table, method)}>("{method.name}")\n' + typing + marks

    for group in registered_groups(table):
        out.append(f"\nvoid Register{function_stem(table)}{group}()\n{{\n    zarvik::ClassDef<{table.struct}>::more()\n")
        out.extend(registration(m) for m in table.methods
                   if m.group == group and not registered_with_declaration(table, m) and "internal" not in m.modifiers)
        out.append("        ;\n}\n")
    if not declares_class(table):
        return "".join(out)
    base = f", {base_class(table)}" if table.base else ""
    if table.delegate:
        base = ", zarvik::corlib().multicast_delegate"
    out.extend(ahead_source(table, base))
    made = class_opening(table, base)[0].strip()
    if table.value:
        out.append(f"\nvoid Register{function_stem(table)}(ZarvikImage* image)\n{{\n    {made}\n")
    elif table.declares:
        if table.ahead:
            raise TableError(f"{table.rel}: a class declared ahead cannot declare nested classes")
        out.append(f"\nZarvikClass* Declare{function_stem(table)}Class(ZarvikImage* image)\n{{\n")
        out.append(f'    zarvik::ClassDef<{table.struct}> declaring{made[len(f"zarvik::ClassDef<{table.struct}>"):]};\n')
        for name in table.declares:
            inner = types.structs.get(name)
            if inner is None or inner.outer != table.name:
                raise TableError(f"{table.rel}: declares {name}, which is not a table nested in {table.name}")
            out.append(f"    Declare{function_stem(inner)}Class(image);\n")
        out.append("    ZarvikClass* declared =\n    declaring\n")
    else:
        # A class declared ahead was made in its image already.
        image = "ZarvikImage*" if table.ahead else "ZarvikImage* image"
        out.append(f"\nZarvikClass* Declare{function_stem(table)}Class({image})\n{{\n    ZarvikClass* declared =\n")
        out.append(f"    {made}\n")
    if table.static:
        out.append("        .flags(kZarvikClassSealed | kZarvikClassAbstract)\n")
    elif table.interface:
        out.append("        .flags(kZarvikClassInterface | kZarvikClassAbstract)\n")
    elif table.sealed:
        out.append("        .flags(kZarvikClassSealed)\n")
    out.extend(class_form_lines(table))
    if table.outer:
        outer = types.structs.get(table.outer)
        out.append(f"        .nested_in({outer.struct if outer else table.outer}::zarvik_class)\n")
    for name, member, private in table.fields:
        flags = ", kZarvikFieldPrivate" if private else ""
        if name in table.field_elements:
            out.append(f'        .typed_field("{name}", &{table.struct}::{member}, '
                       f'&zarvik_array_class_get({element_class(types, table.field_elements[name])}, 1)->byval_arg'
                       f'{flags or ", kZarvikFieldPublic"})\n')
        elif ELEMENT_RE.match(member):
            out.append(element_field_line(table, name, member, flags))
        else:
            out.append(f'        .field("{name}", &{table.struct}::{member}{flags})\n')
        out.extend(field_attribute_lines(table, name))
    for name, private in table.static_fields:
        flags = ", kZarvikFieldPrivate" if private else ""
        out.append(f'        .static_field("{name}", &{table.statics}::{name}{flags})\n')
    if table.delegate:
        out.append(f'        .method<&{wrapper_prefix(table)}_ctor>(".ctor")\n')
    out.extend(registration(m) for m in table.methods if registered_with_declaration(table, m))
    if table.delegate:
        out.append(f'        .method<&{wrapper_prefix(table)}_BeginInvoke>("BeginInvoke")\n')
        out.append(f'        .method<&{wrapper_prefix(table)}_EndInvoke>("EndInvoke")\n')
    out.extend(implementation(types, table, entry) for entry in table.implements)
    out.append("        .done();\n")
    if table.value:
        out.append("}\n")
        return "".join(out)
    # A nested class is declared before its outer one (the outer's members
    # name it) and placed inside it here.
    out.extend(f"    zarvik::ClassDef<{n}>::more().nested_in(declared);\n" for n in table.nested)
    out.append("    return declared;\n}\n")
    return "".join(out)
