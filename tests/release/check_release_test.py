#!/usr/bin/env python3
"""The release check against damaged copies of a real release zip: each damage must be reported, and
the zip as built must pass.

    check_release_test.py <Vorlane-<version>-win.zip>
"""

import re
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

import check_release

WRITTEN_VERSION, VERSION_NUMBERS = check_release.project_version()
VERSION_TEXT = ".".join(map(str, VERSION_NUMBERS))
TOP = f"Vorlane-{WRITTEN_VERSION}-win/"
X64, X86, EDSIM = TOP + "x86_64/Vorlane.exe", TOP + "i686/Vorlane.exe", TOP + "x86_64/edsim.exe"
EDSIM_X86, LAUNCHER_X86 = TOP + "i686/edsim.exe", TOP + "i686/Try Vorlane.exe"


def patched_string(data, entry, replacement):
    """The program with the text of one version-block entry replaced by one of the same length."""
    key = data.index(entry.encode("utf-16-le") + b"\0\0")
    value = data.index(VERSION_TEXT.encode("utf-16-le"), key)
    assert len(replacement) == len(VERSION_TEXT)
    return data[:value] + replacement.encode("utf-16-le") + data[value + 2 * len(replacement):]


def swapped(a, b):
    def damage(files):
        files[a], files[b] = files[b], files[a]
    return damage


def put(name, make):
    """A damage that stores make(files) as the entry name."""
    return lambda files: files.update({name: make(files)})


def with_line(page, line):
    """A damage that adds a line of Markdown to one of the zip's pages."""
    return put(TOP + page, lambda f: f[TOP + page] + b"\n" + line.encode() + b"\n")


def first_picture_of_the_readme():
    return next(target for verb, target in check_release.local_targets((check_release.ROOT / check_release.USER_README).read_text())
                if verb == "shows")


def replaced(name, old, new):
    """A damage that replaces bytes of one entry by as many others, found once."""
    assert len(old) == len(new)

    def damage(files):
        assert files[name].count(old) == 1, f"{old!r} is not in {name} exactly once"
        files[name] = files[name].replace(old, new)
    return damage


def renamed_version_block(files):
    return files[EDSIM].replace("VS_VERSION_INFO".encode("utf-16-le"), "VS_VERSION_INFX".encode("utf-16-le"))


