#!/usr/bin/env python3
"""Checks a release zip without Windows: the agreed layout, each program a PE file of the right machine
with an icon, a version block whose entries match what the project sets, and Markdown files whose every
relative link and picture is in the zip.

    check_release.py <Vorlane-<version>-win.zip>

Prints one line per problem and exits 1 if there is any; exits 0 silently otherwise.
"""

import posixpath
import re
import struct
import sys
import zipfile
from pathlib import Path, PurePosixPath
from urllib.parse import unquote

ROOT = Path(__file__).resolve().parents[2]

MACHINE_I386, MACHINE_AMD64 = 0x014C, 0x8664
RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD

JEDREC = "jedrec - records and replays what Vorlane and JED say to each other"
# What each program's version block says of it, beside the entries they all share.
PROGRAMS = {
    "x86_64/Vorlane.exe": (MACHINE_AMD64, "Vorlane - A Plug-In for JED (v8.5+)", "Vorlane.exe"),
    "i686/Vorlane.exe": (MACHINE_I386, "Vorlane - A Plug-In for JED (v8.5+)", "Vorlane.exe"),
    "x86_64/jedrec.exe": (MACHINE_AMD64, JEDREC, "jedrec.exe"),
    "i686/jedrec.exe": (MACHINE_I386, JEDREC, "jedrec.exe"),
    "edsim.exe": (MACHINE_AMD64, "edsim - a simulated JED automation server for trying Vorlane", "edsim.exe"),
}
PRODUCT_NAME = "Vorlane"


class Malformed(Exception):
    """The bytes are not what the format promises."""


def project_version():
    """The project's version from the top CMakeLists.txt: as written (the zip's name), and as the four
    numbers of a version block, the parts left out counting as 0."""
    text = (ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"project\(\s*Vorlane\s+VERSION\s+([0-9]+(?:\.[0-9]+){0,3})", text)
    if not match:
        raise Malformed("CMakeLists.txt names no project version")
    numbers = [int(part) for part in match.group(1).split(".")]
    return match.group(1), tuple(numbers + [0] * (4 - len(numbers)))


def unpack(layout, data, offset):
    if offset < 0 or offset + struct.calcsize(layout) > len(data):
        raise Malformed(f"read of {struct.calcsize(layout)} bytes at {offset} runs past the end")
    return struct.unpack_from(layout, data, offset)


