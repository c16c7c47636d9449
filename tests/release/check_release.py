#!/usr/bin/env python3
"""Checks a release zip without Windows: the agreed layout; each program a PE file of the right machine
with an icon, a version block whose entries match what the project sets, the manifest we ship, and
imports that the oldest Windows we support has (tests/release/windows-imports.txt lists them); each
launcher's programs and level beside it; Markdown files whose every relative link and picture is in the
zip, and the repository's READMEs, whose links hold in the source tree; the zip's documents, which name
no path or command of the source tree that the zip lacks; and every picture in the zip shown by one of
them.

    check_release.py <Vorlane-<version>-win.zip>

Prints one line per problem and exits 1 if there is any; otherwise prints the oldest Windows the
programs run on and exits 0.
"""

import os
import posixpath
import re
import struct
import sys
import zipfile
from xml.etree import ElementTree
from pathlib import Path, PurePosixPath
from urllib.parse import unquote

ROOT = Path(__file__).resolve().parents[2]

MACHINE_I386, MACHINE_AMD64 = 0x014C, 0x8664
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD

ARCHITECTURES = {"x86_64": MACHINE_AMD64, "i686": MACHINE_I386}
SYSTEM_DPI = {"dpiAware": "true"}
PER_MONITOR_DPI = {"dpiAware": "true/pm", "dpiAwareness": "PerMonitorV2, PerMonitor"}
# Each architecture's folder holds these programs: the description their version blocks give, and the DPI
# settings of their manifests.
PROGRAM_KINDS = {
    "Vorlane.exe": ("Vorlane - A Plug-In for JED (v8.5+)", SYSTEM_DPI),
    "edsim.exe": ("edsim - a simulated JED automation server for trying Vorlane", PER_MONITOR_DPI),
    "jedrec.exe": ("jedrec - records and replays what Vorlane and JED say to each other", SYSTEM_DPI),
    "Try Vorlane.exe": ("Try Vorlane - Vorlane beside edsim, the simulated editor", SYSTEM_DPI),
}
PROGRAMS = {f"{architecture}/{name}": (machine, name) + kind
            for architecture, machine in ARCHITECTURES.items() for name, kind in PROGRAM_KINDS.items()}
PRODUCT_NAME = "Vorlane"
# What Try Vorlane.exe starts and loads, relative to its own folder.
LAUNCHER, LAUNCHED = "Try Vorlane.exe", ["edsim.exe", "Vorlane.exe", "../docs/examples/room.json"]