# (what is damaged, how, lines the report must hold)
DAMAGES = [
    ("the two Vorlane programs exchanged", swapped(X64, X86),
     ["x86_64/Vorlane.exe: machine 0x014c", "i686/Vorlane.exe: machine 0x8664"]),
    ("edsim.exe replaced by Vorlane.exe", put(EDSIM, lambda f: f[X64]),
     ["x86_64/edsim.exe: FileDescription is 'Vorlane - A Plug-In", "x86_64/edsim.exe: OriginalFilename is 'Vorlane.exe'",
      "x86_64/edsim.exe: manifest's DPI settings {'dpiAware': 'true'}"]),
    ("the i686 edsim replaced by the x86_64 one", put(EDSIM_X86, lambda f: f[EDSIM]), ["i686/edsim.exe: machine 0x8664"]),
    ("the i686 edsim missing", lambda f: f.pop(EDSIM_X86),
     ["i686/edsim.exe: missing", "i686/Try Vorlane.exe: starts i686/edsim.exe, which is not in the zip"]),
    ("the sample room missing", lambda f: f.pop(TOP + "docs/examples/room.json"),
     ["x86_64/Try Vorlane.exe: starts docs/examples/room.json", "i686/Try Vorlane.exe: starts docs/examples/room.json"]),
    ("a manifest asking for more rights", replaced(LAUNCHER_X86, b'level="asInvoker"', b'level="asInvokeR"'),
     ["i686/Try Vorlane.exe: manifest's execution level ['asInvokeR'], expected ['asInvoker']"]),
    ("a manifest without Windows 10 and 11", replaced(X86, b"8e0f7a12-bfb3", b"0e0f7a12-bfb3"),
     ["i686/Vorlane.exe: manifest does not declare Windows 10 and 11 supported",
      "i686/Vorlane.exe: manifest declares an unknown supportedOS {0e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]),
    ("edsim aware of the system's density alone", replaced(EDSIM, b"PerMonitorV2, PerMonitor", b"System                  "),
     ["x86_64/edsim.exe: manifest's DPI settings"]),
    ("a manifest that is no XML", replaced(X64, b"<trustInfo", b"<trustInf>"), ["x86_64/Vorlane.exe: manifest is no XML"]),
    ("an import the list lacks", replaced(X64, b"GetTickCount64\0", b"GetTickCountXX\0"),
     ["x86_64/Vorlane.exe: imports kernel32.dll!GetTickCountXX, which windows-imports.txt does not list"]),
    ("an import of SetSystemTime", replaced(EDSIM_X86, b"WriteConsoleW\0", b"SetSystemTime\0"),
     ["i686/edsim.exe: imports kernel32.dll!SetSystemTime, which windows-imports.txt does not list"]),
    ("the user's README without the oldest Windows", replaced(TOP + "README.md", b"Windows Vista or later", b"Windows XP or later!!!"),
     ["README.md: differs from the source tree's copy",
      "README.md: does not name Windows Vista, the oldest Windows the programs run on"]),
    ("the i686 program missing", lambda f: f.pop(X86), ["i686/Vorlane.exe: missing"]),
    ("the licence missing", lambda f: f.pop(TOP + "LICENSE"), ["LICENSE: missing"]),
    ("a sample level changed", put(TOP + "docs/examples/room.json", lambda f: b"{}"),
     ["docs/examples/room.json: differs"]),
    ("a file beside the top folder", put("stray.txt", lambda f: b""), ["stray.txt: outside the top folder"]),
    ("FileVersion text not the project's",
     put(X64, lambda f: patched_string(f[X64], "FileVersion", "9" * len(VERSION_TEXT))),
     ["x86_64/Vorlane.exe: FileVersion is '999"]),
    ("the version block renamed", put(EDSIM, renamed_version_block),
     ["x86_64/edsim.exe: version block named 'VS_VERSION_INFX'"]),
    ("a program cut short", put(X86, lambda f: f[X86][:4096]), ["i686/Vorlane.exe: read of"]),
    ("a program that is no PE file", put(EDSIM, lambda f: b"MZ" + bytes(100)),
     ["x86_64/edsim.exe: no PE signature"]),
    ("the README links a file the zip lacks", with_line("README.md", "See [the guide](docs/guide.md#start)."),
     ["README.md: links docs/guide.md, which is not in the zip"]),
    ("the README shows an HTML picture the zip lacks", with_line("README.md", '<img alt="x" src="docs/images/x.png">'),
     ["README.md: shows docs/images/x.png, which is not in the zip"]),
    ("a picture the README shows left out", lambda f: f.pop(TOP + first_picture_of_the_readme()),
     [f"README.md: shows {first_picture_of_the_readme()}, which is not in the zip"]),
    ("the level format's link to the examples' README broken", lambda f: f.pop(TOP + "docs/examples/README.md"),
     ["docs/examples/README.md: missing", "docs/level-format.md: links examples/README.md, which is not in the zip"]),
    ("a link out of the zip", with_line("docs/level-format.md", "[the source](../../simulator/model/Level.cpp)"),
     ["docs/level-format.md: links ../../simulator/model/Level.cpp, which leads out of the zip"]),
    ("the README names a source file", with_line("README.md", "The members are in `simulator/dispatch/Editor.h`."),
     ["README.md: names simulator/dispatch/Editor.h, which only the source tree holds"]),
    ("a document shows a build tree's program", with_line("docs/level-format.md", "\n    build/native/simulator/edsim a.json\n"),
     ["docs/level-format.md: names build/native/simulator/edsim, which only the source tree holds"]),
    ("a document tells to run a program the build makes", with_line("docs/examples/README.md", "Run `make_sample_levels docs`."),
     ["docs/examples/README.md: tells to run make_sample_levels, a command of the source tree that the zip lacks"]),
    ("the README names a program of the zip's that is not there", with_line("README.md", "Run `x86_64\\jedrec32.exe`."),
     ["README.md: names x86_64\\jedrec32.exe, which is not in the zip"]),
    ("a picture in the zip that no document shows", put(TOP + "docs/images/extra.svg", lambda f: b"<svg/>"),
     ["docs/images/extra.svg: in the zip, but no document shows it"]),
    ("the README links a picture instead of showing it", lambda f: f.update({TOP + "README.md": f[TOP + "README.md"].replace(
        b"![Vorlane beside edsim", b"[Vorlane beside edsim")}),
     ["docs/images/windows.png: in the zip, but no document shows it"]),
]


class LinkTargets(unittest.TestCase):
    def test_what_counts_as_a_local_target(self):
        cases = [
            ("a link with a fragment and a title", '[a](docs/a.md#part "A")', [("links", "docs/a.md")]),
            ("a picture in angle brackets, escaped", "![p](<docs/my%20picture.svg>)", [("shows", "docs/my picture.svg")]),
            ("a picture inside a link", "[![small](s.png)](big.png)", [("links", "big.png"), ("shows", "s.png")]),
            ("a reference definition", "[ref]: docs/ref.md", [("links", "docs/ref.md")]),
            ("HTML pictures and links", '<img width="9" src="i.svg"> <a href="h.md">', [("shows", "i.svg"), ("links", "h.md")]),
            ("addresses and anchors", "[w](https://example.org/) [m](mailto:a@example.org) [t](#top)", []),
            ("code spans and blocks", "`[c](no.md)`\n```\n![d](no.png)\n```\n", []),
        ]
        for label, text, expected in cases:
            with self.subTest(label):
                self.assertEqual(check_release.local_targets(text), expected)


class SourceTreeNames(unittest.TestCase):
    def test_what_only_the_source_tree_holds(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            for name in ("simulator/dispatch/Editor.h", "docs/examples/room.json", "scripts/bench"):
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text("")
            (root / "scripts" / "bench").chmod(0o755)
            (root / "CMakeLists.txt").write_text("add_executable(make_sample_levels m.cpp)\nadd_executable(edsim e.cpp)\n")
            tree = check_release.SourceTree(root)
        inside = {"README.md", "docs/examples/room.json", "x86_64/edsim.exe"}
        cases = [
            ("paths in the zip, and one outside both", "Open `docs\\examples\\room.json` with `x86_64\\edsim.exe` from "
             "`docs/examples/`; JED is in `C:\\JED\\jed.exe`, https://example.org/simulator/x.", []),
            ("a source path in prose", "See simulator/dispatch/Editor.h.",
             ["README.md: names simulator/dispatch/Editor.h, which only the source tree holds"]),
            ("a source file by its name", "The list is in Editor.h, not in room.json.",
             ["README.md: names Editor.h, which only the source tree holds"]),
            ("a path under the zip's folder that it lacks", "Run `x86_64\\jedrec.exe`.",
             ["README.md: names x86_64\\jedrec.exe, which is not in the zip"]),
            ("commands in a code span and a block", "Run `bench 5` or `edsim a.json`.\n\n```\nmake_sample_levels docs\n```\n",
             ["README.md: tells to run make_sample_levels, a command of the source tree that the zip lacks",
              "README.md: tells to run bench, a command of the source tree that the zip lacks"]),
            ("a build tree's folder, which no checkout holds", "    build/native/simulator/edsim a.json\n",
             ["README.md: names build/native/simulator/edsim, which only the source tree holds"]),
        ]
        for label, text, expected in cases:
            with self.subTest(label):
                self.assertEqual(check_release.source_tree_names("README.md", text, inside, tree), expected)


class SourceTree(unittest.TestCase):
    def test_both_readmes_links_are_checked_in_the_tree(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            (root / "docs").mkdir()
            (root / "docs" / "guide.md").write_text("")
            (root / "README.md").write_text("[guide](docs/guide.md) [gone](docs/gone.md)\n")
            (root / check_release.USER_README).write_text("![shot](docs/shot.png)\n")
            problems = []
            check_release.check_tree_links(problems, root)
        self.assertEqual(problems, ["README.md: links docs/gone.md, which is not in the source tree",
                                    f"{check_release.USER_README}: shows docs/shot.png, which is not in the source tree"])

    def test_the_list_of_windows_functions_refuses_what_it_cannot_read(self):
        cases = [
            ("no floor", "[kernel32.dll]\nCloseHandle 2000\n", "names no floor"),
            ("a function outside a DLL", "floor Vista\nCloseHandle 2000\n", ":2: not a floor"),
            ("a Windows that does not exist", "floor Vista\n[kernel32.dll]\nCloseHandle 98\n", ":3: not a floor"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for label, text, expected in cases:
                with self.subTest(label):
                    path = Path(folder) / "list.txt"
                    path.write_text(text)
                    with self.assertRaisesRegex(check_release.Malformed, re.escape(expected)):
                        check_release.read_windows_imports(path)


class ReleaseCheck(unittest.TestCase):
    zip_path = None

    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(cls.zip_path) as archive:
            cls.files = {info.filename: archive.read(info)
                         for info in archive.infolist() if not info.is_dir()}

    def check(self, files):
        return self.check_with(files, check_release.WINDOWS_IMPORTS)

    def check_with(self, files, windows_imports):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / Path(self.zip_path).name
            with zipfile.ZipFile(path, "w") as archive:
                for name, data in files.items():
                    archive.writestr(name, data)
            return check_release.check_release(path, windows_imports)

    def test_the_zip_as_built_passes(self):
        self.assertEqual(self.check(dict(self.files)), [])

    def test_every_damage_is_reported(self):
        for label, damage, expected in DAMAGES:
            with self.subTest(label):
                files = dict(self.files)
                damage(files)
                report = self.check(files)
                for line in expected:
                    self.assertTrue(any(p.startswith(line) for p in report), f"{line!r} not in {report}")

    def test_an_import_newer_than_the_floor_is_reported(self):
        text = check_release.WINDOWS_IMPORTS.read_text().replace("\nGetTickCount64 Vista\n", "\nGetTickCount64 8\n")
        with tempfile.TemporaryDirectory() as folder:
            newer = Path(folder) / "windows-imports.txt"
            newer.write_text(text)
            report = self.check_with(dict(self.files), newer)
        for program in ("x86_64/Vorlane.exe", "i686/Vorlane.exe", "x86_64/edsim.exe"):
            self.assertIn(f"{program}: imports kernel32.dll!GetTickCount64, which needs Windows 8; the programs run on "
                          "Windows Vista", report)

    def test_a_zip_of_another_name_is_reported(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "Vorlane-win.zip"
            path.write_bytes(Path(self.zip_path).read_bytes())
            self.assertIn(f"zip named Vorlane-win.zip, expected Vorlane-{WRITTEN_VERSION}-win.zip",
                          check_release.check_release(path))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    ReleaseCheck.zip_path = sys.argv.pop(1)
    unittest.main()
