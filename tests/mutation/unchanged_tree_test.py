#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The mutation command's run of the unchanged tree, on a small CTest project (unchanged_once/): a test
that fails once and passes when run again alone is named and the run goes on; a test that fails again
stops it, as does one that the first run did not reach after its failure.

    unchanged_tree_test.py SOURCE_ROOT WORK_DIRECTORY
"""

import os
import shutil
import sys
import unittest

ROOT, WORK = sys.argv[1], sys.argv[2]
FIXTURE = os.path.join(ROOT, "tests", "mutation", "unchanged_once")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import mutate  # noqa: E402 (found only once its folder is on the path)
mutate.ROOT = FIXTURE  # the project whose copy the worker keeps


class UnchangedTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        cls.worker = mutate.Worker(WORK, 0, mutate.Layer([], [], "^(once|steady)$"))
        cls.worker.prepare()

    def verdict(self, tests):
        # Each case from a build where the failing-once test has not run yet.
        marker = os.path.join(self.worker.build, "once.ran")
        if os.path.exists(marker):
            os.remove(marker)
        self.worker.layer = mutate.Layer([], [], tests)
        return self.worker.unchanged_tests_pass(60)

    def test_a_test_that_fails_once_is_named_and_the_run_goes_on(self):
        # (the tests, in the order CTest runs them one at a time; the verdict)
        cases = [("^steady$", (True, [])),
                 ("^(once|steady)$", (True, ["once"])),
                 # The first run stops at the first failure: what it did not reach still runs.
                 ("^(once|broken|steady)$", (False, ["once"])),
                 ("^(broken|steady)$", (False, []))]
        for tests, verdict in cases:
            with self.subTest(tests):
                self.assertEqual(self.verdict(tests), verdict)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
