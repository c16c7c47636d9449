#!/usr/bin/env python3
"""The release check against damaged copies of a real release zip: each damage must be reported, and
the zip as built must pass.

    check_release_test.py <Vorlane-<version>-win.zip>
"""

import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

import check_release

WRITTEN_VERSION, VERSION_NUMBERS = check_release.project_version()
VERSION_TEXT = ".".join(map(str, VERSION_NUMBERS))
TOP = f"Vorlane-{WRITTEN_VERSION}-win/"
X64, X86, EDSIM = TOP + "x86_64/Vorlane.exe", TOP + "i686/Vorlane.exe", TOP + "edsim.exe"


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
    return next(target for verb, target in check_release.local_targets((check_release.ROOT / "README.md").read_text())
                if verb == "shows")


def renamed_version_block(files):
    return files[EDSIM].replace("VS_VERSION_INFO".encode("utf-16-le"), "VS_VERSION_INFX".encode("utf-16-le"))


# (what is damaged, how, lines the report must hold)
DAMAGES = [
    ("the two Vorlane programs exchanged", swapped(X64, X86),
     ["x86_64/Vorlane.exe: machine 0x014c", "i686/Vorlane.exe: machine 0x8664"]),
    ("edsim.exe replaced by Vorlane.exe", put(EDSIM, lambda f: f[X64]),
     ["edsim.exe: FileDescription is 'Vorlane - A Plug-In", "edsim.exe: OriginalFilename is 'Vorlane.exe'"]),
    ("the i686 program missing", lambda f: f.pop(X86), ["i686/Vorlane.exe: missing"]),
    ("the licence missing", lambda f: f.pop(TOP + "LICENSE"), ["LICENSE: missing"]),
    ("a sample level changed", put(TOP + "docs/examples/room.json", lambda f: b"{}"),
     ["docs/examples/room.json: differs"]),
    ("a file beside the top folder", put("stray.txt", lambda f: b""), ["stray.txt: outside the top folder"]),
    ("FileVersion text not the project's",
     put(X64, lambda f: patched_string(f[X64], "FileVersion", "9" * len(VERSION_TEXT))),
     ["x86_64/Vorlane.exe: FileVersion is '999"]),
    ("the version block renamed", put(EDSIM, renamed_version_block),
     ["edsim.exe: version block named 'VS_VERSION_INFX'"]),
    ("a program cut short", put(X86, lambda f: f[X86][:4096]), ["i686/Vorlane.exe: read of"]),
    ("a program that is no PE file", put(EDSIM, lambda f: b"MZ" + bytes(100)),
     ["edsim.exe: no PE signature"]),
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


class ReleaseCheck(unittest.TestCase):
    zip_path = None

    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(cls.zip_path) as archive:
            cls.files = {info.filename: archive.read(info)
                         for info in archive.infolist() if not info.is_dir()}

    def check(self, files):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / Path(self.zip_path).name
            with zipfile.ZipFile(path, "w") as archive:
                for name, data in files.items():
                    archive.writestr(name, data)
            return check_release.check_release(path)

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
