"""The test command's verdicts (scripts/verdicts.py) over small ctest JUnit files."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as checked out
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import verdicts  # noqa: E402


def junit(*cases):
    """A JUnit file as ctest writes it: (name, status, skipped message or None, output)."""
    body = ""
    for name, status, message, output in cases:
        skipped = f'<skipped message="{message}"/>' if message is not None else ""
        body += (f'<testcase name="{name}" classname="{name}" time="0" status="{status}">'
                 f"{skipped}<system-out>{output}</system-out></testcase>\n")
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="{len(cases)}">\n{body}</testsuite>\n'


class Verdicts(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_main(self, *args):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            rc = verdicts.main(["verdicts.py", *args])
        return rc, out.getvalue()

    def test_a_test_is_skipped_only_by_its_skip_code_or_when_disabled(self):
        path = self.write("run.xml", junit(
            ("A.Passes", "run", None, ""),
            ("A.Fails", "fail", None, ""),
            ("A.SkipCode", "notrun", "SKIP_RETURN_CODE=77", ""),
            ("A.Disabled", "disabled", None, "Disabled"),
            ("A.NoProgram", "notrun", "Unable to find executable", ""),
            ("A.FixtureFailed", "notrun", "Fixture dependency failed", ""),
        ))
        rc, out = self.run_main("list", path)
        self.assertEqual(0, rc)
        self.assertEqual(["passed A.Passes", "failed A.Fails", "skipped A.SkipCode", "skipped A.Disabled",
                          "failed A.NoProgram", "failed A.FixtureFailed"], out.splitlines())

    def test_a_run_without_tests_is_an_error(self):
        rc, _ = self.run_main("list", self.write("empty.xml", junit()))
        self.assertEqual(1, rc)

    def test_the_tally_counts_each_test_once_with_its_worst_verdict(self):
        plain = self.write("plain", "passed A\npassed B\npassed C\npassed D\nskipped E\n")
        asan = self.write("asan", "failed A\npassed B\nskipped C\npassed D\nskipped E\n")
        tsan = self.write("tsan", "passed A\nfailed D\n")
        fuzz = self.write("fuzz", "passed fuzz/x_fuzz\n")
        rc, out = self.run_main("tally", plain, asan, tsan, fuzz)
        self.assertEqual(0, rc)
        self.assertEqual("tests: 2 passed, 2 failed, 2 skipped\n", out)

    def test_planted_faults_must_end_as_planted_with_their_report(self):
        cases = [
            # (test, status, skipped message, output, accepted)
            ("PlantedSkip.ThenEndsWithAFailureCode", "fail", None, "[  SKIPPED ] x", True),
            ("PlantedSkip.ThenEndsWithAFailureCode", "notrun", "SKIP_REGULAR_EXPRESSION_MATCHED", "[  SKIPPED ]",
             False),
            ("PlantedSkip.Cleanly", "notrun", "SKIP_RETURN_CODE=77", "[  SKIPPED ] x", True),
            ("PlantedSkip.Cleanly", "run", None, "[  SKIPPED ] x", False),
            # A set-up that skipped skips its tests; one that ended the process fails them.
            ("PlantedSetUpSkip.NeverStarts", "notrun", "SKIP_RETURN_CODE=77",
             "[  SKIPPED ] the environment's set-up skipped; tests kept from running: 1", True),
            ("PlantedSetUpSkip.NeverStarts", "run", None, "", False),
            ("PlantedSetUpExit.WithTheSkipCode", "fail", None,
             "judged run: the process ended with 77 before PlantedSetUpExit.WithTheSkipCode finished", True),
            ("PlantedSetUpExit.WithTheSkipCode", "notrun", "SKIP_RETURN_CODE=77", "", False),
            ("PlantedSetUpExit.WithSuccess", "run", None, "", False),
            ("PlantedUndefinedBehavior.X", "fail", None, "a.cpp:3: runtime error: signed integer overflow", True),
            ("PlantedUndefinedBehavior.X", "run", None, "a.cpp:3: runtime error: signed integer overflow", False),
            ("PlantedAddressSanitizer.X", "fail", None, "Segmentation fault", False),
            ("PlantedLeakSanitizer.X", "fail", None, "ERROR: LeakSanitizer: detected memory leaks", True),
            ("PlantedThreadSanitizer.X", "fail", None, "WARNING: ThreadSanitizer: data race (pid=1)", True),
            ("SomethingElse.X", "fail", None, "", False),
        ]
        for name, status, message, output, accepted in cases:
            with self.subTest(name=name, status=status, output=output):
                path = self.write("planted.xml", junit((name, status, message, output)))
                rc, _ = self.run_main("planted", path, name.split(".")[0])
                self.assertEqual(0 if accepted else 1, rc)

    def test_a_planted_suite_that_did_not_run_fails_the_check(self):
        path = self.write("planted.xml", junit(("PlantedSkip.Cleanly", "notrun", "SKIP_RETURN_CODE=77", "[  SKIPPED ]")))
        rc, out = self.run_main("planted", path, "PlantedSkip", "PlantedThreadSanitizer")
        self.assertEqual(1, rc)
        self.assertIn("PlantedThreadSanitizer: none ran", out)


if __name__ == "__main__":
    unittest.main()
