"""Runs one end-to-end test case for CTest, named as unittest names it
(module.Class.test_name). Exits 0 when the case passed, 1 when it failed,
and SKIPPED when the case as a whole was skipped, so that CTest lists it as
skipped rather than passed. A case that skips some of its rows (subtests)
and passes the others has passed."""
import sys
import unittest

SKIPPED = 77  # the tests' SKIP_RETURN_CODE


def main(name):
    suite = unittest.defaultTestLoader.loadTestsFromName(name)
    cases = {id(case) for case in suite}
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful() or result.testsRun == 0:
        return 1
    if any(id(case) in cases for case, _ in result.skipped):
        return SKIPPED
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
