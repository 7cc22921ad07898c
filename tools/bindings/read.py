"""Reads a table file into the model, one line a form, and refuses a line
it cannot read with its file, line and what is wrong there."""

import re

from bindings.model import *  # noqa: F401,F403


def split_args(text):
    # A comma inside a constant's braces ("Vector3{x, y, z}") splits nothing.
    text = text.strip()
    return [a.strip() for a in re.split(r",(?![^{]*\})", text)] if text else []


ATTRIBUTE_ARG_RE = re.compile(r'\s*("[^"\\]*"|-?\d+|[A-Za-z_]\w*)\s*(?:,|$)')


def attribute_args(where, text):
    """An attribute's arguments: classes (names), texts ("...", commas
    inside kept) and whole numbers, each as the C++ argument its Init
    helper takes."""
    args = []
    pos = 0
    text = text.strip()
    while pos < len(text):
        m = ATTRIBUTE_ARG_RE.match(text, pos)
        if not m:
            raise TableError(f"{where}: an attribute's argument is a class, a \"text\" or a whole number: "
                             f"{text[pos:].strip()}")
        arg = m.group(1)
        args.append(arg if arg[0] == '"' or arg[0].isdigit() or arg[0] == "-" else f"{arg}::zarvik_class")
        pos = m.end()
    if text.endswith(","):
        raise TableError(f"{where}: an attribute's argument is a class, a \"text\" or a whole number: ,")
    return args


SIGNATURE_RE = re.compile(
    r"^((?:(?:static|virtual|internal|inline)\s+)*)(\S+)\s+([.\w]+)\s*\(([^)]*)\)\s*(?:as\s+(\w+))?\s*"
    r"(=\s*(static\s+)?(\w+)?\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?!in\b)(\w+)?(?:\s+in\s+(\S+))?)?$")


CONSTANT_RE = re.compile(r"^(\w+(?:\[\])?)\{(.*)\}$")


MEMBER_RE = re.compile(r"^(\w+)\s+self\.(\w+)$")


MODIFIERS = ("static", "virtual", "internal", "inline")


def what_is_wrong_with_method_line(line):
    """Why a line that is no other form does not read as a method, for the
    message that stops the generator at it."""
    m = re.match(r"^(.*?)([.\w]+)\s*\(([^)]*)\)(.*)$", line)
    if not m:
        return "expected a method, '<ret> <name>(<type> <param>, ...)', or another form of line"
    words = m.group(1).split()
    if not words:
        return "a method names its result type before its name"
    for word in words[:-1]:
        if word not in MODIFIERS:
            return f"'{word}' is no modifier (static, virtual, internal or inline)"
    rest = m.group(4).strip()
    if rest.startswith("as") and not re.match(r"^as\s+\w+(\s|$)", rest):
        return "'as' names no wrapper suffix"
    rest = re.sub(r"^as\s+\w+\s*", "", rest)
    if not rest.startswith("="):
        return f"unexpected '{rest}' after the method's parameters"
    call = re.match(r"^=\s*(?:static\s+)?(\w*)\s*\(((?:[^()]|\([^()]*\))*)\)\s*(.*)$", rest)
    if not call:
        return "expected '= [static] [<call>](<argument>, ...) [<NativeBody>]' after the method's parameters"
    tail = call.group(3)
    body = re.match(r"^(?!in\b)(\w+)\s*(.*)$", tail)
    after = body.group(2) if body else tail
    if re.match(r"^in(\s*$|\s*,)", after):
        return "'in' names no file"
    return f"unexpected '{after}' after the native body"


