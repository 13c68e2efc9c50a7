// Test support: the record of a run's finished tests, for a caller that must know every test it
// asked for ended (scripts/whole-run.py). A test, or the code under test, that ends the process
// with _exit(0) ends the run with a passing code: only the record then tells the tests that
// never ran. PX_RUN_RECORD names the file; without it nothing is written.
#pragma once
#include <string>

namespace pxtest {

// Opens the record named by PX_RUN_RECORD, in the process that runs the tests (never in a child
// started for one test, nor in a death test's child), and takes the name out of the environment:
// only this process writes to it.
void OpenRunRecord();
// "selected Suite.Name": the run is to run that test (written before the environment's set-up).
void RecordSelected(const std::string& test);
// "finished Suite.Name": the test ended, whatever its verdict (a skip by the environment's
// set-up included).
void RecordFinished(const std::string& test);
// "ended CODE": the run ended with that exit code, every test and the environment's checks done.
void RecordEnd(int code);

// A new empty record file for a child's run (its path, "" when none could be made), and whether
// the record at `path` shows `test` finished and the run ended with `code`.
std::string NewRunRecord();
bool RecordShowsEnd(const std::string& path, const std::string& test, int code);

}  // namespace pxtest
