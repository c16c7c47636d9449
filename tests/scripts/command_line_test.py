#!/usr/bin/env python3
"""The commands' command lines as a person meets them: --help and -h print that command's usage and do
nothing else; an unknown option prints "unknown option: X" and the usage and exits 2; the demo checks its
options before it builds anything, and each of them reaches the driver's command line under Wine; and
scripts/fuzz stops when it cannot copy a seed corpus, instead of fuzzing an empty one.

    command_line_test.py

Each command runs in a scratch copy of scripts/ and tests/e2e/run-case, where the programs that do the
work (cmake, apt-get, wine, Xvfb and the like) are stand-ins that note that they ran and fail: a command
that starts any of them, or writes anything in its tree, fails the case. (That wine-run hands a
program's own --help on to it is edsim.command-line's case under Wine.)
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
COMMANDS = ["scripts/setup", "scripts/test", "scripts/demo", "scripts/release", "scripts/bench", "scripts/soak",
            "scripts/fuzz", "scripts/lint", "scripts/mutate", "scripts/update-recordings", "scripts/wine-run",
            "tests/e2e/run-case"]
WORKERS = ["cmake", "ctest", "cpack", "ninja", "apt-get", "sudo", "dpkg", "dpkg-query", "wine", "wine64", "wineboot",
           "wineserver", "xvfb-run", "Xvfb", "import", "python3"]
# A level whose path has spaces, quotes, an ampersand, brackets and a letter outside ASCII.
ODD_LEVEL = "odd dir/my level's (1) & é.json"

# (what is wrong, arguments, what the demo says)
DEMO_REFUSALS = [
    ("a level that is not there", ["--level", "missing.json"], "demo: --level: no such file: 'missing.json'\n"),
    ("a level path Windows cannot name", ["--level", "what?.json"], "demo: --level: Windows, where edsim runs,"),
    ("a selection with an empty index", ["--select", "1,,2"], "demo: --select takes sector indices from 0"),
    ("an empty selection", ["--select", ""], "demo: --select takes sector indices from 0"),
    ("a selection by semicolons", ["--select", "0;1"], "demo: --select takes sector indices from 0"),
    ("a sector no level has", ["--select", "0,12345678901"], "demo: --select: no level has that many sectors"),
    ("an axis that is none", ["--axis", "W"], "demo: --axis takes X, Y or Z, not 'W'"),
    ("the README's pictures from another run", ["--update-pictures", "--no-adjoin"],
     "demo: --update-pictures refreshes the README's pictures of the default run"),
    ("an option without its value", ["--axis"], "demo: --axis needs a value\n\nusage: scripts/demo"),
    ("an argument that is no option", ["room.json"], "demo: unexpected argument: room.json\n\nusage: scripts/demo"),
]

# (what is asked, arguments, display, scenario, the driver's arguments after --level, run-case's --here)
DEMO_PLANS = [
    ("the default run", [], None, "demo", ["docs\\examples\\room.json", "--axis", "Y", "--length", "1.5"], False),
    ("every choice, and a level with odd characters",
     ["--level", ODD_LEVEL, "--select", "2,0", "--axis", "z", "--length", " 1e1 ", "--no-adjoin"], None, "demo",
     ["{odd_level}", "--select", "2,0", "--axis", "Z", "--length", " 1e1 ", "--no-adjoin"], False),
    ("a length that is empty, or starts as an option does", ["--length", "", "--select", "3"], None, "demo",
     ["docs\\examples\\room.json", "--select", "3", "--axis", "Y", "--length", ""], False),
    ("a negative length", ["--length", "-1"], None, "demo",
     ["docs\\examples\\room.json", "--axis", "Y", "--length", "-1"], False),
    ("on a display: only the choices given", ["--axis", "X"], ":9", "demo-by-hand",
     ["docs\\examples\\room.json", "--axis", "X"], True),
    ("on a display, told not to use it", ["--no-display"], ":9", "demo",
     ["docs\\examples\\room.json", "--axis", "Y", "--length", "1.5"], False),
]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class CommandLines(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.tree = Path(scratch.name).resolve() / "tree"
        shutil.copytree(ROOT / "scripts", self.tree / "scripts")
        (self.tree / "tests/e2e").mkdir(parents=True)
        shutil.copy2(ROOT / "tests/e2e/run-case", self.tree / "tests/e2e/run-case")
        (self.tree / "odd dir").mkdir()
        (self.tree / ODD_LEVEL).write_text("{}")
        (self.tree / "what?.json").write_text("{}")
        self.log = Path(scratch.name) / "ran.log"
        self.stand_ins = Path(scratch.name) / "bin"
        self.stand_ins.mkdir()
        for name in WORKERS:
            self.stand_in(self.stand_ins / name, status=1)
        self.environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        self.environment["PATH"] = f"{self.stand_ins}{os.pathsep}{os.environ['PATH']}"
        self.files = self.listing()

    def stand_in(self, path, status):
        """A program that notes that it ran, and exits with the status given."""
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(f'#!/bin/sh\necho "{path.name} $*" >>"{self.log}"\nexit {status}\n')
        path.chmod(0o755)

    def listing(self):
        return sorted(str(path.relative_to(self.tree)) for path in self.tree.rglob("*"))

    def run_command(self, command, args, display=None):
        environment = dict(self.environment, **({"DISPLAY": display} if display else {}))
        done = subprocess.run([str(self.tree / command)] + args, cwd=self.tree, env=environment, capture_output=True,
                              text=True, timeout=60)
        ran = self.log.read_text() if self.log.exists() else ""
        self.assertEqual(ran, "", f"{command} started programs")
        self.assertEqual(self.listing(), self.files, f"{command} wrote in its tree")
        return done

    def test_help_prints_the_commands_usage_and_does_nothing_else(self):
        for command in COMMANDS:
            for option in ["--help", "-h"]:
                with self.subTest(command=command, option=option):
                    done = self.run_command(command, [option])
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertTrue(done.stdout.startswith(f"usage: {command}"), done.stdout)
                    self.assertIn("-h, --help", done.stdout)
                    self.assertEqual(done.stderr, "")

    def test_an_unknown_option_is_named_with_the_usage(self):
        for command in COMMANDS:
            with self.subTest(command=command):
                done = self.run_command(command, ["--frobnicate"])
                self.assertEqual(done.returncode, 2, done.stderr)
                name = Path(command).name
                self.assertTrue(done.stderr.startswith(f"{name}: unknown option: --frobnicate\n\nusage: {command}"),
                                done.stderr)
                self.assertEqual(done.stdout, "")

    def test_other_command_lines_the_commands_cannot_follow(self):
        cases = [
            ("scripts/test", ["native"], "test: unexpected argument: native\n\nusage: scripts/test"),
            ("scripts/mutate", ["--fault"], "mutate: --fault needs a value\n\nusage: scripts/mutate"),
            ("scripts/wine-run", [], "wine-run: no program given\n\nusage: scripts/wine-run"),
            ("tests/e2e/run-case", ["demo"], "run-case: --state, --driver, --out and a scenario are needed\n\nusage:"),
            ("tests/e2e/run-case", ["--state", "s", "--driver", "d.exe", "--out", "o", "--ppi", "$(false)", "demo"],
             "run-case: --ppi takes a whole number"),
            ("tests/e2e/run-case", ["--state", "s", "--driver", "d.exe", "--out", "o", "--time-limit", "0", "demo"],
             "run-case: --time-limit takes a whole number of seconds above 0"),
        ]
        for command, args, said in cases:
            with self.subTest(command=command, args=args):
                done = self.run_command(command, args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith(said), done.stderr)

    def test_the_demo_refuses_what_it_cannot_use_before_it_builds(self):
        for label, args, said in DEMO_REFUSALS:
            with self.subTest(label):
                done = self.run_command("scripts/demo", args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith(said), done.stderr)

    def test_each_demo_option_reaches_the_driver(self):
        build = self.tree / "build/mingw-x64"
        odd_level = windows_path(self.tree / ODD_LEVEL)
        for label, args, display, scenario, driven, here in DEMO_PLANS:
            with self.subTest(label):
                done = self.run_command("scripts/demo", ["--dry-run"] + args, display)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stdout.splitlines()
                self.assertEqual(len(lines), 4, done.stdout)
                self.assertEqual("--here" in shlex.split(lines[1]), here, lines[1])
                driver = shlex.split(lines[3])
                self.assertEqual(driver[:3], [str(self.tree / "scripts/wine-run"),
                                              str(build / "tests/e2e/e2e_driver.exe"), scenario])
                self.assertEqual(driver[3:], [
                    "--out", windows_path(self.tree / "build/demo"), "--ppi", "96",
                    "--vorlane", windows_path(build / "Vorlane.exe"),
                    "--edsim", windows_path(build / "simulator/edsim.exe"),
                    "--level"] + [arg.format(odd_level=odd_level) for arg in driven])

    def test_fuzz_stops_when_a_seed_corpus_cannot_be_copied(self):
        # The scratch tree has no seeds; the build passes and the targets are there.
        self.stand_in(self.stand_ins / "cmake", status=0)
        for target in ["fuzz_length", "fuzz_level_file", "fuzz_replies"]:
            self.stand_in(self.tree / "build/fuzz/tests/fuzz" / target, status=0)
        done = subprocess.run([str(self.tree / "scripts/fuzz"), "1"], cwd=self.tree, env=self.environment,
                              capture_output=True, text=True, timeout=60)
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertIn("tests/fuzz/corpus/length", done.stderr)
        ran = [line.split()[0] for line in self.log.read_text().splitlines()]
        self.assertEqual(ran, ["cmake", "cmake"], "a target fuzzed an empty corpus")


if __name__ == "__main__":
    unittest.main()