def parse_table(path, rel):
    table = Table(path, rel)
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for number, raw in enumerate(lines, 1):
        where = f"{rel}:{number}"
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if (parse_class_form(table, line, where) or parse_declaration_form(table, line, where) or
                parse_naming_form(table, line, where)):
            continue
        line = take_field_attributes(table, line, where)
        if line.startswith("class "):
            m = re.match(r"^class\s+([\w.]+)\.(\w+(?:`\d)?)(?:\s+struct\s+(\w+(?:<\d>)?))?(?:\s*:\s*([\w.]+(?:<\d>)?))?(\s+sealed|\s+static|\s+members|\s+value|\s+delegate|\s+interface)?$", line)
            if not m:
                raise TableError(f"{where}: expected 'class Namespace.Name [struct Struct] [: Base] "
                                 "[sealed|static|members|value|delegate|interface]'")
            table.namespace, table.name, struct, table.base, kind = m.groups()
            kind = kind.strip() if kind else None
            table.sealed = kind in ("sealed", "static", "value", "delegate")
            table.delegate = kind == "delegate"
            table.interface = kind == "interface"
            table.static = kind == "static"
            table.members_only = kind == "members"
            table.value = kind == "value"
            if table.static and not struct:
                struct = "ZarvikObject"
            table.struct = struct or table.name
            continue
        if parse_listed_module(table, line, where):
            continue
        if line.startswith("native "):
            table.native = line.split(None, 1)[1].strip()
            continue
        if line.startswith("registrar "):
            m = re.match(r"^registrar\s+(\S+)(\s+listed)?$", line)
            if not m:
                raise TableError(f"{where}: expected 'registrar <file> [listed]'")
            table.native = table.registrar = m.group(1)
            table.listed = m.group(2) is not None
            continue
        if line.startswith(("enum ", "type ")):
            m = re.match(r"^(enum|type)\s+(\w+)(?:\s*=\s*([\w.`/]+))?(\s+value)?(?:\s+struct\s+((?:\w+::)*\w+))?"
                         r"(\s+typed)?$", line)
            if (not m or (m.group(1) == "enum" and (m.group(4) or m.group(5))) or (m.group(4) and not m.group(5))
                    or (m.group(1) == "type" and m.group(6))):
                raise TableError(f"{where}: expected 'enum Name [= Key.Spelling] [typed]' or "
                                 "'type Name = Key.Spelling [[value] struct <Struct>]'")
            kind, name, key, value, struct, typed = m.groups()
            if kind == "enum":
                table.types[name] = ("int32_t", key or f"{NAMESPACE}.{name}", "int32_t")
                if typed:
                    table.typed_enums[name] = key or f"{NAMESPACE}.{name}"
            elif value:
                table.types[name] = (struct, key or f"{NAMESPACE}.{name}", struct)
            else:
                table.types[name] = (f"{struct or name}*", key or f"{NAMESPACE}.{name}", "ScriptingObjectPtr")
            continue
        if line == "callable":
            table.callable = True
            continue
        if line == "checked":
            table.checked = True
            continue
        if line.startswith("statics "):
            table.statics = line.split(None, 1)[1].strip()
            continue
        if line.startswith("static field "):
            m = re.match(r"^static\s+field\s+(\w+)(\s+private)?$", line)
            if not m:
                raise TableError(f"{where}: expected 'static field <member> [private]'")
            if table.statics is None:
                raise TableError(f"{where}: a static field but no 'statics' line above")
            table.static_fields.append((m.group(1), m.group(2) is not None))
            continue
        if line.startswith("implements "):
            m = re.match(r"^implements\s+(\w+)\s+(.+)$", line)
            if not m:
                raise TableError(f"{where}: expected 'implements <Interface> <method>, ...'")
            table.implements.append((where, m.group(1), split_args(m.group(2))))
            continue
        if line.startswith("nested in "):
            table.outer = line.split(None, 2)[2].strip()
            continue
        if line.startswith("nested "):
            table.nested.append(line.split(None, 1)[1].strip())
            continue
        if line.startswith("declares "):
            table.declares.append(line.split(None, 1)[1].strip())
            continue
        if line.startswith("field "):
            m = re.match(r"^field\s+(\w+)(?:\s*=\s*(\w+(?:\[\d+\])?))?(\s+private)?(?:\s+of\s+(\w+)\[\])?$", line)
            if not m:
                raise TableError(f"{where}: expected 'field <name> [= <member>] [private] [of <Element>[]]'")
            table.fields.append((m.group(1), m.group(2) or m.group(1), m.group(3) is not None))
            if m.group(4):
                table.field_elements[m.group(1)] = m.group(4)
            continue
        if line.startswith("methods "):
            table.groups.append(line.split(None, 1)[1].strip())
            continue
        if parse_event_form(table, line, where) or parse_cctor_first(table, line):
            continue
        line, raised = take_raised_event(line)
        line, bound = take_bound(line, where)
        line, body = take_named_body(line, where)
        line, field = take_field_access(line, where)
        line, forward = take_forward(line, where)
        line, makes = take_maker(line, where)
        m = SIGNATURE_RE.match(line)
        if not m:
            raise TableError(f"{where}: {what_is_wrong_with_method_line(line)}")
        method = Method(where)
        method.body = body
        method.bound = bound
        method.field = field
        method.forward = forward
        method.makes = makes
        if raised is not None:
            method.event = ("raise", raised)
        method.group = table.groups[-1]
        (modifiers, method.ret, method.name, params, method.suffix, forwards, static_call, method.call, args,
         method.native, method.registrar) = m.groups()
        if forwards:
            # The call is the method's name and the body the table's bodies
            # prefix before the call's, unless the line names them.
            if method.call is None:
                if not re.match(r"^\w+$", method.name):
                    raise TableError(f"{where}: a call of {method.name} is named: '= <call>(<argument>, ...)'")
                method.call = method.name
            if method.native is None:
                if table.bodies is None:
                    raise TableError(f"{where}: the call {method.call} names no native body, and the table has no "
                                     "'bodies <Prefix>' line")
                method.native = table.bodies + method.call
        method.static_call = static_call is not None
        if method.registrar and "," in method.registrar:
            method.registrar, *method.also = method.registrar.split(",")
        method.modifiers = set(modifiers.split())
        for p in split_args(params):
            parts = p.split()
            if len(parts) == 3 and parts[0] in ("ref", "out"):
                method.params.append(Param(parts[1], parts[2], parts[0]))
            elif len(parts) == 2:
                method.params.append(Param(*parts))
            else:
                raise TableError(f"{where}: parameter '{p}' is not '[ref|out] <type> <name>'")
        if "inline" in method.modifiers and method.call is not None:
            raise TableError(f"{where}: an inline method's body is its header's, it forwards to no call")
        if method.suffix is None:
            method.suffix = method.name.lstrip(".")
        if method.call is not None:
            method.call_args = [parse_call_arg(method, a) for a in split_args(args)]
            method.registrar = method.registrar or table.registrar
        table.methods.append(method)
    if table.name is None:
        raise TableError(f"{rel}: no 'class' line")
    check_declaration_form(table)
    check_event_form(table)
    if any(m.call for m in table.methods) and table.native is None:
        raise TableError(f"{rel}: internal calls but no 'native' line")
    return table


