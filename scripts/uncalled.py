#!/usr/bin/python3
"""Lists every function declared in a header of Korvane's code that no code outside the
tests calls or names.

Each translation unit of the compile database that is not a test is parsed with libclang;
the declarations of functions in the tree's headers are gathered, and every use of a
function (a call, a reference such as &TClass::Slot, a slot named in SLOT()) that lies in
code outside the tests. A virtual function counts as used when any function of its family
(the functions it overrides and those that override it) is used, or when the family begins
in a class outside the tree (Qt calls it). A use of a template's instance counts for the
template, and a call in a template's body on a value of a type still unknown (t.Run()) counts
for every function of that name, since each instance may call another. Constructors,
destructors and operators are left out: a class that is used is made and destroyed, and an
operator's use is its syntax; so are the hooks named ...ForTests, which only the tests are
meant to call.

Nearly all of a unit's parse time went into the Qt and standard headers, the same for
every unit: they are parsed once for each set of compile flags that many units share, saved
as a precompiled header, and loaded by those units. A unit with flags of its own, or one that
does not parse with the precompiled header, is parsed from its sources alone.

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
import tempfile

from clang import cindex
from clang.cindex import Cursor, CursorKind as K

LIBCLANG = "/usr/lib/llvm-16/lib/libclang-16.so.1"

FUNCTION_KINDS = {K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE}
USE_KINDS = {K.CALL_EXPR, K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.OVERLOADED_DECL_REF}
BODY_KINDS = FUNCTION_KINDS | {K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION}
QT_NAMED = re.compile(rb"\b(?:SLOT|SIGNAL)\(\s*(\w+)\s*\(")
# The headers a precompiled header takes: those of the C++ library (no extension) and Qt's
# class headers. Other libraries' headers may want macros set first (pcre2.h does).
ANGLE_INCLUDE = re.compile(rb"^[ \t]*#[ \t]*include[ \t]*<([^>]+)>", re.MULTILINE)
STANDARD_HEADER = re.compile(r"[a-z_]+")
QT_HEADER = re.compile(r"Q\w+")
# A precompiled header costs about as much as parsing three units without it.
PCH_MIN_UNITS = 8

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


class TreeDeclarations:
    """The top-level declarations of a unit that lie in the tree. A unit holds thousands from
    its precompiled header; asking the bindings for each one's file by name took as long as
    parsing a small unit, so the file's place in the tree is looked up once a unit."""

    def __init__(self):
        lib = cindex.conf.lib
        self.visit = lib.clang_visitChildren
        self.location = lib.clang_getCursorLocation
        self.expansion = lib.clang_getInstantiationLocation
        self.callback = cindex.callbacks["cursor_visit"]

    def __call__(self, tu):
        found = []
        in_tree_by_file = {}  # a unit's files by their handle, which only this unit knows
        file = cindex.c_object_p()

        def visitor(child, _parent, _data):
            self.expansion(self.location(child), ctypes.byref(file), None, None, None)
            handle = ctypes.cast(file, ctypes.c_void_p).value
            if handle not in in_tree_by_file:
                name = cindex.File(file).name if handle else None
                in_tree_by_file[handle] = (name is not None and in_tree(name)
                                           and not is_test_path(name))
            if in_tree_by_file[handle]:
                child._tu = tu
                found.append(child)
            return 1  # the next sibling

        self.visit(tu.cursor, self.callback(visitor), None)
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
    WORKER["tops"] = TreeDeclarations()
    WORKER["specialized"] = cindex.conf.lib.clang_getSpecializedCursorTemplate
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


TEMPLATE_OF = {}  # the USRs of instances this process met, with their templates


def template_usr(target):
    """The USR of the template that target was made from when it is an instance of one (a
    function template's instance, a member of a class template's instance, or a member
    template's instance of the latter): the declarations are the templates, the uses name
    their instances. Only a USR with template arguments can be an instance."""
    usr = target.get_usr()
    if "<" not in usr and ">" not in usr:
        return usr
    known = TEMPLATE_OF.get(usr)
    if known is not None:
        return known
    found = usr
    for _ in range(3):
        pattern = WORKER["specialized"](target)
        if pattern is None:
            break
        target, found = pattern, pattern.get_usr()
        if "<" not in found and ">" not in found:
            break
    TEMPLATE_OF[usr] = found
    return found


def dependent_name(cursor):
    """The name that a use in a template's body calls on a value of a type still unknown
    (t.Run(), T::Make()): the callee is chosen by each instance, so the name stands for it."""
    words = [t.spelling for t in cursor.get_tokens()]
    return words[-1] if words and words[-1].isidentifier() else ""


def walk(cursor, unit, owner, overridden):
    """Notes the declaration or use that cursor is, then walks what it holds."""
    kind = cursor.kind
    if kind in USE_KINDS:
        target = cursor.referenced
        if target is None or target.kind == K.OVERLOADED_DECL_REF:
            name = cursor.spelling
            if not name and target is None and kind in (K.MEMBER_REF_EXPR, K.DECL_REF_EXPR):
                name = dependent_name(cursor)
            if name:
                unit.names.add(name)
        else:
            usr = template_usr(target)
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


