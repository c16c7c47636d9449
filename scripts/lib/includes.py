#!/usr/bin/env python3
"""usage: includes.py BUILD_DIR [--leave-out FOLDER_NAME]...

Checks that each #include "..." of a header of the tree names a header of the including target itself or
of a library the target links, as CMake's file API (codemodel version 2) describes the targets of
BUILD_DIR, which must have been configured with a codemodel query. A target's files are its sources and
the headers that belong to it. A header belongs to the targets that list it or the source file of its
name beside it; a header without one belongs to the targets of its own folder, or of the nearest folder
above it (within its top folder) that defines targets. Files below a folder of a name left out (win32, for
the Windows-only files in a native tree) are neither checked nor checked against. Prints each include
that breaks the rule and exits 1 when there is any."""

import json
import os
import re
import subprocess
import sys
from pathlib import PurePosixPath

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def codemodel(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = max((name for name in os.listdir(reply) if name.startswith("index-")), default=None)
    if index is None:
        sys.exit(f"includes: no file API reply in {reply}: configure with a codemodel-v2 query first")
    with open(os.path.join(reply, index), encoding="utf-8") as file:
        objects = json.load(file)["objects"]
    model = next(o for o in objects if o["kind"] == "codemodel")
    with open(os.path.join(reply, model["jsonFile"]), encoding="utf-8") as file:
        model = json.load(file)
    targets = {}
    for reference in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, reference["jsonFile"]), encoding="utf-8") as file:
            target = json.load(file)
        targets[target["id"]] = target
    return model["paths"]["source"], targets


def link_closure(targets):
    """Each target's name with the names of every target it depends on, directly or not."""
    closure = {}

    def visit(target_id):
        if target_id not in closure:
            closure[target_id] = set()
            for dependency in targets[target_id].get("dependencies", []):
                closure[target_id] |= {targets[dependency["id"]]["name"]} | visit(dependency["id"])
        return closure[target_id]

    return {targets[i]["name"]: visit(i) | {targets[i]["name"]} for i in targets}


def header_owners(files, targets):
    listed, folders = {}, {}
    for target in targets.values():
        for source in target.get("sources", []):
            listed.setdefault(source["path"], set()).add(target["name"])
        folders.setdefault(target["paths"]["source"], set()).add(target["name"])
    owners = {}
    for path in files:
        if not path.endswith(".h"):
            continue
        owner = listed.get(path) or listed.get(path[:-2] + ".cpp")
        folder = PurePosixPath(path).parent
        while not owner and str(folder) != ".":
            owner = folders.get(str(folder))
            if len(folder.parts) == 1:
                break
            folder = folder.parent
        if not owner and len(PurePosixPath(path).parts) == 1:
            owner = folders.get(".")
        if owner:
            owners[path] = owner
    return owners


def main():
    args = sys.argv[1:]
    if not args or args[0] in ("-h", "--help") or len(args) % 2 == 0 or any(a != "--leave-out" for a in args[1::2]):
        print(__doc__)
        return 0 if args and args[0] in ("-h", "--help") else 2
    left_out = set(args[2::2])
    root, targets = codemodel(args[0])
    files = {path for path in subprocess.run(["git", "-C", root, "ls-files", "*.h", "*.cpp"], check=True,
                                             capture_output=True, text=True).stdout.split()
             if not left_out & set(PurePosixPath(path).parent.parts)}
    owners = header_owners(files, targets)
    linked = link_closure(targets)
    # Each file with the targets it is checked for.
    checked = {}
    for target in targets.values():
        for source in target.get("sources", []):
            checked.setdefault(source["path"], set()).add(target["name"])
    for header, names in owners.items():
        checked.setdefault(header, set()).update(names)

    findings = []
    for path in sorted(checked):
        if path not in files:
            continue
        with open(os.path.join(root, path), encoding="utf-8") as file:
            lines = file.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            beside = str(PurePosixPath(path).parent / match.group(1))
            included = beside if beside in files else match.group(1)
            owner = owners.get(included)
            if not owner or any(owner & linked[name] for name in checked[path]):
                continue
            findings.append(f'{path}:{number}: includes "{match.group(1)}" of {" or ".join(sorted(owner))}, '
                            f'which {" or ".join(sorted(checked[path]))} does not link')
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
