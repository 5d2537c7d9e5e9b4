#!/usr/bin/python3
"""Checks scripts/uncalled.py on a small tree of its own: python3 scripts/uncalled_test.py

The tree has enough units with equal flags to be parsed with a precompiled header, and a unit
with flags of its own, which is parsed without one.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "uncalled.py")
LIBCLANG = "/usr/lib/llvm-16/lib/libclang-16.so.1"

HEADER = """#pragma once
#include <string>
namespace shapes {
int Area(int side);
int Perimeter(int side);
int Unused(int side);
int OnlyTested(int side);
std::string Name(int side);
}
"""

SOURCE = """#include "lib/shapes.h"
#include <vector>
namespace shapes {
int Area(int side) { return side * side; }
int Perimeter(int side) { return 4 * side; }
int Unused(int side) { return side; }
int OnlyTested(int side) { return side; }
std::string Name(int side) { return std::to_string(side); }
}
"""

# Units of the shared flags; the last calls Area, the others only make the group large.
USERS = {f"app/user{n}.cpp": f'#include "lib/shapes.h"\nint User{n}() {{ return {n}; }}\n'
         for n in range(8)}
USERS["app/user7.cpp"] = ('#include "lib/shapes.h"\n#include <vector>\n'
                          "int Sum() { std::vector<int> v{shapes::Area(2)}; return v[0]; }\n")


class UncalledTest(unittest.TestCase):
    def setUp(self):
        try:
            import clang.cindex  # noqa: F401  pylint: disable=import-outside-toplevel
        except ImportError:
            self.skipTest("python3-clang-16 is not installed (scripts/setup --uncalled)")
        if not os.path.exists(LIBCLANG):
            self.skipTest("libclang 16 is not installed (scripts/setup --uncalled)")
        self.scratch = tempfile.TemporaryDirectory(prefix="uncalled-test-")
        self.root = os.path.realpath(self.scratch.name)
        self.build = os.path.join(self.root, "build")
        self.files = {"lib/shapes.h": HEADER, "lib/shapes.cpp": SOURCE,
                      "lib/shapes_test.cpp": '#include "lib/shapes.h"\n'
                                             "int T() { return shapes::OnlyTested(1); }\n",
                      **USERS}
        self.flags = {}  # unit -> flags of its own instead of the shared ones

    def tearDown(self):
        self.scratch.cleanup()

    def run_script(self):
        entries = []
        for name, text in self.files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            if name.endswith(".cpp"):
                flags = self.flags.get(name, ["-std=c++20"])
                entries.append({"directory": self.build, "file": path,
                                "arguments": ["/usr/bin/c++", f"-I{self.root}", *flags,
                                              "-o", name + ".o", "-c", path]})
        os.makedirs(self.build, exist_ok=True)
        with open(os.path.join(self.build, "compile_commands.json"), "w",
                  encoding="utf-8") as f:
            json.dump(entries, f)
        allow = os.path.join(self.root, "allow")
        with open(allow, "w", encoding="utf-8") as f:
            f.write("shapes::Name  # waits for the report\n")
        return subprocess.run(["/usr/bin/python3", SCRIPT, self.build, self.root, allow, "2"],
                              capture_output=True, text=True, check=False)

    def listed(self, result):
        return sorted(line.split(": ")[1].split(" ")[0] for line in result.stdout.splitlines())

    def test_lists_what_only_tests_or_nothing_call(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(self.listed(result),
                         ["shapes::OnlyTested", "shapes::Perimeter", "shapes::Unused"])
        self.assertEqual(result.stderr, "")

    def test_a_unit_with_flags_of_its_own_still_counts(self):
        # The only caller of Perimeter is parsed without the shared precompiled header.
        self.files["app/own.cpp"] = ('#include "lib/shapes.h"\n'
                                     "int Edge() { return shapes::Perimeter(OWN); }\n")
        self.flags["app/own.cpp"] = ["-std=c++20", "-DOWN=3"]
        result = self.run_script()
        self.assertEqual(self.listed(result), ["shapes::OnlyTested", "shapes::Unused"])

    def test_headers_that_do_not_precompile_leave_the_units_parsed_whole(self):
        # A header that no unit includes names a library header missing here.
        self.files["lib/elsewhere.h"] = "#pragma once\n#include <no_such_library_header>\n"
        result = self.run_script()
        self.assertEqual(self.listed(result),
                         ["shapes::OnlyTested", "shapes::Perimeter", "shapes::Unused"])
        self.assertIn("parsed without a precompiled header", result.stderr)

    def test_calls_through_templates_count(self):
        # Used only through instances: a class template's member, a function template, a
        # member template; and a function called on a value of a type still unknown.
        # Perimeter is called by a template that nothing instantiates, and still counts.
        self.files["lib/kit.h"] = (
            "#pragma once\n"
            "template <class T> struct TList { int Items() const { return 1; } int Spare(); };\n"
            "template <class T> int Twice(T t) { return 2 * t; }\n"
            "struct TRun { int Shown(); int Unshown();\n"
            "  template <class R> int With(R& r) { return r.Shown(); } };\n")
        self.files["app/kit_user.cpp"] = (
            '#include "lib/kit.h"\n#include "lib/shapes.h"\n'
            "template <class S> int Edge(S s) { return shapes::Perimeter(s); }\n"
            "int Kit() { TList<int> l; TRun r; return l.Items() + Twice(3) + r.With(r); }\n")
        result = self.run_script()
        self.assertEqual(self.listed(result),
                         ["TList::Spare", "TRun::Unshown", "shapes::OnlyTested", "shapes::Unused"])

    def test_a_unit_that_does_not_parse_fails_the_check(self):
        self.flags["app/own.cpp"] = ["-std=c++20", "-DOWN=3"]
        for broken in ("app/user3.cpp", "app/own.cpp"):  # with and without the shared header
            with self.subTest(broken=broken):
                kept = dict(self.files)
                self.files[broken] = '#include "lib/shapes.h"\nint Broken() { return nope; }\n'
                result = self.run_script()
                self.files = kept
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(broken, result.stdout)
                self.assertIn("'nope'", result.stdout)


if __name__ == "__main__":
    sys.exit(unittest.main())
