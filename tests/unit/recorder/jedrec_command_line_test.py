#!/usr/bin/env python3
"""jedrec's command line as a person meets it: what --help prints, what a mistake prints, the exit codes,
a summary of a recording of the sample recordings, and the level it shows.

    jedrec_command_line_test.py <jedrec.exe> <recording> [runner...]

The runner (scripts/wine-run) runs the Windows program; only commands that open no window run here.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

USAGE = "usage: jedrec record --out FILE"

# (label, arguments, exit code, text stdout starts with, text stderr starts with)
CASES = [
    ("--help", ["--help"], 0, USAGE, ""),
    ("-h after a command", ["replay", "-h"], 0, USAGE, ""),
    ("no command", [], 2, "", "jedrec: no command given\n\n" + USAGE),
    ("an unknown option", ["--frobnicate"], 2, "", "jedrec: unknown option: --frobnicate\n\n" + USAGE),
    ("an unknown command", ["play"], 2, "", "jedrec: unknown command: play\n\n" + USAGE),
    ("record without its file", ["record"], 2, "", "jedrec: record needs --out FILE, once\n\n" + USAGE),
    ("a summary", ["summary", "{recording}"], 0, "", ""),
    ("a summary of no file", ["summary", "missing.jsonl"], 1, "", "jedrec: missing.jsonl: cannot open the file\n"),
    ("stop with nothing running", ["stop"], 1, "", "jedrec: no recording or replay is running\n"),
]


class JedrecCommandLine(unittest.TestCase):
    command = []
    recording = ""

    def run_jedrec(self, args):
        done = subprocess.run(self.command + args, capture_output=True, text=True, timeout=120)
        # Wine writes the console's line ends as the Windows program does.
        return done.returncode, done.stdout.replace("\r\n", "\n"), done.stderr.replace("\r\n", "\n")

    def test_each_case(self):
        for label, args, code, out, err in CASES:
            with self.subTest(label):
                actual = self.run_jedrec([arg.format(recording=self.recording) for arg in args])
                self.assertEqual(actual[0], code, actual)
                self.assertTrue(actual[1].startswith(out), actual[1])
                if err:
                    self.assertTrue(actual[2].startswith(err), actual[2])
                else:
                    self.assertEqual(actual[2], "")

    def test_a_summary_tells_the_calls_the_failures_and_the_time(self):
        code, summary, _ = self.run_jedrec(["summary", self.recording])
        self.assertEqual(code, 0)
        self.assertRegex(summary, r"^\d+ calls to the editor, on \d+ objects\.\nCalls by member:\n  ")
        self.assertIn("The editor failed 1 call:\n  call ", summary)
        self.assertIn(" -> error 0x80020009 (JED.App: The level is locked)\n", summary)
        self.assertRegex(summary, r"The editor's time per call: median \d+\.\d{3} ms, slowest \d+\.\d{3} ms \(call ")

    def test_level_writes_the_level_and_its_inputs(self):
        with tempfile.TemporaryDirectory() as folder:
            level = os.path.join(folder, "case.json")
            code, out, err = self.run_jedrec(["level", self.recording, "--out", level])
            self.assertEqual((code, err), (0, ""), out)
            self.assertTrue(out.startswith("the level: 6 sectors: 2 read, 4 with their vertices alone, as the CREATE "
                                           "ended before their surfaces (marked unread); 6 selected;"), out)
            self.assertIn("CREATE 1: along Z, length 0.5, adjoin ticked\n", out)
            with open(os.path.join(folder, "case.inputs.json"), encoding="utf-8") as inputs:
                told = json.load(inputs)
            self.assertEqual((told["axis"], told["length"], told["adjoin"]), ("Z", "0.5", True))
            self.assertEqual(told["edsim"][-2:], ["--fail", "AddSector:3:The level is locked"])
            with open(level, encoding="utf-8") as file:
                written = json.load(file)
            self.assertEqual(written["selection"], [0, 1, 2, 3, 4, 5])
            # The walls' surfaces were never read: the editor failed the CREATE in the ceiling's first one.
            self.assertEqual([(len(s["vertices"]), s.get("unread", False)) for s in written["sectors"]],
                             [(8, False)] * 2 + [(8, True)] * 4)

    def test_level_of_a_recording_the_tool_could_not_have_made_names_the_call_and_writes_nothing(self):
        with open(self.recording, encoding="utf-8") as whole:
            lines = whole.readlines()
        second = json.loads(lines[2])
        second["member"] = "CurSC"
        # (label, the recording's lines, what jedrec says)
        cases = [
            ("cut short", lines[:101],  # the header and 100 calls
             "jedrec: the recording is cut short: it ends after call 100, in the middle of a CREATE, where the tool "
             "makes "),
            ("a call the tool does not make there", lines[:2] + [json.dumps(second) + "\n"] + lines[3:],
             "jedrec: call 2 (M #1.CurSC(0)) is not a call the tool makes here: it makes #1.NMultiSelected\n"),
        ]
        for label, changed, said in cases:
            with self.subTest(label), tempfile.TemporaryDirectory() as folder:
                recording = os.path.join(folder, "changed.jsonl")
                with open(recording, "w", encoding="utf-8") as file:
                    file.writelines(changed)
                code, _, err = self.run_jedrec(["level", recording, "--out", os.path.join(folder, "case.json")])
                self.assertEqual(code, 1)
                self.assertTrue(err.startswith(said), err)
                self.assertEqual(os.listdir(folder), ["changed.jsonl"])

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    program, JedrecCommandLine.recording, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
    JedrecCommandLine.command = runner + [program]
    del sys.argv[1:]
    unittest.main()
