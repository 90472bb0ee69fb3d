#!/usr/bin/env python3
"""Holds the code to the layer table in layers.txt.

    check_layering.py --root REPO --links BUILD/layering/targets.txt [--layers layers.txt]

Fails (exit 1) on:
  - an #include "..." whose folder the including folder may not use (an upward or sideways edge);
  - an #include of a library's header by a target that does not link that library (a module,
    which the application opens at run time, uses the libraries below it through their headers
    alone: linked, their code would be copied into it; it links with --no-undefined, so it
    calls nothing of theirs that is not inline);
  - a cycle between libraries, through includes or through links;
  - a Qt Widgets header in a file outside views/ (with --qt-widgets, the folder of its headers);
    the composition root's wiring/ counts as its views/.

The targets file is written by CMake at configure time (cmake/TuvoLayering.cmake): for each
target its source folder, its sources and its direct link libraries.
"""

from __future__ import annotations

import argparse
import os
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*<([^>]+)>', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
CHECKED_TREES = ("src", "testing")
# Folders built into a views library, held to that library's rules: the composition root's
# units connect views to stores.
BUILT_WITH_VIEWS = {"app/wiring": "app/views"}
# The attachment character is written once, as kAttachmentChar; production code names it.
ATTACHMENT_CHAR_HOME = "src/core/text/attachment_char.h"
ATTACHMENT_CHAR = re.compile(r"0x0*fffc\b|\\u0*fffc|\b65532\b|\ufffc", re.IGNORECASE)


@dataclass
class Layers:
    uses: dict[str, set[str]]                         # folder -> folders it may use (closed)
    listed: set[str]
    closed: dict[str, set[str]] = field(default_factory=dict)

    def folder_of(self, rel: str) -> str | None:
        """The layer folder that holds a repository-relative path, the longest match first."""
        parts = rel.split("/")
        if parts[0] == "src":
            parts = parts[1:]
        for folder, views in BUILT_WITH_VIEWS.items():
            if "/".join(parts[:2]) == folder:
                parts = views.split("/") + parts[2:]
        if parts[-1] == "main.cpp":
            # A program's entry point assembles its folder's views.
            parts = parts[:-1] + ["views", "main.cpp"]
        for n in range(len(parts) - 1, 0, -1):
            candidate = "/".join(parts[:n])
            if candidate in self.listed:
                return candidate
            if parts[n - 1] == "views" and "/".join(parts[:n - 1]) in self.listed:
                return candidate
        return None

    def may_use(self, folder: str, other: str) -> bool:
        if folder == other:
            return True
        return other in self.allowed(folder)

    def allowed(self, folder: str) -> set[str]:
        if folder in self.closed:
            return self.closed[folder]
        result = set(self.uses.get(folder, ()))
        if folder.endswith("/views"):
            # Views use their feature and the logic below it, and the views of those.
            base = folder[: -len("/views")]
            if folder not in self.listed:
                result = {base} | self.allowed(base)
            result |= {f + "/views" for f in result} | {"kit/theme/views", "kit/views"}
            result.discard(folder)
        self.closed[folder] = result
        return result


def read_layers(path: Path) -> Layers:
    order: list[str] = []
    direct: dict[str, list[str]] = {}
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if ":" not in line:
            raise SystemExit(f"{path}:{number}: expected 'folder: uses'")
        name, rest = (s.strip() for s in line.split(":", 1))
        names = rest.split()
        for used in names:
            if used != "above" and used not in direct and used != name:
                raise SystemExit(f"{path}:{number}: {name} uses {used}, which is not listed above it")
        direct[name] = list(order) if "above" in names else names
        order.append(name)
    uses: dict[str, set[str]] = {}
    for name in order:
        closed: set[str] = set()
        for used in direct[name]:
            closed.add(used)
            closed |= uses[used]
        uses[name] = closed
    return Layers(uses, set(order))


@dataclass
class Target:
    name: str
    folder: Path
    sources: list[Path] = field(default_factory=list)
    links: list[str] = field(default_factory=list)
    is_library: bool = False
    is_module: bool = False


def read_targets(path: Path, root: Path) -> dict[str, Target]:
    targets: dict[str, Target] = {}
    current: Target | None = None
    for raw in path.read_text().splitlines():
        key, _, value = raw.partition(" ")
        value = value.strip()
        if key == "target":
            name, _, kind = value.partition(" ")
            current = Target(name=name, folder=Path(), is_library=kind.endswith("LIBRARY"),
                             is_module=kind == "MODULE_LIBRARY")
            targets[name] = current
        elif current is None or not value:
            continue
        elif key == "dir":
            current.folder = root / value
        elif key == "source":
            source = Path(value)
            current.sources.append(source if source.is_absolute() else current.folder / source)
        elif key == "link":
            current.links.append(canonical_link(value))
    return targets


def canonical_link(name: str) -> str:
    # Link items may be wrapped in generator expressions such as $<LINK_ONLY:tuvo::core>.
    while name.startswith("$<") and ":" in name:
        name = name[name.index(":") + 1: -1]
    return name.replace("::", "_", 1) if name.startswith("tuvo::") else name


