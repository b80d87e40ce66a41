/*
 * Runs test bodies in forked children and reads back the log they leave. A test fills a
 * TTempFolder with scripts and passes a body to RunInChild; inside the child, PrepareChild opens
 * the logs there and makes the folder current. Memory changed in the child is lost to the parent,
 * so results come back only as the exit status and as files, which the parent parses with
 * ReadAppLog and then searches.
 */
#include "ScriptTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "scripting/ScriptEngine.h"

namespace fs = std::filesystem;

namespace OrvTest {

TTempFolder::TTempFolder(const std::string& name) : m_root("orv-scripting") {
    if (m_root.Path().empty())
        throw std::runtime_error("mkdtemp failed");
    m_path = m_root / name;
    fs::create_directories(m_path);
}

void TTempFolder::Write(const std::string& relative, const std::string& text) const {
    WriteWholeFile(fs::path(m_path) / relative, text);
}

int RunInChild(const std::function<void()>& body) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "unknown exception";
        }
        std::cout.flush();
        // The child must end here, or it would return into the test runner and carry on with the
        // parent's tests.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // For example, a child ended by SIGTERM (15) gives 143.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

void PrepareChild(const std::string& folder) {
    Orv::CreateLogFiles(folder, "AppLog.html", "QuestLog.html");
    if (chdir(folder.c_str()) != 0)
        ADD_FAILURE() << "chdir " << folder;
}

std::vector<TLogLine> ReadAppLog(const std::string& folder) {
    return ParseAppLog(ReadWholeFile(folder + "/AppLog.html"));
}

int FindLine(const std::vector<TLogLine>& log, const std::string& text, int from) {
    // A negative from, such as the -1 of a failed earlier search, starts at the first line.
    for (size_t i = from < 0 ? 0 : from; i < log.size(); ++i)
        if (log[i].text == text)
            return static_cast<int>(i);
    return -1;
}

int CountLines(const std::vector<TLogLine>& log, const std::string& text) {
    int n = 0;
    for (const TLogLine& l : log)
        n += l.text == text;
    return n;
}

int CountContaining(const std::vector<TLogLine>& log, const std::string& part) {
    int n = 0;
    for (const TLogLine& l : log)
        n += l.text.find(part) != std::string::npos;
    return n;
}

std::string DumpLog(const std::vector<TLogLine>& log) {
    std::string s;
    for (const TLogLine& l : log)
        s += (l.error ? "E| " : " | ") + l.text + "\n";
    return s;
}

} // namespace OrvTest
