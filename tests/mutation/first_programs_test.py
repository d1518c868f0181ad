#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The mutation command's first programs for the core's headers, on a small project (first_programs/):
a mutant of a header is built and run first with only the test files that include it by name, linked
alone; the other test files are built and run only when those pass, so every verdict stays the one
of all tests together.

    first_programs_test.py SOURCE_ROOT WORK_DIRECTORY
"""

import os
import shutil
import sys
import unittest

ROOT, WORK = sys.argv[1], sys.argv[2]
FIXTURE = os.path.join(ROOT, "tests", "mutation", "first_programs")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import mutate  # noqa: E402 (found only once its folder is on the path)
mutate.ROOT = FIXTURE  # the project whose copy the worker keeps

FIRST = "CMakeFiles/checks.dir/tests/first_test.cpp.o"
SECOND = "CMakeFiles/checks.dir/tests/second_test.cpp.o"


class FirstPrograms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        layer = mutate.Layer(["code/*.h", "code/*.cpp"], ["checks"], "gtest", "-O1")
        # The working folder given as the command is usually given it: from where it was started.
        os.chdir(os.path.dirname(WORK))
        cls.worker = mutate.Worker(os.path.basename(WORK), 0, layer)
        cls.worker.prepare()
        cls.objects = mutate.test_sources(cls.worker.build, cls.worker.src)

    def test_only_the_test_files_that_include_a_header_come_first(self):
        self.assertEqual(mutate.core_focus("code/half.h", self.objects, self.worker.links),
                         [("checks", [FIRST], [SECOND])])
        # A source file's mutant rebuilds one object: everything runs at once.
        self.assertEqual(mutate.core_focus("code/halves.cpp", self.objects, self.worker.links), [])

    def test_each_mutant_gets_the_verdict_of_all_tests(self):
        path = "code/half.h"
        with open(os.path.join(FIXTURE, path), encoding="utf-8") as f:
            original = f.read()
        focus = mutate.core_focus(path, self.objects, self.worker.links)
        second = os.path.join(self.worker.build, SECOND)
        # (mutated division, verdict, whether the second test file was built for it)
        cases = [("x * 2", "caught", False),        # the first file's test catches it alone
                 ("x /", "not compiled", False),
                 ("(x + 1) / 2", "caught", True),  # only the second file's test sees an odd number
                 ("x >> 1", "survived", True)]     # the same for every number the tests give
        for replacement, verdict, second_built in cases:
            with self.subTest(replacement):
                start = original.index("x / 2")
                mutant = mutate.Mutant(path, 4, "", replacement, start, start + len("x / 2"), replacement)
                before = os.stat(second).st_mtime_ns
                self.assertEqual(self.worker.try_mutant(mutant, original, 60, focus), verdict)
                self.assertEqual(os.stat(second).st_mtime_ns != before, second_built)
        # The program run first had the first file's tests only.
        listing = mutate.subprocess.run([os.path.join(self.worker.build, "first", "checks"),
                                         "--gtest_list_tests"], stdout=mutate.subprocess.PIPE,
                                        text=True, check=True).stdout
        tests = [line.strip() for line in listing.splitlines() if not line.startswith("Running main()")]
        self.assertEqual(tests, ["Half.", "OfAnEvenNumber"])
        # The next run on this copy takes the build's own program, not the first program of the last
        # mutant, which the unchanged tree's run would find failing.
        again = mutate.Worker(os.path.basename(WORK), 0, self.worker.layer)
        again.prepare()
        self.assertEqual(again.binaries, [os.path.join(self.worker.build, "tests", "checks")])
        self.assertIs(again.tests_pass(60), True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
