#!/usr/bin/env python3
"""The test command's closing line and its lists of skipped and failed
tests, from fixed ctest JUnit reports: each outcome counted where it
belongs (a test that could not run is a failure, never a skip), each skip
with its reason, across trees."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "test-results.py")
FIXTURES = os.path.join(HERE, "..", "fixtures", "junit")


def run(*args):
    done = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, check=True)
    return done.stdout


def report(name):
    return os.path.join(FIXTURES, name)


class TestResults(unittest.TestCase):
    def test_counts_each_outcome_in_its_place(self):
        # passed; failed (two failures and one that could not run); skipped
        # (by code, by GoogleTest, by a SKIP: line, disabled)
        self.assertEqual(run("counts", "build=" + report("build.xml")), "2 3 4\n")

    def test_counts_add_up_across_trees(self):
        out = run("counts", "build=" + report("build.xml"), "build-windows=" + report("other.xml"))
        self.assertEqual(out, "3 4 5\n")

    def test_lists_skips_with_their_reasons_then_failures(self):
        out = run("list", "build=" + report("build.xml"), "build-windows=" + report("other.xml"))
        self.assertEqual(
            out.splitlines(),
            [
                "=== 5 tests skipped:",
                "  build: skips_by_code: no xterm here",
                "  build: Gtest.SkipsWithAMessage: Wine hides a link whose target is missing",
                "  build: disabled: disabled",
                "  build: skips_by_text: lintian not installed",
                "  build-windows: windows_skips_silently: no reason given",
                "=== 4 tests failed:",
                "  build: fails",
                "  build: missing: not run: Unable to find executable",
                "  build: exits_77_unasked",
                "  build-windows: windows_cannot_start: not run: Could not find executable",
            ],
        )

    def test_every_test_ctest_could_not_run_is_a_failure(self):
        # A report as ctest writes it (its header counts these as skipped):
        # a program not found, one never built, a required file missing, a
        # fixture that failed first; and a time-out
        path = "build=" + report("not_run.xml")
        self.assertEqual(run("counts", path), "1 7 2\n")
        self.assertEqual(
            run("list", path).splitlines(),
            [
                "=== 2 tests skipped:",
                "  build: skips: none",
                "  build: disabled: disabled",
                "=== 7 tests failed:",
                "  build: not_found: not run: Unable to find executable",
                "  build: not_built: not run: Unable to find executable",
                "  build: fails",
                "  build: needs_missing_file: not run: Required Files Missing",
                "  build: fixture_fails",
                "  build: needs_fixture: not run: Fixture dependency failed",
                "  build: times_out",
            ],
        )

    def test_nothing_to_list_when_all_passed(self):
        self.assertEqual(run("list"), "")
        self.assertEqual(run("counts"), "0 0 0\n")


if __name__ == "__main__":
    unittest.main()
