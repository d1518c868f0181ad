#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The counts of one CTest run, read from the JUnit file it wrote (ctest --output-junit FILE).

Usage: ctest_counts.py FILE
Prints three lines: "PASSED FAILED SKIPPED", the names of the failed tests, the names of the skipped
ones (each space-separated, empty when none). A test counts as skipped only where it chose to skip
(its SKIP_RETURN_CODE) or is disabled; one that did not run for another reason (its fixture failed,
its program is missing) counts as failed, as in CTest's own summary, although the JUnit file lists it
as skipped too. A file that is missing or cannot be read is one failure of its own.
"""
import sys
import xml.etree.ElementTree as ElementTree


def counts(path):
    passed, failed, skipped = [], [], []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        skip = case.find("skipped")
        if status == "run":
            passed.append(name)
        elif status == "disabled":
            skipped.append(name)
        elif status == "notrun" and skip is not None and skip.get("message", "").startswith("SKIP_"):
            # SKIP_RETURN_CODE=N or SKIP_REGULAR_EXPRESSION_MATCHED
            skipped.append(name)
        else:
            failed.append(name)
    return passed, failed, skipped


def main():
    try:
        passed, failed, skipped = counts(sys.argv[1])
    except (OSError, ElementTree.ParseError) as error:
        passed, failed, skipped = [], ["(ctest wrote no results)"], []
    print(len(passed), len(failed), len(skipped))
    print(" ".join(failed))
    print(" ".join(skipped))


if __name__ == "__main__":
    main()
