#!/usr/bin/env python3
"""The layering check against two fixture trees: one that keeps the table, one with planted faults."""

import unittest
from pathlib import Path

from check_layering import check, find_cycles, read_layers, read_targets

DATA = Path(__file__).resolve().parent / "testdata"


def run(tree: str) -> list[str]:
    root = DATA / tree
    widgets = {p.name for p in (DATA / "widgets").iterdir()}
    return check(root, read_layers(DATA / "layers.txt"), read_targets(root / "targets.txt", root), widgets)


class LayeringCheckTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(run("clean"), [])

    def test_planted_faults_are_each_reported(self):
        problems = run("planted")
        expected = [
            'src/core/value.h:3: core may not use model ("model/record.h")',
            'src/kit/badge.cpp:1: tuvo_kit includes "core/value.h" of tuvo_core without linking it',
            'src/kit/badge.cpp:2: kit may not use model ("model/record.h")',
            'src/kit/badge.cpp:4: logic in kit includes the widget header <QWidget>',
            'src/kit/badge.cpp:6: kit may not use ui/home ("ui/home/pane.h")',
            'src/model/module/entry.cpp:2: model/module may not use ui/home ("ui/home/pane.h")',
            "src/model/anchor.cpp:2: the attachment character is spelled out; use kAttachmentChar",
            "src/model/anchor.cpp:3: the attachment character is spelled out; use kAttachmentChar",
            "src/model/anchor.cpp:4: the attachment character is spelled out; use kAttachmentChar",
            "include cycle between folders: core -> model",
            "link cycle between libraries: tuvo_core -> tuvo_model",
        ]
        for line in expected:
            self.assertIn(line, problems)
        # A module uses the headers below it without linking their libraries.
        self.assertFalse([p for p in problems if "tuvo_model_module" in p])

    def test_cycles_are_found_through_longer_loops(self):
        graph = {"a": {"b"}, "b": {"c"}, "c": {"a"}, "d": {"a"}}
        self.assertEqual(find_cycles(graph), [["a", "b", "c"]])
        self.assertEqual(find_cycles({"a": {"b"}, "b": set()}), [])

    def test_a_table_naming_a_later_folder_is_refused(self):
        bad = DATA / "bad_layers.txt"
        bad.write_text("core: model\nmodel: core\n")
        try:
            with self.assertRaises(SystemExit):
                read_layers(bad)
        finally:
            bad.unlink()


if __name__ == "__main__":
    unittest.main()
