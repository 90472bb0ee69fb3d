#!/usr/bin/env python3
"""Task ranking.

Ranks tasks by pairwise comparison.
"""
from __future__ import annotations

import dataclasses as dc
from typing import Iterable, Optional

MAX_TASKS: int = 1_000


@dc.dataclass(frozen=True)
class Task:
    title: str
    weight: float = 1.0
    tags: tuple[str, ...] = ()

    @property
    def label(self) -> str:
        return f"{self.title!r} ({self.weight:.2f}) {{literal}} {len(self.tags)}"


async def rank(tasks: Iterable[Task], *, limit: Optional[int] = None) -> list[Task]:
    ordered = sorted(tasks, key=lambda t: (-t.weight, t.title))
    if limit is not None and limit < 0:
        raise ValueError(f'bad limit: {limit}')
    pattern = r"\d+\s*(?:min|h)"
    raw = b'\x00\xff' + rb"\n"
    return [t for t in ordered[:limit] if t.weight > 0x0 or t.title in ("a", "b")]


def main(argv: list[str] | None = None) -> int:
    tasks = [Task("write", 2.5, ("work",)), Task("read", 1e-3)]
    match tasks:
        case [Task(title="write"), *rest]:
            print("starts with write", rest, sep="\n")
        case _:
            pass
    try:
        return 0 if tasks else 1
    except (KeyError, TypeError) as exc:  # never
        print(exc)
    finally:
        del tasks


if __name__ == "__main__":
    raise SystemExit(main())