def parse_class_form(table, line, where):
    """Reads a line of the forms an assembly beside the engine's needs (see
    the notes above); False for any other line."""
    if line.startswith("namespace "):
        m = re.match(r"^namespace\s+(\w+(?:::\w+)*)$", line)
        if not m:
            raise TableError(f"{where}: expected 'namespace <C++ namespace>'")
        table.cpp_namespace = m.group(1)
        return True
    if line == "abstract":
        table.abstract = True
        return True
    if line.startswith("native struct"):
        m = re.match(r"^native\s+struct\s+(\w+)$", line)
        if not m or not table.value:
            raise TableError(f"{where}: expected 'native struct <Struct>' in a value type's table")
        table.native_struct = m.group(1)
        return True
    if line.startswith("hresult "):
        m = re.match(r"^hresult\s+(\w+)$", line)
        if not m or table.base != "System.Exception":
            raise TableError(f"{where}: expected 'hresult <constant>' in a class derived from System.Exception")
        table.hresult = m.group(1)
        return True
    if line.startswith("attribute "):
        m = re.match(r'^attribute\s+(\w+)(?:\s*\(((?:[^()"]|"[^"\\]*")*)\))?$', line)
        if not m:
            raise TableError(f"{where}: expected 'attribute <Name>[(<Argument>, ...)]'")
        table.attributes.append((m.group(1), attribute_args(where, m.group(2) or "")))
        return True
    if line.startswith("obsolete "):
        m = re.match(r'^obsolete(?:\s+(\w+))?\s+"([^"\\]*)"$', line)
        if not m:
            raise TableError(f"{where}: expected 'obsolete [<property>] \"<message>\"'")
        if m.group(1):
            table.obsolete_properties[m.group(1)] = m.group(2)
        else:
            table.obsolete = m.group(2)
        return True
    return False


def parse_declaration_form(table, line, where):
    """Reads an enum's class line and "declared ahead"; False for any other
    line."""
    m = re.match(r"^class\s+([\w.]+)\.(\w+)\s+enum$", line)
    if m:
        table.namespace, table.name = m.groups()
        table.struct = table.name
        table.enum = True
        return True
    if line == "declared ahead":
        table.ahead = True
        return True
    return False


def parse_listed_module(table, line, where):
    """Reads "module <file> listed"; False for any other line."""
    if not line.startswith("module "):
        return False
    m = re.match(r"^module\s+(\S+)\s+listed$", line)
    if not m:
        raise TableError(f"{where}: expected 'module <file> listed'")
    table.listed_modules.add(m.group(1))
    return True