def link_closure(targets: dict[str, Target]) -> dict[str, set[str]]:
    closure: dict[str, set[str]] = {}

    def visit(name: str, trail: tuple[str, ...]) -> set[str]:
        if name in closure:
            return closure[name]
        if name in trail or name not in targets:
            return set()
        reached: set[str] = set()
        for link in targets[name].links:
            reached.add(link)
            reached |= visit(link, trail + (name,))
        closure[name] = reached
        return reached

    for name in targets:
        visit(name, ())
    return closure


def find_cycles(graph: dict[str, set[str]]) -> list[list[str]]:
    """Strongly connected components with more than one member (Tarjan, iterative)."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    on_stack: set[str] = set()
    stack: list[str] = []
    cycles: list[list[str]] = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    cycles.append(sorted(component))
    return cycles


def source_files(root: Path) -> list[Path]:
    files = []
    for tree in CHECKED_TREES:
        base = root / tree
        if not base.is_dir():
            continue
        for dirpath, _, names in os.walk(base):
            files.extend(Path(dirpath) / n for n in names if n.endswith(SOURCE_SUFFIXES))
    return sorted(files)


def resolve_include(root: Path, including: Path, spelled: str) -> Path | None:
    for base in (root / "src", root, including.parent):
        candidate = base / spelled
        if candidate.is_file():
            return candidate.resolve()
    return None


def check(root: Path, layers: Layers, targets: dict[str, Target], widgets: set[str] = frozenset()) -> list[str]:
    root = root.resolve()
    problems: list[str] = []

    def rel(p: Path) -> str:
        return p.relative_to(root).as_posix()

    # Which targets compile a file, and which library owns a header.
    users: dict[Path, list[str]] = {}
    owner: dict[Path, str] = {}
    for target in targets.values():
        for source in target.sources:
            resolved = source.resolve()
            users.setdefault(resolved, []).append(target.name)
            if target.is_library:
                owner.setdefault(resolved, target.name)

    def is_test(relpath: str) -> bool:
        return relpath.endswith(("_test.cpp", "_fuzz.cpp")) or "/testdata/" in relpath

    closure = link_closure(targets)
    folder_edges: dict[str, set[str]] = {}
    for path in source_files(root):
        relpath = rel(path)
        folder = layers.folder_of(relpath)
        text = path.read_text(errors="replace")
        if widgets and folder is not None and not folder.endswith("/views"):
            for m in SYSTEM_INCLUDE.finditer(text):
                header = m.group(1)
                if header.startswith("QtWidgets/") or header in widgets:
                    number = text.count("\n", 0, m.start()) + 1
                    problems.append(f"{relpath}:{number}: logic in {folder} includes the widget header <{header}>")
        if relpath.startswith("src/") and not is_test(relpath) and relpath != ATTACHMENT_CHAR_HOME:
            for m in ATTACHMENT_CHAR.finditer(text):
                number = text.count("\n", 0, m.start()) + 1
                problems.append(f"{relpath}:{number}: the attachment character is spelled out; use kAttachmentChar")
        including_targets = users.get(path.resolve(), [])
        for number, spelled in ((text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)):
            target = resolve_include(root, path, spelled)
            if target is None:
                continue
            where = f"{relpath}:{number}"
            included_folder = layers.folder_of(rel(target))
            # Test support may use anything; test files may use it and their own folder's views.
            if relpath.startswith("testing/"):
                pass
            elif included_folder is None and rel(target).startswith("testing/"):
                if not is_test(relpath):
                    problems.append(f"{where}: production code includes test support \"{spelled}\"")
            elif folder is not None and included_folder is not None and folder != included_folder:
                if not layers.may_use(folder, included_folder):
                    problems.append(f"{where}: {folder} may not use {included_folder} (\"{spelled}\")")
                if not is_test(relpath):
                    folder_edges.setdefault(folder, set()).add(included_folder)
            library = owner.get(target)
            if library is None:
                continue
            for user in including_targets:
                if targets[user].is_module:
                    continue
                if user != library and library not in closure.get(user, set()):
                    problems.append(f"{where}: {user} includes \"{spelled}\" of {library} without linking it")

    for cycle in find_cycles(folder_edges):
        problems.append("include cycle between folders: " + " -> ".join(cycle))
    link_graph = {name: {l for l in t.links if l in targets} for name, t in targets.items()}
    for cycle in find_cycles(link_graph):
        problems.append("link cycle between libraries: " + " -> ".join(cycle))
    return problems


def main(argv: list[str]) -> int:
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, required=True, help="repository root")
    parser.add_argument("--links", type=Path, required=True, help="targets file written by CMake")
    parser.add_argument("--layers", type=Path, default=here / "layers.txt", help="the layer table")
    parser.add_argument("--qt-widgets", type=Path, help="folder of the Qt Widgets headers")
    args = parser.parse_args(argv)
    widgets = {p.name for p in args.qt_widgets.iterdir()} if args.qt_widgets else set()
    problems = check(args.root, read_layers(args.layers), read_targets(args.links, args.root), widgets)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layering: {len(problems)} problem(s)")
        return 1
    print("layering: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
