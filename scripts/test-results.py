#!/usr/bin/env python3
"""Reads the JUnit files that ctest --output-junit writes and says what the
tests did, the way scripts/test.sh reports it.

    test-results.py list   TREE=FILE...   the skipped tests with their reason
                                           and the failed tests, by name
    test-results.py counts TREE=FILE...   "PASSED FAILED SKIPPED"

A test counts as skipped only when it said so itself (its SKIP_RETURN_CODE or
SKIP_REGULAR_EXPRESSION) or is disabled; one that ctest could not run (its
program missing, say) counts as failed, as ctest counts it.
"""
import sys
import xml.etree.ElementTree as ET


def skip_reason(output):
    """The reason a test gave for skipping: GoogleTest's GTEST_SKIP message,
    a "SKIP: ..." line, or else the last line the test printed."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            message = []
            for text in lines[i + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                if text.strip():
                    message.append(text.strip())
            return " ".join(message) or "GTEST_SKIP without a message"
    for line in lines:
        if line.startswith("SKIP:"):
            return line[len("SKIP:"):].strip()
    printed = [line.strip() for line in lines if line.strip()]
    return printed[-1] if printed else "no reason given"


def results(tree, path):
    """(tree, name, outcome, reason) for each test case in one file."""
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        output = case.findtext("system-out") or ""
        status = case.get("status")
        skipped = case.find("skipped")
        if status == "run":
            yield tree, name, "passed", ""
        elif status == "disabled":
            yield tree, name, "skipped", "disabled"
        elif skipped is not None and skipped.get("message", "").startswith("SKIP_"):
            yield tree, name, "skipped", skip_reason(output)
        elif skipped is not None:
            yield tree, name, "failed", "not run: " + skipped.get("message", "")
        else:
            yield tree, name, "failed", ""


def main(argv):
    if len(argv) < 2 or argv[1] not in ("list", "counts"):
        sys.exit(__doc__)
    all_results = []
    for arg in argv[2:]:
        tree, _, path = arg.partition("=")
        try:
            all_results.extend(results(tree, path))
        except (OSError, ET.ParseError) as error:
            print(f"{tree}: no test results ({error})", file=sys.stderr)
    if argv[1] == "counts":
        count = {o: sum(r[2] == o for r in all_results) for o in ("passed", "failed", "skipped")}
        print(count["passed"], count["failed"], count["skipped"])
        return
    for outcome in ("skipped", "failed"):
        chosen = [r for r in all_results if r[2] == outcome]
        if not chosen:
            continue
        print(f"=== {len(chosen)} test{'s' if len(chosen) != 1 else ''} {outcome}:")
        for tree, name, _, reason in chosen:
            print(f"  {tree}: {name}" + (f": {reason}" if reason else ""))


if __name__ == "__main__":
    main(sys.argv)