def parse_naming_form(table, line, where):
    """Reads "functions <Stem>" and "bodies <Prefix>"; False for any other
    line."""
    if line.startswith("bodies"):
        m = re.match(r"^bodies\s+(\w+)$", line)
        if not m:
            raise TableError(f"{where}: expected 'bodies <Prefix>'")
        table.bodies = m.group(1)
        return True
    if not line.startswith("functions "):
        return False
    m = re.match(r"^functions\s+(\w+)$", line)
    if not m:
        raise TableError(f"{where}: expected 'functions <Stem>'")
    table.functions = m.group(1)
    return True


def check_declaration_form(table):
    if table.enum and (table.methods or table.fields or table.static_fields or table.attributes or table.ahead):
        raise TableError(f"{table.rel}: an enum's table is its class line")
    for name in table.obsolete_properties:
        if not any(m.name in (f"get_{name}", f"set_{name}") or m.suffix == name for m in table.methods):
            raise TableError(f"{table.rel}: obsolete {name}, but no get_{name}, set_{name} or method {name} here")
    if table.ahead and (table.members_only or table.value or table.static or table.delegate or table.interface):
        raise TableError(f"{table.rel}: only a class with its own declaration is declared ahead")


EVENT_RE = re.compile(r"^static\s+event\s+(\w+)\s+(\w+)$")


def parse_event_form(table, line, where):
    """Reads a static event's line: its private static field and its add_
    and remove_ methods; False for any other line."""
    if not line.startswith("static event "):
        return False
    m = EVENT_RE.match(line)
    if not m:
        raise TableError(f"{where}: expected 'static event <Delegate> <name>'")
    if table.statics is None:
        raise TableError(f"{where}: a static event but no 'statics' line above")
    delegate, name = m.groups()
    table.events[name] = delegate
    table.static_fields.append((name, True))
    for kind in ("add", "remove"):
        method = Method(where)
        method.modifiers = {"static"}
        method.ret, method.name, method.suffix = "void", f"{kind}_{name}", f"{kind}_{name}"
        method.params = [Param(delegate, "handler")]
        method.group = table.groups[-1]
        method.event = (kind, name)
        table.methods.append(method)
    return True


RAISES_RE = re.compile(r"^(.*\))\s+raises\s+(\w+)$")


def take_raised_event(line):
    """A method line without the static event it raises, and that event."""
    m = RAISES_RE.match(line)
    return (m.group(1), m.group(2)) if m else (line, None)


def check_event_form(table):
    for method in table.methods:
        if method.event is None or method.event[0] != "raise":
            continue
        if method.event[1] not in table.events:
            raise TableError(f"{method.where}: raises {method.event[1]}, which is no static event of this table")
        if "static" not in method.modifiers or method.call is not None or method.body is not None:
            raise TableError(f"{method.where}: a method that raises an event is static and forwards to no call")


def parse_cctor_first(table, line):
    """Reads "static constructor first"; False for any other line."""
    if line != "static constructor first":
        return False
    table.cctor_first = True
    return True


FIELD_ATTRIBUTE = r'\[([A-Za-z]\w*)(?:\(((?:[^()"]|"[^"\\]*")*)\))?\]'


FIELD_ATTRIBUTES_RE = re.compile(r"^(field\s+(\w+).*?)\s*((?:" + FIELD_ATTRIBUTE + r"\s*)+)$")


def take_field_attributes(table, line, where):
    """A field line without its attributes, which are kept for its field,
    each with its arguments as an attribute line gives them."""
    m = FIELD_ATTRIBUTES_RE.match(line)
    if not m:
        return line
    table.field_attributes[m.group(2)] = [(name, attribute_args(where, args or ""))
                                          for name, args in re.findall(FIELD_ATTRIBUTE, m.group(3))]
    return m.group(1)


NAMED_BODY_RE = re.compile(r"^(.*\)(?:\s+as\s+\w+)?)\s+is\s+(\S.*)$")


def take_named_body(line, where):
    """A method line without the body it names, and that body: a function
    written by hand that several methods or classes share (a base's
    constructor, one kind of component's engine hooks)."""
    m = NAMED_BODY_RE.match(line)
    if not m:
        return line, None
    if "=" in m.group(1):
        raise TableError(f"{where}: a method with a named body forwards to no call")
    return m.group(1), m.group(2).strip()


BOUND_RE = re.compile(r"^(.*?)\s+bound\s+(\w+)$")


def take_bound(line, where):
    """A method line without the body its wrapper is bound to, and that
    body's name; None for other lines."""
    m = BOUND_RE.match(line)
    if not m:
        return line, None
    if "=" not in m.group(1):
        raise TableError(f"{where}: a bound method forwards to a call")
    return m.group(1), m.group(2)


