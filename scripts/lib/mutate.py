"""The mutation runner behind scripts/mutate, which reads the command line and whose header is the usage.

    mutate.py --root DIR --jobs N --xvfb-screen WxHxD [--windows] [--fault NAME]...

Each fault of the table is one change of an exact text in one file, made in a scratch copy of the tree's
tracked files whose build trees stay from run to run, so that a fault rebuilds only what its file reaches.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass
from pathlib import Path

TABLE = Path("tests/mutations/faults.json")
REQUIRED_FIELDS = ("fault", "why", "file", "text", "becomes", "caught_by")
FAULT_NAME = re.compile(r"[a-z0-9]+(-[a-z0-9]+)*")


@dataclass(frozen=True)
class Tree:
    """A build tree of the scratch copy, by its preset, with what the runner sets over the preset's cache."""

    preset: str
    what: str
    cache: tuple = ()
    under_wine: bool = False


# The tree each kind of fault needs. Most faults need neither the sanitizers, which slow every rebuild and
# run, nor Wine. The plain tree takes the native preset's place, so that ctest's preset gives its entries
# their time limit; a fault that needs the sanitizers (a leak, say) takes the clang preset as it is.
TREES = {
    None: Tree("native", "natively, sanitizers off", ("-DVORLANE_SANITIZE=OFF",)),
    "sanitizers": Tree("native-clang", "natively with clang, ASan + UBSan"),
    "wine": Tree("mingw-x64", "the x86_64 Windows tree, under Wine", under_wine=True),
}
# The Windows tree's scenarios across the 32/64-bit boundary start the i686 edsim of the tree's own
# build/mingw-x86, which no fault reaches: the faults are made in the x86_64 tree alone.
PEER_PRESET = "mingw-x86"


@dataclass(frozen=True)
class Fault:
    name: str
    why: str
    file: str
    text: str
    becomes: str
    caught_by: tuple
    needs: str | None = None


class RunError(Exception):
    """A step of the run that went wrong whatever the faults: the message says where to look."""


class TableError(Exception):
    """What is wrong with the table: one line per problem, each naming its fault."""

    def __init__(self, problems):
        super().__init__("\n".join(problems))
        self.problems = problems


def row_problems(row):
    if not isinstance(row, dict):
        return ["expected an object"]
    problems = [f"no {field}" for field in REQUIRED_FIELDS if field not in row]
    problems += [f"unknown field {key}" for key in row if key not in REQUIRED_FIELDS + ("needs",)]
    for field in ("fault", "why", "file", "text"):
        if field in row and (not isinstance(row[field], str) or not row[field]):
            problems.append(f"{field} is to be a text, and not empty")
    if not isinstance(row.get("becomes", ""), str):
        problems.append("becomes is to be a text")
    elif "text" in row and row.get("becomes") == row["text"]:
        problems.append("becomes is the text itself")
    entries = row.get("caught_by", [""])
    if not isinstance(entries, list) or not entries or not all(isinstance(e, str) and e for e in entries):
        problems.append("caught_by is to be a list of CTest entry names or regular expressions, not empty")
    if isinstance(row.get("fault"), str) and not FAULT_NAME.fullmatch(row["fault"]):
        problems.append("a fault's name is lower-case words joined by hyphens")
    if isinstance(row.get("file"), str) and (Path(row["file"]).is_absolute() or ".." in Path(row["file"]).parts):
        problems.append("file is to be a path inside the tree")
    if "needs" in row and row["needs"] not in TREES:
        problems.append("needs is to be one of " + ", ".join(need for need in TREES if need))
    return problems


def read_table(path):
    """The table's faults. Raises TableError when its form is wrong."""
    try:
        rows = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        raise TableError([f"{path}: {error}"]) from error
    if not isinstance(rows, list):
        raise TableError([f"{path}: expected a list of faults"])
    problems, faults, names = [], [], set()
    for number, row in enumerate(rows, 1):
        name = row.get("fault") if isinstance(row, dict) and isinstance(row.get("fault"), str) else f"fault {number}"
        wrong = row_problems(row)
        if name in names:
            wrong.append("a second fault of that name")
        names.add(name)
        problems += [f"{name}: {problem}" for problem in wrong]
        if not wrong:
            faults.append(Fault(row["fault"], row["why"], row["file"], row["text"], row["becomes"],
                                tuple(row["caught_by"]), row.get("needs")))
    if problems:
        raise TableError(problems)
    return faults


def text_problems(faults, root):
    """For each fault whose text its file does not hold exactly once, what is wrong."""
    problems = []
    for fault in faults:
        try:
            count = (root / fault.file).read_bytes().count(fault.text.encode())
        except OSError:
            problems.append(f"{fault.name}: no file {fault.file}")
            continue
        if count != 1:
            problems.append(f"{fault.name}: the text is " + ("not found" if count == 0 else f"found {count} times") +
                            f" in {fault.file}")
    return problems


def mutated(fault, content):
    """The file's bytes with the fault made."""
    return content.replace(fault.text.encode(), fault.becomes.encode(), 1)