# The Windows versions that a manifest declares the programs written for, by their supportedOS ids.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
WINDOWS_VERSIONS = ["2000", "XP", "Vista", "7", "8", "8.1", "10"]
WINDOWS_IMPORTS = Path(__file__).resolve().parent / "windows-imports.txt"
# The user's README, packed as the zip's README.md.
USER_README = "README-user.md"
# Where the presets put the build trees, a folder of the source tree that no checkout holds yet.
BUILD_FOLDER = "build"
# What the zip's documents show as pictures.
PICTURE_SUFFIXES = (".svg", ".png", ".jpg", ".jpeg", ".gif")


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
        self.imports = []
        if directory_count > 1:
            import_rva, import_size = unpack("<II", data, directories + 8)
            if import_rva and import_size:
                self._read_imports(self.file_offset(import_rva))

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

    def text_at(self, rva):
        start = self.file_offset(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise Malformed(f"text at {rva:#x} runs past the end")
        return self.data[start:end].decode("latin-1")

    def _read_imports(self, offset):
        """Fills imports with (DLL, function) pairs, the DLL in lower case, a function imported by ordinal
        as #number."""
        thunk_layout, ordinal_flag = ("<Q", 1 << 63) if self.is_64_bit else ("<I", 1 << 31)
        thunk_size = struct.calcsize(thunk_layout)
        for descriptor in range(offset, len(self.data), 20):
            names_rva, _, _, dll_rva, addresses_rva = unpack("<IIIII", self.data, descriptor)
            if not dll_rva:
                return
            dll = self.text_at(dll_rva).lower()
            thunk = self.file_offset(names_rva or addresses_rva)
            while True:
                (entry,) = unpack(thunk_layout, self.data, thunk)
                if not entry:
                    break
                name = f"#{entry & 0xFFFF}" if entry & ordinal_flag else self.text_at((entry & 0x7FFFFFFF) + 2)
                self.imports.append((dll, name))
                thunk += thunk_size
        raise Malformed("import directory without its closing entry")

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


def read_windows_imports(path):
    """The oldest Windows the programs may need, and {DLL: {function: oldest Windows that has it}}."""
    floor, table, dll = None, {}, None
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "floor" and len(words) == 2 and words[1] in WINDOWS_VERSIONS:
            floor = words[1]
        elif len(words) == 1 and line.startswith("[") and line.endswith("]"):
            dll = table.setdefault(line[1:-1].lower(), {})
        elif len(words) == 2 and dll is not None and words[1] in WINDOWS_VERSIONS:
            dll[words[0]] = words[1]
        else:
            raise Malformed(f"{path}:{number}: not a floor, a [DLL] or a function and its Windows: {line}")
    if floor is None:
        raise Malformed(f"{path}: names no floor")
    return floor, table


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def check_manifest(problems, path, pe, version, dpi):
    """The manifest: the project's version, asInvoker, every Windows from Vista on, common controls 6, and
    the program's DPI settings."""
    manifests = [data for (kind, name, _), data in pe.resources.items() if kind == RT_MANIFEST and name == 1]
    if len(manifests) != 1:
        problems.append(f"{path}: {len(manifests)} manifests (resource 1), expected one")
        return
    try:
        root = ElementTree.fromstring(manifests[0])
    except ElementTree.ParseError as error:
        problems.append(f"{path}: manifest is no XML: {error}")
        return
    elements = {}
    for element in root.iter():
        elements.setdefault(local_name(element.tag), []).append(element)
    identity = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    if identity is None or identity.get("version") != ".".join(map(str, version)):
        problems.append(f"{path}: manifest's own version is not {'.'.join(map(str, version))}")
    levels = [element.get("level") for element in elements.get("requestedExecutionLevel", [])]
    if levels != ["asInvoker"]:
        problems.append(f"{path}: manifest's execution level {levels}, expected ['asInvoker']")
    declared = {element.get("Id") for element in elements.get("supportedOS", [])}
    for os_id, name in SUPPORTED_OS.items():
        if os_id not in declared:
            problems.append(f"{path}: manifest does not declare {name} supported")
    for os_id in sorted(declared - set(SUPPORTED_OS)):
        problems.append(f"{path}: manifest declares an unknown supportedOS {os_id}")
    if not any(element.get("name") == "Microsoft.Windows.Common-Controls" and element.get("version") == "6.0.0.0"
               for element in elements.get("assemblyIdentity", [])):
        problems.append(f"{path}: manifest does not ask for common controls 6")
    settings = {local_name(element.tag): (element.text or "").strip()
                for parent in elements.get("windowsSettings", []) for element in parent}
    if settings != dpi:
        problems.append(f"{path}: manifest's DPI settings {settings}, expected {dpi}")


def check_imports(problems, path, pe, windows):
    floor, table = windows
    for dll, function in pe.imports:
        needs = table.get(dll, {}).get(function)
        if needs is None:
            problems.append(f"{path}: imports {dll}!{function}, which {WINDOWS_IMPORTS.name} does not list: look up "
                            "the oldest Windows that has it and add it there")
        elif WINDOWS_VERSIONS.index(needs) > WINDOWS_VERSIONS.index(floor):
            problems.append(f"{path}: imports {dll}!{function}, which needs Windows {needs}; the programs run on "
                            f"Windows {floor}")


def check_program(problems, path, data, version, windows):
    machine, file_name, description, dpi = PROGRAMS[path]
    try:
        pe = PeFile(data)
        if pe.machine != machine:
            problems.append(f"{path}: machine {pe.machine:#06x}, expected {machine:#06x}")
        if pe.is_64_bit != (machine == MACHINE_AMD64):
            problems.append(f"{path}: optional header does not fit the machine")
        if not pe.resources_of(RT_ICON) or not pe.resources_of(RT_GROUP_ICON):
            problems.append(f"{path}: no icon")
        check_manifest(problems, path, pe, version, dpi)
        check_imports(problems, path, pe, windows)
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


def broken_links(page, text, exists, where):
    """What is wrong with the relative links and pictures of one Markdown page, at its path in where, a
    tree of files for which exists(path) holds."""
    problems = []
    for verb, target in local_targets(text):
        resolved = posixpath.normpath(posixpath.join(posixpath.dirname(page), target))
        if resolved == ".." or resolved.startswith("../"):
            problems.append(f"{page}: {verb} {target}, which leads out of {where}")
        elif not exists(resolved):
            problems.append(f"{page}: {verb} {target}, which is not in {where}")
    return problems


def check_links(problems, archive, top):
    """Every relative link and picture of the zip's Markdown files names a file or folder in the zip."""
    inside = {info.filename[len(top):] for info in archive.infolist()
              if not info.is_dir() and info.filename.startswith(top)}
    folders = {str(parent) for name in inside for parent in PurePosixPath(name).parents}
    for page in sorted(name for name in inside if name.endswith(".md")):
        text = archive.read(top + page).decode("utf-8", errors="replace")
        problems += broken_links(page, text, lambda path: path in inside or path in folders, "the zip")


def check_tree_links(problems, root=ROOT):
    """The repository's README and the user's, whose links hold in the source tree as well."""
    for page in ("README.md", USER_README):
        problems += broken_links(page, (root / page).read_text(), lambda path: (root / path).exists(), "the source tree")


class SourceTree:
    """What only the source tree holds, as a user document might name it: its top-level folders and files,
    the names of its files, and its commands (the programs its CMake files build and its executable
    scripts)."""

    def __init__(self, root=ROOT):
        files = self._files(root)
        self.tops = {path.relative_to(root).parts[0] for path in files} | {BUILD_FOLDER}
        self.file_names = {path.name for path in files}
        self.commands = {path.name for path in files if path.stat().st_mode & 0o111 and not path.suffix}
        for path in files:
            if path.name == "CMakeLists.txt":
                self.commands.update(re.findall(r"add_executable\(\s*([A-Za-z_][A-Za-z0-9_]*)", path.read_text()))

    @staticmethod
    def _files(root):
        """The tree's files, without descending into the build trees (gigabytes of Wine prefixes) or any
        hidden folder."""
        files = []
        for folder, folders, names in os.walk(root):
            top_level = Path(folder) == root
            folders[:] = [name for name in folders
                          if not name.startswith(".") and not (top_level and name == BUILD_FOLDER)]
            files += [Path(folder) / name for name in names
                      if not name.startswith(".") and (Path(folder) / name).is_file()]
        return files


# A path as a document writes it, with slashes or backslashes; and a file name with its extension.
PATH = re.compile(r"(?<![\w.:/\\-])([A-Za-z0-9_.-]+(?:[/\\][A-Za-z0-9_.-]+)+)")
FILE_NAME = re.compile(r"(?<![\w/\\.-])([A-Za-z0-9_-]+\.[A-Za-z0-9]+)(?![\w/\\])")
CODE_SPAN = re.compile(r"(`+)(.+?)\1", re.S)
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})[^\n]*\n(.*?)^ {0,3}\1", re.M | re.S)
INDENTED = re.compile(r"(?:^(?: {4}|\t)[^\n]*\n?)+", re.M)