class PeFile:
    """The parts of a PE image this check reads: its machine and its resources."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise Malformed("no MZ header")
        (pe_offset,) = unpack("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise Malformed("no PE signature")
        self.machine, section_count, _, _, _, optional_size, _ = unpack("<HHIIIHH", data, pe_offset + 4)
        optional = pe_offset + 24
        (magic,) = unpack("<H", data, optional)
        directories = {0x10B: optional + 96, 0x20B: optional + 112}.get(magic)
        if directories is None:
            raise Malformed(f"unknown optional header magic {magic:#x}")
        self.is_64_bit = magic == 0x20B
        (directory_count,) = unpack("<I", data, directories - 4)
        self.sections = [unpack("<8sIIII", data, optional + optional_size + 40 * i)[1:]
                         for i in range(section_count)]
        self.resources = {}
        if directory_count > 2:
            resource_rva, resource_size = unpack("<II", data, directories + 8 * 2)
            if resource_rva and resource_size:
                self._read_resources(self.file_offset(resource_rva))

    def file_offset(self, rva):
        for virtual_size, virtual_address, raw_size, raw_offset in self.sections:
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return raw_offset + rva - virtual_address
        raise Malformed(f"address {rva:#x} lies in no section")

    def _read_resources(self, base):
        """Fills resources with {(type, name, language): bytes}; names are numbers or strings."""

        def entry_id(value):
            if not value & 0x80000000:
                return value
            (length,) = unpack("<H", self.data, base + (value & 0x7FFFFFFF))
            start = base + (value & 0x7FFFFFFF) + 2
            return self.data[start:start + 2 * length].decode("utf-16-le")

        def walk(offset, path, depth):
            if depth > 3:
                raise Malformed("resource tree deeper than type, name and language")
            named, numbered = unpack("<HH", self.data, offset + 12)
            for i in range(named + numbered):
                name, target = unpack("<II", self.data, offset + 16 + 8 * i)
                key = path + (entry_id(name),)
                if target & 0x80000000:
                    walk(base + (target & 0x7FFFFFFF), key, depth + 1)
                elif len(key) == 3:
                    data_rva, size, _, _ = unpack("<IIII", self.data, base + target)
                    start = self.file_offset(data_rva)
                    if start + size > len(self.data):
                        raise Malformed(f"resource {key} runs past the end")
                    self.resources[key] = self.data[start:start + size]
                else:
                    raise Malformed("resource data above the language level")

        walk(base, (), 1)

    def resources_of(self, kind):
        """Every resource of that type, as (language, bytes)."""
        return [(language, data) for (t, _, language), data in self.resources.items() if t == kind]


def version_node(block, offset):
    """One node of a version block: (key, value bytes, is text, children), read from offset."""
    length, value_length, value_type = unpack("<HHH", block, offset)
    end = offset + length
    if length < 6 or end > len(block):
        raise Malformed(f"version node of length {length} at {offset}")
    key_end = offset + 6
    while key_end + 1 < end and block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[offset + 6:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_end = min(end, value_start + value_length * (2 if value_type == 1 else 1))
    value = block[value_start:value_end]
    children, child = [], (value_end + 3) & ~3
    while child + 6 <= end:
        node = version_node(block, child)
        children.append(node)
        child = (child + node[4] + 3) & ~3
    return key, value, value_type == 1, children, length


def read_version_block(block):
    """The fixed part's four versions and file type, and the strings of every string table."""
    key, fixed, _, children, _ = version_node(block, 0)
    if key != "VS_VERSION_INFO":
        raise Malformed(f"version block named {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, file_type, _, _, _ = unpack(
        "<13I", fixed, 0)
    if signature != FIXED_FILE_INFO_SIGNATURE:
        raise Malformed("fixed version part without its signature")

    def numbers(high, low):
        return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)

    strings = {}
    for child_key, _, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, _, entries, _ in tables:
                for name, value, is_text, _, _ in entries:
                    text = value.decode("utf-16-le") if is_text else ""
                    strings[name] = text.split("\0", 1)[0]
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), file_type, strings


def check_program(problems, path, data, version):
    machine, description, file_name = PROGRAMS[path]
    try:
        pe = PeFile(data)
        if pe.machine != machine:
            problems.append(f"{path}: machine {pe.machine:#06x}, expected {machine:#06x}")
        if pe.is_64_bit != (machine == MACHINE_AMD64):
            problems.append(f"{path}: optional header does not fit the machine")
        if not pe.resources_of(RT_ICON) or not pe.resources_of(RT_GROUP_ICON):
            problems.append(f"{path}: no icon")
        blocks = pe.resources_of(RT_VERSION)
        if len(blocks) != 1:
            problems.append(f"{path}: {len(blocks)} version blocks, expected one")
            return
        language, block = blocks[0]
        file_version, product_version, file_type, strings = read_version_block(block)
    except Malformed as error:
        problems.append(f"{path}: {error}")
        return
    text = ".".join(map(str, version))
    expected = {
        "FileVersion": text, "ProductVersion": text, "ProductName": PRODUCT_NAME,
        "FileDescription": description, "OriginalFilename": file_name,
    }
    for name, value in expected.items():
        if strings.get(name) != value:
            problems.append(f"{path}: {name} is {strings.get(name)!r}, expected {value!r}")
    for name, numbers in (("file version", file_version), ("product version", product_version)):
        if numbers != version:
            problems.append(f"{path}: fixed {name} {numbers}, expected {version}")
    if file_type != 1:  # VFT_APP
        problems.append(f"{path}: file type {file_type}, expected an application")
    if language != 0x0C09:
        problems.append(f"{path}: version block in language {language}, expected 0x0C09")


