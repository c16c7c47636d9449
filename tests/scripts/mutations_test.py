#!/usr/bin/env python3
"""The mutation table and the runner's handling of it, without building anything: the committed table fits the
tree as it is, so that a change that moves a fault's text shows here and not only in the long run; a table that
is wrong says so by fault; and the scratch copy is brought up to date by writing only what changed, which is
what keeps its builds from standing on an undone fault.

    mutations_test.py
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts/lib"))
import mutate  # noqa: E402 (the runner lives beside the commands, not in a package)

FAULT = {"fault": "a-fault", "why": "it breaks", "file": "code.cpp", "text": "a < b", "becomes": "a <= b",
         "caught_by": ["^Suite\\."]}

# (what is wrong, the rows, what the runner says)
WRONG_TABLES = [
    ("a field left out", [{key: value for key, value in FAULT.items() if key != "caught_by"}], "a-fault: no caught_by"),
    ("a field it does not know", [dict(FAULT, tree="native")], "a-fault: unknown field tree"),
    ("no entry to catch it", [dict(FAULT, caught_by=[])], "a-fault: caught_by is to be a list"),
    ("an entry that is no text", [dict(FAULT, caught_by=[3])], "a-fault: caught_by is to be a list"),
    ("a change that changes nothing", [dict(FAULT, becomes="a < b")], "a-fault: becomes is the text itself"),
    ("an empty text", [dict(FAULT, text="")], "a-fault: text is to be a text, and not empty"),
    ("a file outside the tree", [dict(FAULT, file="../elsewhere.cpp")], "a-fault: file is to be a path inside"),
    ("a need there is no tree for", [dict(FAULT, needs="valgrind")], "a-fault: needs is to be one of sanitizers"),
    ("a name with spaces", [dict(FAULT, fault="a fault")], "a fault: a fault's name is lower-case words"),
    ("two faults of one name", [FAULT, dict(FAULT, text="b")], "a-fault: a second fault of that name"),
    ("a row that is no object", [FAULT, "a-fault"], "fault 2: expected an object"),
]


class Table(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.dir = Path(scratch.name)

    def table(self, rows):
        path = self.dir / "faults.json"
        path.write_text(json.dumps(rows))
        return path

    def test_the_committed_table_fits_the_tree(self):
        faults = mutate.read_table(ROOT / mutate.TABLE)
        self.assertEqual(mutate.text_problems(faults, ROOT), [])

    def test_a_wrong_table_is_refused_by_fault(self):
        for label, rows, said in WRONG_TABLES:
            with self.subTest(label):
                with self.assertRaises(mutate.TableError) as refused:
                    mutate.read_table(self.table(rows))
                self.assertTrue(any(problem.startswith(said) for problem in refused.exception.problems),
                                refused.exception.problems)

    def test_a_text_its_file_does_not_hold_once_is_an_error_of_the_table(self):
        (self.dir / "code.cpp").write_text("if (a < b) return;\nif (a < b) throw;\nreturn a - b;\n")
        cases = [("a < b", "a-fault: the text is found 2 times in code.cpp"),
                 ("a > b", "a-fault: the text is not found in code.cpp"),
                 ("return a - b;", None)]
        for text, said in cases:
            with self.subTest(text):
                faults = mutate.read_table(self.table([dict(FAULT, text=text)]))
                self.assertEqual(mutate.text_problems(faults, self.dir), [said] if said else [])
        faults = mutate.read_table(self.table([dict(FAULT, file="gone.cpp")]))
        self.assertEqual(mutate.text_problems(faults, self.dir), ["a-fault: no file gone.cpp"])


class ScratchCopy(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.tree = Path(scratch.name) / "tree"
        self.copy = Path(scratch.name) / "copy"
        self.tree.mkdir()
        subprocess.run(["git", "init", "-q"], cwd=self.tree, check=True)

    def track(self, name, text, mode=0o644):
        path = self.tree / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        path.chmod(mode)
        subprocess.run(["git", "add", name], cwd=self.tree, check=True)

    def test_only_what_changed_is_written_and_what_is_gone_is_removed(self):
        self.track("kept.cpp", "int kept;\n")
        self.track("changed.cpp", "int a;\n")
        self.track("dropped.cpp", "int dropped;\n")
        self.track("scripts/run", "#!/bin/sh\n", 0o755)
        (self.tree / "untracked.cpp").write_text("int scribble;\n")
        mutate.sync_tree(self.tree, self.copy)
        self.assertEqual((self.copy / "scripts/run").stat().st_mode & 0o777, 0o755)
        self.assertFalse((self.copy / "untracked.cpp").exists())
        build_output = self.copy / "build/native/changed.o"
        build_output.parent.mkdir(parents=True)
        build_output.write_text("built")
        # Times a build would see as older than what it built from the copy.
        for name in ["kept.cpp", "changed.cpp"]:
            os.utime(self.copy / name, ns=(1, 1))

        (self.tree / "changed.cpp").write_text("int b;\n")
        (self.tree / "dropped.cpp").unlink()
        subprocess.run(["git", "rm", "-q", "--cached", "dropped.cpp"], cwd=self.tree, check=True)
        (self.tree / "scripts/run").chmod(0o644)
        mutate.sync_tree(self.tree, self.copy)

        self.assertEqual((self.copy / "kept.cpp").stat().st_mtime_ns, 1, "a file that did not change was written")
        self.assertEqual((self.copy / "changed.cpp").read_text(), "int b;\n")
        self.assertGreater((self.copy / "changed.cpp").stat().st_mtime_ns, 1, "a changed file kept an older time")
        self.assertFalse((self.copy / "dropped.cpp").exists())
        self.assertEqual((self.copy / "scripts/run").stat().st_mode & 0o777, 0o644)
        self.assertEqual(build_output.read_text(), "built")

    def test_a_tracked_file_deleted_in_the_tree_is_left_out(self):
        self.track("deleted.cpp", "int deleted;\n")
        (self.tree / "deleted.cpp").unlink()
        mutate.sync_tree(self.tree, self.copy)
        self.assertFalse((self.copy / "deleted.cpp").exists())


if __name__ == "__main__":
    unittest.main()
