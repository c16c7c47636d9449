#!/usr/bin/env python3
"""The slowest CTest entries of a run of scripts/test, over every preset it tested, each with its time and
its limit.

    slowest_entries.py PRESETS_JSON COUNT PRESET:JUNIT:TESTS_JSON...

For each preset tested: the JUnit report of its run (ctest --output-junit) and its entries as ctest
--show-only=json-v1 lists them, whose TIMEOUT property is an entry's own limit; an entry without one has
its test preset's, from PRESETS_JSON (CMakePresets.json).
"""

import json
import sys
import xml.etree.ElementTree as ElementTree


def preset_timeout(presets, name):
    """The execution timeout of a test preset, following its inherits; None when none sets one."""
    by_name = {preset["name"]: preset for preset in presets.get("testPresets", [])}
    pending = [name]
    while pending:
        preset = by_name.get(pending.pop(0))
        if preset is None:
            continue
        timeout = preset.get("execution", {}).get("timeout")
        if timeout is not None:
            return float(timeout)
        inherits = preset.get("inherits", [])
        pending.extend([inherits] if isinstance(inherits, str) else inherits)
    return None


def own_limits(tests_json):
    """The entries' own TIMEOUT properties, by name."""
    with open(tests_json, encoding="utf-8") as listing:
        tests = json.load(listing).get("tests", [])
    limits = {}
    for test in tests:
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                limits[test["name"]] = float(prop["value"])
    return limits


def entries(presets, preset, junit, tests_json):
    """(seconds, preset, name, limit or None, status) for each entry the report holds."""
    default = preset_timeout(presets, preset)
    limits = own_limits(tests_json)
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        name = case.get("name")
        yield float(case.get("time", "0")), preset, name, limits.get(name, default), case.get("status", "")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip())
    with open(argv[1], encoding="utf-8") as presets_file:
        presets = json.load(presets_file)
    count = int(argv[2])
    found = []
    for spec in argv[3:]:
        preset, junit, tests_json = spec.split(":", 2)
        try:
            found.extend(entries(presets, preset, junit, tests_json))
        except (OSError, ElementTree.ParseError, json.JSONDecodeError) as error:
            print(f"{preset}: no times ({error})")
    found.sort(key=lambda entry: entry[0], reverse=True)
    width = max((len(f"{preset} {name}") for _, preset, name, _, _ in found[:count]), default=0)
    for seconds, preset, name, limit, status in found[:count]:
        share = f"{seconds:6.1f} s of {limit:.0f} s ({100 * seconds / limit:.0f}%)" if limit else f"{seconds:6.1f} s"
        note = "" if status in ("run", "") else f", {status}"
        print(f"{preset + ' ' + name:<{width}}  {share}{note}")


if __name__ == "__main__":
    main(sys.argv)
