#!/usr/bin/env python3
"""edsim's command line as a person meets it: what --help prints, what a mistake prints, the exit codes,
and the warning on loading a surface of fewer than three corners.

    edsim_command_line_test.py <edsim> [runner...]

A program named *.exe is the Windows edsim, run through the runner (scripts/wine-run); only the cases
that open no window run for it.
"""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

# A square sector whose second surface has two corners: it loads, with a warning.
SHORT_SURFACE_LEVEL = {
    "sectors": [{
        "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0]],
        "surfaces": [{"vertices": [0, 1, 2, 3]}, {"vertices": [2, 0]}],
    }],
}

SERVER_OPTIONS = ["/register", "/unregister", "--quit", "--version", "--call-log", "--fail"]
REFUSED_HERE = "is an option of the Windows edsim.exe, the server that Vorlane talks to"

# (label, arguments, exit code, text stdout starts with, text stderr starts with, which edsim: None for both)
CASES = [
    ("--help", ["--help"], 0, "usage: edsim [LEVEL.json]", "", None),
    ("-h", ["-h"], 0, "usage: edsim [LEVEL.json]", "", None),
    ("help after other options", ["{level}", "--select", "0", "--help"], 0, "usage: edsim", "", None),
    ("an unknown option", ["--frobnicate"], 2, "", "edsim: unknown option: --frobnicate\n\nusage: edsim", None),
    ("an option without its value", ["{level}", "--select"], 2, "",
     "edsim: --select needs a value\n\nusage: edsim", None),
    ("a second level", ["{level}", "other.json"], 2, "", "edsim: a second level: other.json", None),
    ("a server option on Linux", ["--quit"], 2, "", f"edsim: --quit {REFUSED_HERE}\n\nusage: edsim", "linux"),
    ("a surface of two corners", ["{level}"], 0, "MapMode 0; current sector -1",
     "edsim: {level}: sectors[0].surfaces[1]: warning: 2 corners; a surface needs three to enclose an area. "
     "Its normal is zero, so Vorlane builds no inverted sector from it", "linux"),
    ("a failure without its count and text", ["{level}", "--fail", "AddSector"], 2, "",
     "edsim: --fail takes MEMBER:N:TEXT, such as AddSector:2:The level is locked", "windows"),
    ("a failure whose count is no number", ["{level}", "--fail", "AddSector:two:The level is locked"], 2, "",
     "edsim: --fail: \"two\" is not a valid number", "windows"),
    ("a level that does not load", ["{missing}"], 1, "", "edsim: {missing}: cannot open the file\n", None),
]


class EdsimCommandLine(unittest.TestCase):
    command = []
    windows = False

    def run_edsim(self, args):
        done = subprocess.run(self.command + args, capture_output=True, text=True, timeout=120)
        # Wine writes the console's line ends as the Windows program does.
        return done.returncode, done.stdout.replace("\r\n", "\n"), done.stderr.replace("\r\n", "\n")

    def test_each_case(self):
        with tempfile.TemporaryDirectory() as folder:
            level = Path(folder) / "short-surface.json"
            level.write_text(json.dumps(SHORT_SURFACE_LEVEL))
            names = {"level": str(level), "missing": str(Path(folder) / "missing.json")}
            for label, args, code, out, err, platform in CASES:
                if platform and platform != ("windows" if self.windows else "linux"):
                    continue
                with self.subTest(label):
                    actual = self.run_edsim([arg.format(**names) for arg in args])
                    self.assertEqual(actual[0], code, actual)
                    self.assertTrue(actual[1].startswith(out.format(**names)), actual[1])
                    if err:
                        self.assertTrue(actual[2].startswith(err.format(**names)), actual[2])
                    else:
                        self.assertEqual(actual[2], "")

    def test_the_usage_lists_what_this_edsim_does(self):
        _, usage, _ = self.run_edsim(["--help"])
        for option in ["--select", "--current", "--save-on-exit", "--svg", "--help"]:
            self.assertIn(option, usage)
        for option in SERVER_OPTIONS:
            if self.windows:
                self.assertIn(option, usage)
            else:
                self.assertNotIn(option, usage, "the Linux edsim serves no client")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    program, runner = sys.argv[1], sys.argv[2:]
    EdsimCommandLine.command = runner + [program]
    EdsimCommandLine.windows = program.endswith(".exe")
    del sys.argv[1:]
    unittest.main()
