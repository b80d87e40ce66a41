#pragma once
// Helpers for tests that run a real interpreter. The interpreter can start
// only once per process, so every such test runs its body in a forked child
// (RunInChild) that starts the host in a temporary base folder, and the
// parent reads the application log the child wrote.
#include <functional>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace OrvTest {

// A folder named name inside a fresh temporary folder (so the name itself is
// the test's choice), removed with it.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& name = "base");
    const std::string& Path() const { return m_path; }
    // Writes text to Path()/relative, creating the folders on the way.
    void Write(const std::string& relative, const std::string& text) const;

private:
    CTempDir m_root;
    std::string m_path;
};

// Runs body in a forked child and returns its exit status (0: no failed
// assertion). The child leaves with exit(), so sanitizers run their checks
// at its end. A child killed by a signal gives 128 + the signal number.
int RunInChild(const std::function<void()>& body);

// In a child: makes the logs in folder, changes to it, and returns.
void PrepareChild(const std::string& folder);

// In a child: PrepareChild(folder), then starts the script host there, runs
// body, finalises the host and closes the logs, so that the parent can read
// them.
void WithEngine(const std::string& folder, const std::function<void()>& body);

// One line of AppLog.html without its time stamp.
using TLogLine = TLogEntry;
// The lines of folder/AppLog.html.
std::vector<TLogLine> ReadAppLog(const std::string& folder);
// Index of the first line at or after from whose text equals text, or -1.
int FindLine(const std::vector<TLogLine>& log, const std::string& text, int from = 0);
// How many lines' texts equal text.
int CountLines(const std::vector<TLogLine>& log, const std::string& text);
// How many lines' texts hold part.
int CountContaining(const std::vector<TLogLine>& log, const std::string& part);
std::string DumpLog(const std::vector<TLogLine>& log);

} // namespace OrvTest