def commands_of(text):
    """The first word of each code span and of each line of a code block, where a document tells what to
    run."""
    blocks = [m.group(2) for m in FENCE.finditer(text)] + [m.group(0) for m in INDENTED.finditer(text)]
    prose = INDENTED.sub(" ", FENCE.sub(" ", text))
    lines = [line for block in blocks for line in block.splitlines()]
    lines += [m.group(2) for m in CODE_SPAN.finditer(prose)]
    # A command given with its path is a path, which the paths' rule checks.
    words = (line.split()[0] for line in lines if line.split())
    return [word for word in words if not re.search(r"[/\\]", word)]


def source_tree_names(page, text, inside, tree):
    """What one of the zip's documents names that the zip lacks: paths that start in a top-level folder of
    the source tree the zip does not have, or in one of the zip's own but lead to nothing in it; names of
    the source tree's files that the zip holds nowhere; the source tree's commands that are no program of
    the zip."""
    folders = {str(parent) for name in inside for parent in PurePosixPath(name).parents}
    zip_tops = {name.split("/", 1)[0] for name in inside}
    zip_names = {posixpath.basename(name) for name in inside}
    programs = {posixpath.basename(name)[:-4].lower() for name in inside if name.lower().endswith(".exe")}
    problems = []
    for path in dict.fromkeys(path.rstrip(".-") for path in PATH.findall(text)):
        parts = [part for part in re.split(r"[/\\]", path) if part]
        if parts[0] in zip_tops:
            if "/".join(parts) not in inside | folders:
                problems.append(f"{page}: names {path}, which is not in the zip")
        elif parts[0] in tree.tops:
            problems.append(f"{page}: names {path}, which only the source tree holds")
    for name in dict.fromkeys(FILE_NAME.findall(PATH.sub(" ", text))):
        if name in tree.file_names and name not in zip_names:
            problems.append(f"{page}: names {name}, which only the source tree holds")
    for command in dict.fromkeys(commands_of(text)):
        stem = command[:-4] if command.lower().endswith(".exe") else command
        if stem in tree.commands and stem.lower() not in programs:
            problems.append(f"{page}: tells to run {command}, a command of the source tree that the zip lacks")
    return problems


