#include "ScriptTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace OrvTest {

TTempFolder::TTempFolder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / "orv-scripting-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    m_root = made;
    m_path = m_root + "/" + name;
    fs::create_directories(m_path);
}

TTempFolder::~TTempFolder() {
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

void TTempFolder::Write(const std::string& relative, const std::string& text) const {
    const fs::path p = fs::path(m_path) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

int RunInChild(const std::function<void()>& body) {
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
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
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
    std::ifstream in(folder + "/AppLog.html", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    static const std::regex tag("<[^>]*>");
    static const std::regex stamp("^(.*?)(\\[ERROR\\] )?[A-Z][a-z]{2}, \\d\\d:\\d\\d:\\d\\d:  (.*)$");
    std::vector<TLogLine> out;
    std::string line;
    while (std::getline(ss, line)) {
        line = std::regex_replace(line, tag, "");
        std::smatch m;
        if (!std::regex_match(line, m, stamp))
            continue;
        TLogLine l;
        l.error = m[2].matched;
        std::string t = m[3].str();
        for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
            size_t pos = 0;
            while ((pos = t.find(from, pos)) != std::string::npos) {
                t.replace(pos, from.size(), to);
                pos += to.size();
            }
        }
        l.text = t;
        out.push_back(l);
    }
    return out;
}

int FindLine(const std::vector<TLogLine>& log, const std::string& text, int from) {
    for (size_t i = from < 0 ? 0 : from; i < log.size(); ++i)
        if (log[i].text == text)
            return static_cast<int>(i);
    return -1;
}

std::string DumpLog(const std::vector<TLogLine>& log) {
    std::string s;
    for (const TLogLine& l : log)
        s += (l.error ? "E| " : " | ") + l.text + "\n";
    return s;
}

} // namespace OrvTest