# A unit is parsed as clang parses the start of a precompiled header: without the work at
# its end, which instantiates the bodies of the templates it used for code generation (a
# third of a large unit's time). The count reads the code as written, never those bodies.
PARSE_OPTIONS = cindex.TranslationUnit.PARSE_INCOMPLETE


def parse_with(index, entry, args):
    """The unit parsed with args, and the errors that keep it from being read whole."""
    try:
        tu = index.parse(entry["file"], args=args, options=PARSE_OPTIONS)
    except cindex.TranslationUnitLoadError as error:
        return None, [f"{entry['file']}: {error}"]
    return tu, [str(d) for d in tu.diagnostics if d.severity >= cindex.Diagnostic.Error]


def parse(entry):
    unit = Unit()
    index, overridden, walked = WORKER["index"], WORKER["overridden"], WORKER["walked"]
    os.chdir(entry["directory"])
    args = arguments(entry)
    tu = None
    if entry.get("pch"):
        tu, unit.errors = parse_with(index, entry, args + ["-include-pch", entry["pch"]])
    if tu is None or unit.errors:
        # Without the precompiled header: a unit that it does not suit parses, and the errors
        # of one that does not parse are its own.
        tu, unit.errors = parse_with(index, entry, args)
    if tu is None:
        return unit
    for top in WORKER["tops"](tu):
        file = top.location.file
        if file.name != entry["file"]:
            key = (file.name, top.location.offset)
            if key in walked:
                continue
            walked.add(key)
        walk(top, unit, None, overridden)
    return unit


def flag_group(args):
    """What a unit's precompiled header must share with it: every flag but the folders of
    the tree's own headers, which the shared headers do not search."""
    return tuple(a for a in args if not a.startswith("-I"))


def shared_headers(entries):
    """The C++ library's and Qt's headers that the tree's code includes."""
    names = set()
    for folder in sorted({os.path.dirname(e["file"]) for e in entries}):
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if name.endswith((".h", ".cpp")) and not is_test_path(path):
                with open(path, "rb") as f:
                    names |= {m.decode() for m in ANGLE_INCLUDE.findall(f.read())}
    return sorted(n for n in names if STANDARD_HEADER.fullmatch(n) or QT_HEADER.fullmatch(n))


def precompiled_header_text(names, args):
    """The includes of a precompiled header for units with these flags: Qt's headers only
    where the flags name the Qt module that holds them."""
    folders = [args[i + 1] for i, a in enumerate(args[:-1]) if a == "-isystem"]
    kept = [n for n in names if STANDARD_HEADER.fullmatch(n)
            or any(os.path.isfile(os.path.join(d, n)) for d in folders)]
    return "".join(f"#include <{n}>\n" for n in kept)


def precompile(job):
    """Parses a header of shared includes and saves it; returns the saved file, or None and
    why it could not be made."""
    header, args, directory = job
    os.chdir(directory)
    try:
        tu = WORKER["index"].parse(header, args=["-x", "c++-header"] + args,
                                   options=PARSE_OPTIONS)
    except cindex.TranslationUnitLoadError as error:
        return None, str(error)
    errors = [str(d) for d in tu.diagnostics if d.severity >= cindex.Diagnostic.Error]
    if errors:
        return None, errors[0]
    saved = header + ".pch"
    try:
        tu.save(saved)
    except cindex.TranslationUnitSaveError as error:
        return None, str(error)
    return saved, None


def parse_all(pool, entries, scratch):
    """Parses every unit, those of a large group of equal flags with a precompiled header
    made for the group; yields each unit's findings."""
    groups = {}
    for entry in entries:
        groups.setdefault(flag_group(arguments(entry)), []).append(entry)
    names = shared_headers(entries)
    pending, alone = [], []
    for number, (key, members) in enumerate(sorted(groups.items(), key=lambda g: -len(g[1]))):
        if len(members) < PCH_MIN_UNITS:
            alone += members
            continue
        header = os.path.join(scratch, f"shared{number}.hpp")
        with open(header, "w", encoding="utf-8") as f:
            f.write(precompiled_header_text(names, list(key)))
        job = (header, list(key), members[0]["directory"])
        pending.append((pool.apply_async(precompile, (job,)), members))
    # Units without a precompiled header keep the workers busy while the headers are made.
    parsing = [pool.apply_async(parse, (entry,)) for entry in alone]
    for made, members in pending:
        pch, reason = made.get()
        if pch is None:
            print(f"uncalled: {len(members)} files are parsed without a precompiled header: "
                  f"{reason}", file=sys.stderr)
        parsing += [pool.apply_async(parse, (dict(entry, pch=pch),)) for entry in members]
    for result in parsing:
        yield result.get()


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
    with tempfile.TemporaryDirectory(prefix="uncalled-") as scratch, \
            multiprocessing.Pool(jobs, worker_init, (ROOT, BUILD)) as pool:
        for unit in parse_all(pool, entries, scratch):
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
