#pragma once
// A test fixture that runs each test in a fresh folder of its own, which is
// the current folder while the test runs, with the application log either
// written into its "log" folder or wherever the test's application puts it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "support/LogCapture.h"

namespace OrvTest {

class CFolderTest : public ::testing::Test {
protected:
    // prefix starts the folder's name; with logFiles the application log
    // and quest log are opened in <folder>/log for the test.
    explicit CFolderTest(std::string prefix, bool logFiles = true)
        : m_prefix(std::move(prefix)), m_logFiles(logFiles) {}

    void SetUp() override {
        m_oldCwd = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = m_prefix + "-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
                           info->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        if (m_logFiles)
            OpenLogs();
    }
    void TearDown() override {
        if (m_logFiles)
            Orv::DestroyLogFiles();
        std::filesystem::current_path(m_oldCwd);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // The application log the test reads.
    virtual std::filesystem::path AppLogFile() const { return m_dir / "log" / "AppLog.html"; }

    std::vector<TLogEntry> LogEntries() const { return ReadLogEntries(AppLogFile()); }
    // The texts of the error entries (errors) or of the other lines.
    std::vector<std::string> LogLines(bool errors) const { return LogTexts(LogEntries(), errors); }
    std::vector<std::string> Errors() const { return LogLines(true); }
    std::vector<std::string> Infos() const { return LogLines(false); }
    // A line other than an error whose text is text.
    bool HasInfo(const std::string& text) const {
        const auto infos = Infos();
        return std::find(infos.begin(), infos.end(), text) != infos.end();
    }
    // Error entries (error) or other lines holding part.
    bool LogHas(bool error, const std::string& part) const { return LogCount(error, part) > 0; }
    size_t LogCount(bool error, const std::string& part) const { return CountHolding(LogLines(error), part); }
    // Forgets what was logged so far.
    void ClearLog() {
        Orv::DestroyLogFiles();
        OpenLogs();
    }

    std::filesystem::path m_oldCwd;
    std::filesystem::path m_dir;

private:
    void OpenLogs() {
        std::filesystem::create_directories(m_dir / "log");
        Orv::CreateLogFiles((m_dir / "log").string(), "AppLog.html", "QuestLog.html");
    }

    std::string m_prefix;
    bool m_logFiles;
};

} // namespace OrvTest
