#!/usr/bin/env python3
"""Checks that the ctest tests sharing a folder's test executable (see tuvo_add_tests) run each
of its cases exactly once between them: a case that no test's suite filter selects would never
run, one selected twice would run twice. Usage: check_test_pools.py <build-dir>"""
import fnmatch
import json
import os
import re
import subprocess
import sys
from collections import defaultdict


def listed_cases(exe: str, cwd: str) -> list:
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    out = subprocess.run([exe, "--gtest_list_tests"], cwd=cwd, env=env, check=True,
                         capture_output=True, text=True, timeout=120).stdout
    cases, suite = [], ""
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        else:
            cases.append(suite + line.split("#")[0].strip())
    return cases


def main() -> int:
    build = sys.argv[1]
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                           capture_output=True, text=True).stdout
    pools = defaultdict(list)
    for test in json.loads(shown)["tests"]:
        command = test.get("command") or []
        if not command or not re.search(r"_pool[0-9]*(_views)?[0-9]*_tests$", os.path.basename(command[0])):
            continue
        filters = [a.split("=", 1)[1] for a in command if a.startswith("--gtest_filter=")]
        cwd = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), build)
        pools[(command[0], cwd)].append((test["name"], filters[0].split(":") if filters else ["*"]))
    faults = cases = 0
    for (exe, cwd), tests in sorted(pools.items()):
        for case in listed_cases(exe, cwd):
            cases += 1
            takers = [name for name, pats in tests if any(fnmatch.fnmatchcase(case, p) for p in pats)]
            if len(takers) != 1:
                faults += 1
                print(f"{os.path.basename(exe)}: {case} runs in {len(takers)} tests: {' '.join(takers)}")
    print(f"{len(pools)} shared test executables, {cases} cases, {faults} not run exactly once")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
