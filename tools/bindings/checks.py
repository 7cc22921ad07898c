"""The checks over all tables and the native sources: bodies defined
where their lines say, listed modules registering their files, no key
registered by hand, one line a wrapper and one shape a body."""

import os
import re

from bindings.model import *  # noqa: F401,F403
from bindings.read import *  # noqa: F401,F403


def read_native(source_dir, where, rel, cache):
    if rel not in cache:
        path = os.path.join(source_dir, rel)
        if not os.path.isfile(path):
            raise TableError(f"{where}: native file {rel} does not exist")
        with open(path, encoding="utf-8") as f:
            cache[rel] = f.read()
    return cache[rel]


def check_native_bodies(source_dir, table, cache):
    for method in table.methods:
        if method.native is None:
            continue
        for also in method.also:
            check_registrar(source_dir, table, method, also, cache)
        rel = method.registrar or table.native
        text = read_native(source_dir, method.where, rel, cache)
        check_body_defined(method, rel, text)
        if method.bound:
            check_body_defined(method, rel, text, method.bound)
        if is_listed(table, method):
            calls, array = module_calls_file(rel), module_calls_array(rel)
            if not re.search(rf'^#include "{re.escape(calls)}"$', text, re.M) or f"RegisterModuleCalls({array})" not in text:
                raise TableError(f'{method.where}: {rel} does not register its list (#include "{calls}" after its '
                                 f"bodies, RegisterModuleCalls({array}) in its registration function)")
            continue
        if method.registrar:
            check_registrar(source_dir, table, method, rel, cache)


def check_body_defined(method, rel, text, name=None):
    name = name or method.native
    pattern = rf"^\w[\w:<>*& ]*\b{re.escape(name)}\s*\([^;{{]*\)\s*\{{"
    if not re.search(pattern, text, re.M) and name not in macro_made_names(text):
        raise TableError(f"{method.where}: native body {name} is not defined in {rel}")


MACRO_RE = re.compile(r"^#define\s+(\w+)\((\w+(?:\s*,\s*\w+)*)\)((?:.*\\\n)*.*)$", re.M)


def macro_made_names(text):
    """The bodies a macro of the file defines where it is used
    (NAME_PROPERTY(field) making Prefix_get_##field; STYLE_PROPERTY(Name,
    Field, Type) making Prefix_get_##Name): each name the macro pastes from
    one of its parameters, for each use at the start of a line, with the
    argument given for that parameter."""
    names = set()
    for macro, params, body in MACRO_RE.findall(text):
        params = split_args(params)
        for index, param in enumerate(params):
            pasted = re.findall(rf"(\w*)##{param}\b(?:##(\w+))?", body)
            if not pasted:
                continue
            for args in re.findall(rf"^\s*{macro}\(([^()]*)\)", text, re.M):
                args = split_args(args)
                if len(args) == len(params) and re.match(r"^\w+$", args[index]):
                    names.update(f"{head}{args[index]}{tail}" for head, tail in pasted)
    return names


def check_registrar(source_dir, table, method, rel, cache):
    """A registrar a line names defines the body and registers its key."""
    text = read_native(source_dir, method.where, rel, cache)
    check_body_defined(method, rel, text)
    key = f'"{table.namespace}.{table.name}::{method.call}"'
    if key not in text:
        raise TableError(f"{method.where}: {rel} does not register {key}")


def check_hand_registrations(source_dir, scan_dirs, tables, named_keys, registrars):
    """A converted class's call registered by hand, anywhere in the native
    sources, would be a second name for it, or one no table knows; only the
    registrar a table line names may register its key."""
    classes = {f"{t.namespace}.{t.name}::" for t in tables if any(m.call for m in t.methods)}
    if not classes:
        return
    pattern = re.compile(r'"(' + "|".join(re.escape(c) for c in sorted(classes)) + r')([^"(]*)')
    problems = []
    for scan in scan_dirs:
        for base, dirs, names in os.walk(os.path.join(source_dir, scan)):
            dirs.sort()
            for n in sorted(names):
                if not n.endswith((".cpp", ".h", ".inc", ".mm")):
                    continue
                path = os.path.join(base, n)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        for m in pattern.finditer(line):
                            key = m.group(1) + m.group(2)
                            rel = os.path.relpath(path, source_dir)
                            if rel in registrars.get(key, ()):
                                continue
                            if key in named_keys:
                                problems.append(f"{rel}:{number}: {key} is registered or asked for by hand; its table "
                                                f"{named_keys[key]} registers it")
                            else:
                                problems.append(f"{rel}:{number}: {key} is registered under a key no table names")
    if problems:
        raise TableError("\n".join(problems))


def check_one_line_a_wrapper(table):
    """Two lines forwarding to a call under one wrapper name would define the
    wrapper twice and register it twice."""
    first = {}
    for method in table.methods:
        if method.call is None:
            continue
        name = wrapper_name(table, method)
        if name in first:
            raise TableError(f"{method.where}: a second line for the wrapper {name} (the first is "
                             f"{first[name]}); an overload needs an 'as' suffix of its own")
        first[name] = method.where


def check_one_shape_a_body(types, tables):
    """Every key that reaches a native body passes it the same parameters and
    takes the same result: a body reached in two shapes would be declared
    twice, once in a shape no definition has."""
    shapes = {}
    for table in tables:
        for method in table.methods:
            if method.call is None:
                continue
            _, _, native, ret = call_shape(types, table, method)
            shape = (types.native(ret), tuple(p.rsplit(" ", 1)[0] for p in native))
            seen = shapes.setdefault(method.native, (shape, method.where))
            if seen[0] != shape:
                raise TableError(f"{method.where}: {method.native} is reached as {shape[0]}({', '.join(shape[1])}) "
                                 f"here but as {seen[0][0]}({', '.join(seen[0][1])}) at {seen[1]}")