def tracked_files(root):
    listed = subprocess.run(["git", "ls-files", "-z"], cwd=root, check=True, capture_output=True).stdout.decode()
    return {name for name in listed.split("\0") if name and (root / name).is_file()}


def sync_tree(root, copy):
    """Makes the copy hold the tree's tracked files as they are now, its own build/ aside. Only a file whose bytes
    differ is written, and with the time of writing: a build tree kept in the copy then rebuilds exactly what
    changed, where an older time copied over a file it built from a fault would leave that build in place."""
    files = tracked_files(root)
    for name in files:
        source, target = root / name, copy / name
        data = source.read_bytes()
        if not target.is_file() or target.read_bytes() != data:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
        mode = source.stat().st_mode & 0o777
        if target.stat().st_mode & 0o777 != mode:
            target.chmod(mode)
    for directory, subdirectories, names in os.walk(copy):
        here = Path(directory)
        if here == copy and "build" in subdirectories:
            subdirectories.remove("build")
        for name in names:
            if (here / name).relative_to(copy).as_posix() not in files:
                (here / name).unlink()


def duration(seconds):
    return f"{seconds:.0f} s" if seconds < 90 else f"{int(seconds // 60)} min {seconds % 60:.0f} s"


class Runner:
    def __init__(self, root, jobs, screen):
        self.root = root
        self.jobs = jobs
        self.screen = screen
        self.work = root / "build/mutate"
        self.copy = self.work / "tree"
        self.logs = self.work / "logs"

    def say(self, line):
        print(f"mutate: {line}", flush=True)

    def run(self, command, log, cwd=None, wrapper=()):
        """Runs the command with its output added to the log; true when it succeeds."""
        with log.open("a") as out:
            out.write(f"$ {shlex.join(command)}\n")
            out.flush()
            return subprocess.run([*wrapper, *command], cwd=cwd or self.copy, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT).returncode == 0

    def stop_wineserver(self, tree):
        """Stops the wineserver of the tree's prefix, when one runs: one left from another display would make
        later windows fail."""
        prefix = self.copy / "build" / tree.preset / "wineprefix"
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=str(prefix)),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    def prepare(self, tree, log):
        """Configures and builds the tree; for the Windows tree, first the i686 edsim in the tree's own
        build/mingw-x86."""
        options = list(tree.cache)
        if tree.under_wine:
            peer = self.root / "build" / PEER_PRESET
            options.append(f"-DVORLANE_I686_BUILD_DIR={peer}")
            if not (self.run(["cmake", "--preset", PEER_PRESET], log, cwd=self.root) and
                    self.run(["cmake", "--build", "--preset", PEER_PRESET, "-j", str(self.jobs), "--target", "edsim"],
                             log, cwd=self.root)):
                return False
        return self.run(["cmake", "--preset", tree.preset, *options], log) and self.build(tree, log)

    def build(self, tree, log):
        return self.run(["cmake", "--build", "--preset", tree.preset, "-j", str(self.jobs)], log)

    def entries(self, tree, pattern):
        """The names of the tree's CTest entries that the regular expression picks, as ctest reads it."""
        listed = subprocess.run(["ctest", "--preset", tree.preset, "-R", pattern, "--show-only=json-v1"], cwd=self.copy,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True).stdout
        return [test["name"] for test in json.loads(listed)["tests"]]

    def failing(self, tree, patterns, log):
        """Runs the entries the patterns pick: how many ran, and the names of those that did not pass."""
        picked = {name for pattern in patterns for name in self.entries(tree, pattern)}
        results = self.work / "results.xml"
        results.unlink(missing_ok=True)
        wrapper = ("xvfb-run", "-a", "-s", f"-screen 0 {self.screen}") if tree.under_wine else ()
        if tree.under_wine:
            self.stop_wineserver(tree)
        # Joined without groups of their own: ctest's expressions hold at most nine.
        self.run(["ctest", "--preset", tree.preset, "-j", str(self.jobs), "-R", "|".join(patterns), "--output-junit",
                  str(results)], log, wrapper=wrapper)
        if tree.under_wine:
            self.stop_wineserver(tree)
        if not results.is_file():
            raise RunError(f"ctest left no results: see {log}")
        cases = list(ElementTree.parse(results).getroot().iter("testcase"))
        if {case.get("name") for case in cases} != picked:
            raise RunError(f"ctest ran {len(cases)} entries, where the expressions pick {len(picked)}: see {log}")
        return len(cases), {case.get("name") for case in cases
                            if case.get("status") != "run" or case.find("failure") is not None}


def by_tree(faults):
    groups = {}
    for fault in faults:
        groups.setdefault(TREES[fault.needs], []).append(fault)
    return groups


def try_fault(runner, tree, fault, log):
    """Makes the fault in the copy, builds, runs the entries it names and undoes it. None when it does not build,
    else how many entries ran, how many failed, and each expression none of whose entries failed."""
    path = runner.copy / fault.file
    original = path.read_bytes()
    path.write_bytes(mutated(fault, original))
    try:
        if not runner.build(tree, log):
            return None
        ran, failed = runner.failing(tree, fault.caught_by, log)
        # The entries as the fault left them: one that takes an expression's entries away is not caught by them.
        blind = [pattern for pattern in fault.caught_by if not failed.intersection(runner.entries(tree, pattern))]
        return ran, len(failed), blind
    finally:
        path.write_bytes(original)


