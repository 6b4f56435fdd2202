"""Cases that test_run_case.py hands to run_case.py: rows (subtests) that
skip, run and fail in the ways that decide whether a case passed, failed or
checked nothing. CTest runs none of them by itself."""
import unittest


def rows(test, skipped, run=()):
    """Opens a row for each name; the skipped ones skip, the others pass."""
    for row in (*skipped, *run):
        with test.subTest(row=row):
            if row in skipped:
                test.skipTest('row %s has nothing to run with' % row)


class Rows(unittest.TestCase):
    def test_no_rows(self):
        self.assertTrue(True)

    def test_every_row_run(self):
        rows(self, skipped=(), run=('a', 'b'))

    def test_every_row_skipped(self):
        rows(self, skipped=('a', 'b'))

    def test_some_rows_skipped(self):
        rows(self, skipped=('a',), run=('b',))

    def test_a_row_run_before_skipped_ones(self):
        rows(self, skipped=('b', 'c'), run=('a',))

    def test_a_failure_after_skipped_rows(self):
        rows(self, skipped=('a', 'b'))
        self.fail('what is checked after the rows does not hold')

    def test_a_failed_row_among_skipped_ones(self):
        rows(self, skipped=('a',))
        with self.subTest(row='b'):
            self.fail('row b does not hold')

    def test_skipped_as_a_whole(self):
        self.skipTest('the case has nothing to run with')