# Markdown's code, where brackets and tags are only text: fenced blocks and code spans.
CODE = re.compile(r"^ {0,3}(`{3,}|~{3,}).*?^ {0,3}\1|(`+).+?\2", re.M | re.S)
# Targets: inline links and pictures (a picture may sit inside a link's text, so matches may overlap),
# reference definitions, and the src or href of an HTML tag.
INLINE = re.compile(r"(?<!!)(?=(!?)\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*(<[^>]*>|[^\s)]+))")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)", re.M)
HTML = re.compile(r"<(img|a|source)\b[^>]*?\b(?:src|href)\s*=\s*[\"']([^\"']*)[\"']", re.I)
EXTERNAL = re.compile(r"^([a-zA-Z][a-zA-Z0-9+.-]*:|//|#)")


def local_targets(text):
    """The relative targets of a Markdown text, as ("links" or "shows", target) in the order they appear;
    addresses with a scheme and links within the page left out, fragments and queries cut."""
    text = CODE.sub(" ", text)
    found = [(m.start(), "shows" if m.group(1) else "links", m.group(2)) for m in INLINE.finditer(text)]
    found += [(m.start(), "links", m.group(1)) for m in REFERENCE.finditer(text)]
    found += [(m.start(), "links" if m.group(1).lower() == "a" else "shows", m.group(2)) for m in HTML.finditer(text)]
    targets = []
    for _, verb, target in sorted(found):
        target = target.strip("<>")
        if target and not EXTERNAL.match(target):
            targets.append((verb, unquote(re.split(r"[#?]", target)[0])))
    return targets


def check_links(problems, archive, top):
    """Every relative link and picture of the zip's Markdown files names a file or folder in the zip."""
    inside = {info.filename[len(top):] for info in archive.infolist()
              if not info.is_dir() and info.filename.startswith(top)}
    folders = {str(parent) for name in inside for parent in PurePosixPath(name).parents}
    for page in sorted(name for name in inside if name.endswith(".md")):
        for verb, target in local_targets(archive.read(top + page).decode("utf-8", errors="replace")):
            resolved = posixpath.normpath(posixpath.join(posixpath.dirname(page), target))
            if resolved == ".." or resolved.startswith("../"):
                problems.append(f"{page}: {verb} {target}, which leads out of the zip")
            elif resolved not in inside and resolved not in folders:
                problems.append(f"{page}: {verb} {target}, which is not in the zip")


def check_release(zip_path):
    """Every problem with the release zip, as lines of text; none when it is sound."""
    written, version = project_version()
    top = f"Vorlane-{written}-win/"
    expected_name = top.rstrip("/") + ".zip"
    problems = []
    if Path(zip_path).name != expected_name:
        problems.append(f"zip named {Path(zip_path).name}, expected {expected_name}")
    with zipfile.ZipFile(zip_path) as archive:
        files = {info.filename: info for info in archive.infolist() if not info.is_dir()}
        for name in files:
            if not name.startswith(top):
                problems.append(f"{name}: outside the top folder {top}")
        # The documents keep the places they have in the source tree, so that their links hold in both.
        wanted = {"README.md": ROOT / "README.md", "LICENSE": ROOT / "LICENSE"}
        documents = (path for path in (ROOT / "docs").rglob("*") if path.is_file())
        wanted.update({path.relative_to(ROOT).as_posix(): path for path in documents})
        for name, source in sorted(wanted.items()):
            if top + name not in files:
                problems.append(f"{name}: missing")
            elif archive.read(top + name) != source.read_bytes():
                problems.append(f"{name}: differs from the source tree's copy")
        for path in PROGRAMS:
            if top + path not in files:
                problems.append(f"{path}: missing")
            else:
                check_program(problems, path, archive.read(top + path), version)
        check_links(problems, archive, top)
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check_release(argv[1])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
