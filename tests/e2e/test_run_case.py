"""run_case.py, which runs each end-to-end case for CTest: a case that
checked nothing (skipped as a whole, or every row it opened skipped) is
listed as skipped, never as passed."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
RUN_CASE = str(HERE / 'run_case.py')
PASSED, FAILED, SKIPPED = 0, 1, 77


def run_case(name, env=None):
    return subprocess.run([sys.executable, RUN_CASE, name], cwd=HERE, env=env,
                          capture_output=True, text=True, timeout=600)


class RunCaseTest(unittest.TestCase):
    def test_a_case_that_checked_nothing_is_skipped(self):
        for case, expected in (
                ('test_no_rows', PASSED),
                ('test_every_row_run', PASSED),
                ('test_every_row_skipped', SKIPPED),
                ('test_some_rows_skipped', PASSED),
                # The row that ran comes first: what follows does not undo it.
                ('test_a_row_run_before_skipped_ones', PASSED),
                # Skipped rows do not hide what the case checks after them.
                ('test_a_failure_after_skipped_rows', FAILED),
                ('test_a_failed_row_among_skipped_ones', FAILED),
                ('test_skipped_as_a_whole', SKIPPED)):
            with self.subTest(case=case):
                run = run_case('run_case_fixture.Rows.' + case)
                self.assertEqual(run.returncode, expected, run.stderr)
                if case == 'test_every_row_skipped':
                    self.assertIn('row a has nothing to run with', run.stderr)
                    self.assertIn('row b has nothing to run with', run.stderr)

    def test_cases_that_cannot_trace_oxl_are_skipped(self):
        # A strace that cannot trace: each row of these cases skips, saying so.
        with tempfile.TemporaryDirectory() as bin_dir:
            strace = pathlib.Path(bin_dir, 'strace')
            strace.write_text('#!/bin/sh\necho "strace: not allowed here" >&2\nexit 1\n')
            strace.chmod(0o755)
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get('PATH', ''))
            for case in ('test_a_file_made_meanwhile_at_a_dangling_links_end_stays',
                         'test_a_link_planted_while_the_chain_is_read_is_refused'):
                with self.subTest(case=case):
                    run = run_case('test_login_road.OutputFileTest.' + case, env)
                    self.assertEqual(run.returncode, SKIPPED, run.stderr)
                    self.assertIn('skipped: ', run.stderr)


if __name__ == '__main__':
    unittest.main()
