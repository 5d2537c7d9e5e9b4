#!/usr/bin/python3
"""Lists every function declared in a header of Korvane's code that no code outside the
tests calls or names.

Each translation unit of the compile database that is not a test is parsed with libclang;
the declarations of functions in the tree's headers are gathered, and every use of a
function (a call, a reference such as &TClass::Slot, a slot named in SLOT()) that lies in
code outside the tests. A virtual function counts as used when any function of its family
(the functions it overrides and those that override it) is used, or when the family begins
in a class outside the tree (Qt calls it). Constructors, destructors and operators are
left out: a class that is used is made and destroyed, and an operator's use is its syntax;
so are the hooks named ...ForTests, which only the tests are meant to call.

Usage: uncalled.py BUILD_DIR ROOT ALLOW_FILE JOBS
Prints one line per unused function and exits 1 when there is one; exits 2 when a file does
not parse, since what it calls would be missing from the count.
"""

import ctypes
import json
import multiprocessing
import os
import re
import shlex
import sys

from clang import cindex
from clang.cindex import Cursor, CursorKind as K

LIBCLANG = "/usr/lib/llvm-16/lib/libclang-16.so.1"

FUNCTION_KINDS = {K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE}
USE_KINDS = {K.CALL_EXPR, K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.OVERLOADED_DECL_REF}
BODY_KINDS = FUNCTION_KINDS | {K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION}
QT_NAMED = re.compile(rb"\b(?:SLOT|SIGNAL)\(\s*(\w+)\s*\(")

ROOT = ""
BUILD = ""


def is_test_path(path):
    """Tests, their fixtures and benchmarks: their uses do not keep code alive."""
    rel = os.path.relpath(path, ROOT)
    parts = rel.split(os.sep)
    name = parts[-1]
    return (parts[0] in ("tests", "bench") or "testing" in parts[:-1]
            or name.endswith("_test.cpp") or name.endswith("_test.h"))


def in_tree(path):
    return path.startswith(ROOT + "/") and not path.startswith(BUILD + "/")


def qualified_name(cursor):
    names = []
    c = cursor
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.spelling:
            names.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(names))


class Overridden:
    """clang_getOverriddenCursors, which the Python bindings leave out."""

    def __init__(self):
        lib = cindex.conf.lib
        self.get = lib.clang_getOverriddenCursors
        self.get.argtypes = [Cursor, ctypes.POINTER(ctypes.POINTER(Cursor)),
                             ctypes.POINTER(ctypes.c_uint)]
        self.get.restype = None
        self.dispose = lib.clang_disposeOverriddenCursors
        self.dispose.argtypes = [ctypes.POINTER(Cursor)]
        self.dispose.restype = None

    def __call__(self, cursor):
        array = ctypes.POINTER(Cursor)()
        count = ctypes.c_uint()
        self.get(cursor, ctypes.byref(array), ctypes.byref(count))
        found = []
        for i in range(count.value):
            base = array[i]
            file = base.location.file
            found.append((base.get_usr(), bool(file) and in_tree(file.name)))
        if count.value:
            self.dispose(array)
        return found


class Unit:
    """What one translation unit declares and uses."""

    def __init__(self):
        self.decls = {}       # usr -> (name, file, line)
        self.used = set()     # usr
        self.names = set()    # simple names used where the callee is not known yet (templates)
        self.bases = []       # (usr, base usr, base in tree)
        self.errors = []


WORKER = {}


def worker_init(root, build):
    global ROOT, BUILD
    ROOT, BUILD = root, build
    cindex.Config.set_library_file(LIBCLANG)
    WORKER["index"] = cindex.Index.create()
    WORKER["overridden"] = Overridden()
    WORKER["walked"] = set()  # top-level declarations of headers walked by this process


def arguments(entry):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    args = []
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = word == "-o"
        elif word == entry["file"] or word.startswith("-fsanitize") or word.startswith("-W"):
            pass
        else:
            args.append(word)
    return args + ["-Wno-everything"]


def walk(cursor, unit, owner, overridden):
    """Notes the declaration or use that cursor is, then walks what it holds."""
    kind = cursor.kind
    if kind in USE_KINDS:
        target = cursor.referenced
        if target is None or target.kind == K.OVERLOADED_DECL_REF:
            if cursor.spelling:
                unit.names.add(cursor.spelling)
        else:
            usr = target.get_usr()
            if usr != owner:
                unit.used.add(usr)
            if kind == K.OVERLOADED_DECL_REF and cursor.spelling:
                unit.names.add(cursor.spelling)
    if kind in BODY_KINDS:
        owner = cursor.get_usr()
        if kind in FUNCTION_KINDS:
            note_declaration(cursor, owner, unit, overridden)
    for child in cursor.get_children():
        walk(child, unit, owner, overridden)