FIELD_ACCESS_RE = re.compile(r"^(.*?\)(?:\s+as\s+\w+)?)\s*(=.*?)?\s+(reads|writes)\s+(\w+)$")


def take_field_access(line, where):
    """A method line without the member it reads or writes, and that
    access ("reads", member) or ("writes", member); None for other lines."""
    m = FIELD_ACCESS_RE.match(line)
    if not m:
        return line, None
    if m.group(2):
        raise TableError(f"{where}: an accessor of a member forwards to no call")
    return m.group(1), (m.group(3), m.group(4))


FORWARD_RE = re.compile(r"^(.*?\)(?:\s+as\s+\w+)?)\s+(?:calls\s+(\w+)\s*\(([^)]*)\)|(does nothing))$")


def take_forward(line, where):
    """A method line without the method it calls or its "does nothing",
    and that body: (suffix, args), or ("", []) for an empty one; None for
    other lines."""
    m = FORWARD_RE.match(line)
    if not m:
        return line, None
    if "=" in m.group(1):
        raise TableError(f"{where}: a method that calls another or does nothing forwards to no call")
    if m.group(4):
        return m.group(1), ("", [])
    return m.group(1), (m.group(2), split_args(m.group(3)))


MAKER_RE = re.compile(r"^(.*?\)(?:\s+as\s+\w+)?)\s+makes\s+(\w+)\s*\(([^)]*)\)$")


def take_maker(line, where):
    """A method line without the constructor it makes its result with, and
    that constructor: (suffix, args); None for other lines."""
    m = MAKER_RE.match(line)
    if not m:
        return line, None
    if "=" in m.group(1):
        raise TableError(f"{where}: a method that makes an object forwards to no call")
    return m.group(1), (m.group(2), split_args(m.group(3)))


def parse_call_arg(method, text):
    by_ref = text.startswith("ref ")
    body = text[4:].strip() if by_ref else text
    if text == "out":
        if method.ret == "void":
            raise TableError(f"{method.where}: 'out' in a method that returns nothing")
        return CallArg("out", method.ret)
    if text.startswith("out "):
        # A ref parameter the call writes as well as reads.
        name = text[4:].strip()
        param = next((p for p in method.params if p.name == name and p.by == "ref"), None)
        if param is None:
            raise TableError(f"{method.where}: 'out {name}' names no ref parameter of the method")
        arg = CallArg("outparam", param.type, name=name)
        arg.address = True
        return arg
    if body == "self":
        if "static" in method.modifiers:
            raise TableError(f"{method.where}: 'self' in a static method")
        return CallArg("refself" if by_ref else "self")
    m = MEMBER_RE.match(body)
    if m:
        if "static" in method.modifiers or by_ref:
            raise TableError(f"{method.where}: a receiver's member in a static method or by reference")
        return CallArg("member", m.group(1), name=m.group(2))
    member = parse_param_member(method, body, by_ref)
    if member is not None:
        return member
    m = CONSTANT_RE.match(body)
    if m:
        return CallArg("ref" if by_ref else "value", m.group(1), expr=constant_expression(m.group(1), m.group(2)))
    for p in method.params:
        if p.name == body:
            if p.by is not None:
                # Already an address: passed on as it is.
                arg = CallArg("outparam" if p.by == "out" else "ref", p.type, name=p.name)
                arg.address = True
                return arg
            return CallArg("ref" if by_ref else "value", p.type, name=p.name)
    raise TableError(f"{method.where}: '{body}' is neither a parameter nor a constant")


def constant_expression(type_, expr):
    """A constant's expression; one of several values ("Vector3{x, y, z}", a
    point from its coordinates) is made as its type."""
    return f"{type_}{{{expr}}}" if "," in expr else expr


PARAM_MEMBER_RE = re.compile(r"^(\w+)\s+(\w+)\.(\w+)$")


def parse_param_member(method, body, by_ref):
    """A member of a by-value parameter ("Vector3 ray.m_Origin"), passed as
    a value of its type (by address under "ref", from a copy); None for
    any other argument."""
    m = PARAM_MEMBER_RE.match(body)
    if not m or m.group(2) == "self":
        return None
    type_, param, member = m.groups()
    if not any(p.name == param and p.by is None for p in method.params):
        raise TableError(f"{method.where}: '{param}' is not a parameter passed by value")
    return CallArg("ref" if by_ref else "value", type_, name=member, expr=f"{param}.{member}")