def check_documents(problems, archive, top, tree):
    """The zip's documents name nothing that only the source tree holds, and each picture in the zip is
    shown by one of them."""
    inside = {info.filename[len(top):] for info in archive.infolist()
              if not info.is_dir() and info.filename.startswith(top)}
    shown = set()
    for page in sorted(name for name in inside if name.endswith(".md")):
        text = archive.read(top + page).decode("utf-8", errors="replace")
        problems += source_tree_names(page, text, inside, tree)
        shown.update(posixpath.normpath(posixpath.join(posixpath.dirname(page), target))
                     for verb, target in local_targets(text) if verb == "shows")
    for picture in sorted(name for name in inside if name.lower().endswith(PICTURE_SUFFIXES)):
        if picture not in shown:
            problems.append(f"{picture}: in the zip, but no document shows it")


def check_launchers(problems, files, top):
    """Each launcher finds what it starts beside it."""
    for architecture in ARCHITECTURES:
        launcher = f"{architecture}/{LAUNCHER}"
        if top + launcher not in files:
            continue
        for name in LAUNCHED:
            target = posixpath.normpath(posixpath.join(architecture, name))
            if top + target not in files:
                problems.append(f"{launcher}: starts {target}, which is not in the zip")


def check_release(zip_path, windows_imports=WINDOWS_IMPORTS):
    """Every problem with the release zip, as lines of text; none when it is sound."""
    written, version = project_version()
    windows = read_windows_imports(windows_imports)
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
        wanted = {"README.md": ROOT / USER_README, "LICENSE": ROOT / "LICENSE"}
        documents = (path for path in (ROOT / "docs").rglob("*") if path.is_file())
        wanted.update({path.relative_to(ROOT).as_posix(): path for path in documents})
        for name, source in sorted(wanted.items()):
            if top + name not in files:
                problems.append(f"{name}: missing")
            elif archive.read(top + name) != source.read_bytes():
                problems.append(f"{name}: differs from the source tree's copy")
        if top + "README.md" in files:
            floor = f"Windows {windows[0]}"
            if floor not in archive.read(top + "README.md").decode("utf-8", errors="replace"):
                problems.append(f"README.md: does not name {floor}, the oldest Windows the programs run on")
        for path in PROGRAMS:
            if top + path not in files:
                problems.append(f"{path}: missing")
            else:
                check_program(problems, path, archive.read(top + path), version, windows)
        check_launchers(problems, files, top)
        check_links(problems, archive, top)
        check_documents(problems, archive, top, SourceTree())
    check_tree_links(problems)
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check_release(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        return 1
    floor, _ = read_windows_imports(WINDOWS_IMPORTS)
    print(f"check_release: every program imports only what Windows {floor} has; they run on Windows {floor} "
          "and later")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