LINES = {}


def written_here(cursor, file):
    """False for a function that a macro declares (Q_OBJECT's metaObject and tr)."""
    if file.name not in LINES:
        with open(file.name, encoding="utf-8", errors="replace") as f:
            LINES[file.name] = f.read().split("\n")
    line = LINES[file.name][cursor.location.line - 1]
    return line[cursor.location.column - 1:].startswith(cursor.spelling)


def note_declaration(cursor, usr, unit, overridden):
    file = cursor.location.file
    if file is None or not file.name.endswith(".h") or not written_here(cursor, file):
        return
    parent = cursor.semantic_parent
    if cursor.kind == K.FUNCTION_TEMPLATE and parent is not None and (
            cursor.spelling in (parent.spelling, "~" + parent.spelling)):
        return  # a constructor template
    if cursor.is_virtual_method():
        for base, base_in_tree in overridden(cursor):
            unit.bases.append((usr, base, base_in_tree))
    # A hook named ...ForTests is there for the tests alone.
    if (usr in unit.decls or cursor.spelling.startswith("operator")
            or cursor.spelling.endswith("ForTests")
            or (cursor.kind == K.CXX_METHOD
                and (cursor.is_deleted_method() or cursor.is_default_method()))):
        return
    unit.decls[usr] = (qualified_name(cursor), os.path.relpath(file.name, ROOT),
                       cursor.location.line)


def parse(entry):
    unit = Unit()
    index, overridden, walked = WORKER["index"], WORKER["overridden"], WORKER["walked"]
    os.chdir(entry["directory"])
    try:
        tu = index.parse(entry["file"], args=arguments(entry))
    except cindex.TranslationUnitLoadError as error:
        unit.errors.append(f"{entry['file']}: {error}")
        return unit
    for d in tu.diagnostics:
        if d.severity >= cindex.Diagnostic.Error:
            unit.errors.append(str(d))
    for top in tu.cursor.get_children():
        file = top.location.file
        if file is None or not in_tree(file.name) or is_test_path(file.name):
            continue
        if file.name != entry["file"]:
            key = (file.name, top.location.offset)
            if key in walked:
                continue
            walked.add(key)
        walk(top, unit, None, overridden)
    return unit


def load_allow(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].strip()
            if text:
                allowed[text] = number
    return allowed


def main():
    build, root, allow_file, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    global ROOT, BUILD
    ROOT, BUILD = os.path.realpath(root), os.path.realpath(build)
    with open(os.path.join(BUILD, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f)
                   if in_tree(e["file"]) and not is_test_path(e["file"])]

    decls, used, names, parents, errors = {}, set(), set(), {}, []
    external = set()  # families that begin outside the tree
    with multiprocessing.Pool(jobs, worker_init, (ROOT, BUILD)) as pool:
        for unit in pool.imap_unordered(parse, entries, chunksize=1):
            decls.update(unit.decls)
            used |= unit.used
            names |= unit.names
            errors += unit.errors
            for usr, base, base_in_tree in unit.bases:
                parents.setdefault(usr, set()).add(base)
                if not base_in_tree:
                    external.add(usr)
    if errors:
        print("\n".join(sorted(set(errors))))
        print("uncalled: the files above do not parse, so their calls cannot be counted")
        sys.exit(2)

    for entry in entries:
        with open(entry["file"], "rb") as f:
            names |= {m.decode() for m in QT_NAMED.findall(f.read())}

    # A family of virtual functions is used as a whole: join each function to what it overrides.
    family = {}

    def find(usr):
        while family.get(usr, usr) != usr:
            family[usr] = family.get(family[usr], family[usr])
            usr = family[usr]
        return usr

    for usr, bases in parents.items():
        for base in bases:
            family[find(usr)] = find(base)
    live = {find(u) for u in used} | {find(u) for u in external}

    allowed = load_allow(allow_file)
    seen_allowed = set()
    unused = []
    for usr, (name, file, line) in decls.items():
        if find(usr) in live or name.rsplit("::", 1)[-1] in names:
            continue
        if name in allowed:
            seen_allowed.add(name)
            continue
        unused.append(f"{file}:{line}: {name} has no caller outside the tests")
    stale = sorted(set(allowed) - seen_allowed)
    for name in stale:
        unused.append(f"{os.path.relpath(allow_file, ROOT)}:{allowed[name]}: {name} is "
                      "allowed but is called now or no longer declared: remove it from the list")
    if unused:
        print("\n".join(sorted(unused)))
        sys.exit(1)
    print(f"Every function declared in a header has a caller outside the tests "
          f"({len(decls)} functions, {len(entries)} files).")


if __name__ == "__main__":
    main()
