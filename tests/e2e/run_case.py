"""Runs one end-to-end test case for CTest, named as unittest names it
(module.Class.test_name). Exits 0 when the case passed, 1 when it failed,
and SKIPPED when it checked nothing, so that CTest lists it as skipped
rather than passed: the case as a whole was skipped, or it opened rows
(subtests) and skipped every one. A case that ran at least one row to its
end and skipped the others has passed; a failure anywhere, after skipped
rows too, fails it."""
import sys
import unittest

SKIPPED = 77  # the tests' SKIP_RETURN_CODE


class RowResult(unittest.TextTestResult):
    """Notes, by case, which rows ran to their end and which were skipped."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.cases_with_rows_run = set()
        self.cases_with_rows_skipped = set()

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is None:
            self.cases_with_rows_run.add(test.id())

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        case = getattr(test, 'test_case', None)  # set on a row, not on a case
        if case is not None:
            self.cases_with_rows_skipped.add(case.id())


def checked_nothing(result, case):
    if any(test is case for test, _ in result.skipped):
        return True
    return case.id() in result.cases_with_rows_skipped - result.cases_with_rows_run


def main(name):
    suite = unittest.defaultTestLoader.loadTestsFromName(name)
    cases = list(suite)  # the suite lets go of each case once it has run
    result = unittest.TextTestRunner(verbosity=2, resultclass=RowResult).run(suite)
    if not result.wasSuccessful() or result.testsRun == 0:
        return 1
    if any(checked_nothing(result, case) for case in cases):
        return SKIPPED
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