def check(runner, faults):
    """Tries each fault in turn and prints how it went; the names of those missed, and of those that did not
    build."""
    missed, unbuilt = [], []
    width = max(len(fault.name) for fault in faults)
    for tree, group in by_tree(faults).items():
        for fault in group:
            log = runner.logs / f"{fault.name}.log"
            log.unlink(missing_ok=True)
            started = time.monotonic()
            outcome = try_fault(runner, tree, fault, log)
            line = f"{fault.name:<{width}}  {duration(time.monotonic() - started):>9}"
            if outcome is None:
                unbuilt.append(fault.name)
                print(f"UNBUILT {line}  the fault does not build: {log}", flush=True)
                continue
            ran, failed, blind = outcome
            if blind:
                missed.append(fault.name)
                print(f"MISSED  {line}  no entry of {', '.join(blind)} failed ({failed} of {ran} did; {log})",
                      flush=True)
            else:
                print(f"caught  {line}  {failed} of {ran} entries failed", flush=True)
    return missed, unbuilt


def clean_tree_problems(runner, faults):
    """Runs every entry the faults name on the clean tree: what is wrong with the table there (an expression that
    picks no entry, or an entry that does not pass), or nothing."""
    problems = []
    for tree, group in by_tree(faults).items():
        log = runner.logs / f"clean-{tree.preset}.log"
        log.unlink(missing_ok=True)
        runner.say(f"building {tree.what} (build/mutate/tree/build/{tree.preset}; log {log})")
        if not runner.prepare(tree, log):
            return [f"the clean tree does not build {tree.what}: see {log}"]
        patterns = sorted({pattern for fault in group for pattern in fault.caught_by})
        for fault in group:
            problems += [f"{fault.name}: {pattern} picks no CTest entry {tree.what}" for pattern in fault.caught_by
                         if not runner.entries(tree, pattern)]
        if problems:
            continue
        started = time.monotonic()
        ran, failed = runner.failing(tree, patterns, log)
        runner.say(f"the clean tree, {tree.what}: the {ran} entries the faults name run in "
                   f"{duration(time.monotonic() - started)}, {ran - len(failed)} pass")
        for fault in group:
            for pattern in fault.caught_by:
                problems += [f"{fault.name}: {name} fails on the clean tree" for name in
                             sorted(failed.intersection(runner.entries(tree, pattern)))]
        if failed:
            problems.append(f"see {log}")
    return problems


def main():
    parser = argparse.ArgumentParser(prog="mutate.py")
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--jobs", type=int, required=True)
    parser.add_argument("--xvfb-screen", required=True)
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--fault", action="append", default=[])
    args = parser.parse_args()
    started = time.monotonic()

    try:
        faults = read_table(args.root / TABLE)
    except TableError as error:
        print(f"mutate: {TABLE} is wrong:\n  " + "\n  ".join(error.problems), file=sys.stderr)
        return 1
    known = {fault.name: fault for fault in faults}
    for name in args.fault:
        if name not in known:
            print(f"mutate: --fault: {TABLE} has no fault {name}", file=sys.stderr)
            return 2
        if known[name].needs == "wine" and not args.windows:
            print(f"mutate: --fault {name} needs Wine: add --windows", file=sys.stderr)
            return 2
    chosen = [fault for fault in faults if not args.fault or fault.name in args.fault]
    left_out = [fault.name for fault in chosen if fault.needs == "wine" and not args.windows]
    chosen = [fault for fault in chosen if fault.name not in left_out]
    problems = text_problems(chosen, args.root)
    if problems:
        print(f"mutate: {TABLE} does not fit the tree:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1

    runner = Runner(args.root, args.jobs, args.xvfb_screen)
    runner.logs.mkdir(parents=True, exist_ok=True)
    runner.say(f"{len(chosen)} faults" + (f"; left out, as they need Wine (--windows): {', '.join(left_out)}"
                                          if left_out else ""))
    sync_tree(args.root, runner.copy)
    try:
        problems = clean_tree_problems(runner, chosen)
        if problems:
            print("mutate: refused: the table cannot tell its faults from the clean tree:\n  " + "\n  ".join(problems),
                  file=sys.stderr)
            return 1
        missed, unbuilt = check(runner, chosen)
    except RunError as error:
        print(f"mutate: {error}", file=sys.stderr)
        return 1
    caught = len(chosen) - len(missed) - len(unbuilt)
    summary = f"{caught} of {len(chosen)} faults caught"
    if missed:
        summary += f"; missed: {', '.join(missed)}"
    if unbuilt:
        summary += f"; not built: {', '.join(unbuilt)}"
    runner.say(f"{summary} ({duration(time.monotonic() - started)} in all)")
    return 0 if caught == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
