#!/usr/bin/env python3
"""scripts/lint's check of includes against links (scripts/lib/includes.py), on a small tree of its own with
a file API reply written out as CMake writes one: what passes, and each way an include can name a header of
a library its target does not link.

    includes_test.py
"""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts/lib/includes.py"

# The targets: name -> (folder, sources, the targets it links directly).
TARGETS = {
    "base": ("base", ["base/Base.cpp"], []),
    "middle": ("middle", ["middle/Middle.cpp"], ["base"]),
    "apart": ("apart", ["apart/Apart.cpp"], []),
    "program": ("program", ["program/Main.cpp"], ["middle"]),
}
FILES = {
    "base/Base.h": "",
    "base/Base.cpp": '#include "base/Base.h"\n',
    "base/Plain.h": "// a header without a source of its name\n",
    "middle/Middle.h": '#include "base/Base.h"\n',
    "middle/Middle.cpp": '#include "middle/Middle.h"\n#include <vector>\n',
    "apart/Apart.h": "",
    "apart/Apart.cpp": '#include "Apart.h"\n',
    "program/Main.cpp": '#include "middle/Middle.h"\n#include "base/Plain.h"\n',
}


def write_tree(root, files, targets):
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)
    subprocess.run(["git", "init", "-q", str(root)], check=True)
    subprocess.run(["git", "-C", str(root), "add", "-A"], check=True)
    reply = root / "build/.cmake/api/v1/reply"
    reply.mkdir(parents=True)

    def closure(name):
        linked = set(targets[name][2])
        for other in targets[name][2]:
            linked |= closure(other)
        return linked

    references = []
    for name, (folder, sources, _) in targets.items():
        target = {"id": name + "::@1", "name": name, "type": "STATIC_LIBRARY", "paths": {"source": folder},
                  "sources": [{"path": source} for source in sources],
                  "dependencies": [{"id": other + "::@1"} for other in sorted(closure(name))]}
        (reply / f"target-{name}.json").write_text(json.dumps(target))
        references.append({"id": target["id"], "name": name, "jsonFile": f"target-{name}.json"})
    model = {"paths": {"source": str(root), "build": str(root / "build")},
             "configurations": [{"name": "Debug", "targets": references}]}
    (reply / "codemodel-v2-1.json").write_text(json.dumps(model))
    (reply / "index-1.json").write_text(
        json.dumps({"objects": [{"kind": "codemodel", "version": {"major": 2, "minor": 4},
                                 "jsonFile": "codemodel-v2-1.json"}]}))


def check(files, targets=TARGETS, options=()):
    with tempfile.TemporaryDirectory() as scratch:
        root = Path(scratch)
        write_tree(root, files, targets)
        run = subprocess.run([sys.executable, str(SCRIPT), str(root / "build"), *options], capture_output=True,
                             text=True)
        return run.returncode, run.stdout


class Includes(unittest.TestCase):
    def test_a_tree_that_includes_only_what_it_links_passes(self):
        self.assertEqual(check(FILES), (0, ""))

    def test_each_include_of_a_library_not_linked_is_named(self):
        cases = [
            ("a source of a program", "program/Main.cpp", '#include "apart/Apart.h"\n',
             'program/Main.cpp:1: includes "apart/Apart.h" of apart, which program does not link'),
            ("a library's own header", "middle/Middle.h", '#include "apart/Apart.h"\n',
             'middle/Middle.h:1: includes "apart/Apart.h" of apart, which middle does not link'),
            ("a library below one that links it", "base/Base.cpp", '#include "middle/Middle.h"\n',
             'base/Base.cpp:1: includes "middle/Middle.h" of middle, which base does not link'),
            ("a header without a source, by its folder", "apart/Apart.cpp", '#include "base/Plain.h"\n',
             'apart/Apart.cpp:1: includes "base/Plain.h" of base, which apart does not link'),
        ]
        for what, path, text, finding in cases:
            with self.subTest(what):
                status, out = check(dict(FILES, **{path: text}))
                self.assertEqual(status, 1)
                self.assertEqual(out.splitlines(), [finding])

    def test_a_folder_left_out_is_neither_checked_nor_checked_against(self):
        files = dict(FILES, **{"program/win32/Window.cpp": '#include "apart/Apart.h"\n', "base/win32/Gdi.h": "",
                               "base/Base.cpp": '#include "base/win32/Gdi.h"\n'})
        targets = dict(TARGETS, program=("program", ["program/Main.cpp", "program/win32/Window.cpp"], ["middle"]))
        self.assertEqual(check(files, targets)[0], 1)
        self.assertEqual(check(files, targets, ["--leave-out", "win32"]), (0, ""))

    def test_what_no_target_holds_is_left_alone(self):
        files = dict(FILES, **{"program/Main.cpp": '#include "generated/Version.h"\n#include "loose/Loose.h"\n',
                               "loose/Loose.h": ""})
        self.assertEqual(check(files), (0, ""))


if __name__ == "__main__":
    unittest.main()
