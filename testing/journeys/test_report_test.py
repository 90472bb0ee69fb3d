#!/usr/bin/env python3
"""The test report's reading of ctest's log: which tests passed only when tried again."""

import importlib.machinery
import importlib.util
import sys
import unittest
from pathlib import Path

SCRIPT = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "scripts" / "test-report")
loader = importlib.machinery.SourceFileLoader("test_report", str(SCRIPT))
spec = importlib.util.spec_from_loader("test_report", loader)
report = importlib.util.module_from_spec(spec)
loader.exec_module(report)

FAIL = "{n}/9 Test #{i}: {name} .................***{how}   3.20 sec"
PASS = "{n}/9 Test #{i}: {name} .................   Passed    3.10 sec"


class FlakyTestsTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("passed at once", [PASS.format(n=1, i=1, name="app")], []),
            ("failed then passed", [FAIL.format(n=1, i=1, name="app", how="Failed"),
                                    PASS.format(n=1, i=1, name="app")], ["app"]),
            ("timed out then passed", [FAIL.format(n=1, i=3, name="journeys.quit", how="Timeout"),
                                       PASS.format(n=2, i=3, name="journeys.quit")], ["journeys.quit"]),
            ("failed twice", [FAIL.format(n=1, i=2, name="voice", how="Failed")] * 2, []),
            ("another test passed", [FAIL.format(n=1, i=2, name="voice", how="Failed"),
                                     PASS.format(n=2, i=1, name="app")], []),
            ("named once, in log order", [FAIL.format(n=1, i=2, name="b", how="Failed"),
                                          FAIL.format(n=2, i=1, name="a", how="Failed"),
                                          PASS.format(n=3, i=2, name="b"), PASS.format(n=4, i=1, name="a"),
                                          PASS.format(n=5, i=2, name="b")], ["b", "a"]),
            ("a name with dots and a failing case line", ["[  FAILED  ] Quit.Tray (10 ms)",
                                                          FAIL.format(n=1, i=9, name="journeys.quit_tray", how="Failed"),
                                                          PASS.format(n=1, i=9, name="journeys.quit_tray")],
             ["journeys.quit_tray"]),
        ]
        for label, lines, flaky in cases:
            with self.subTest(label):
                self.assertEqual(report.flaky_tests("\n".join(lines) + "\n"), flaky)


if __name__ == "__main__":
    unittest.main()
