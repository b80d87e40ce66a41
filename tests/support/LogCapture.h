#pragma once
// Reading what the application log wrote: the entries of an AppLog.html,
// and the log's lines on standard output while no log file is open.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "support/TempFolder.h"

namespace OrvTest {

// One line of the application log: whether it is an error entry, and its
// text without time stamp and markup.
struct TLogEntry {
    bool error = false;
    std::string text;
};

// The entries of the HTML text of a log file.
inline std::vector<TLogEntry> ParseAppLog(const std::string& html) {
    static const std::regex tag("<[^>]*>");
    static const std::regex stamp("[A-Z][a-z]{2}, \\d\\d:\\d\\d:\\d\\d:  ");
    std::vector<TLogEntry> entries;
    std::istringstream in(html);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = std::regex_replace(raw, tag, "");
        std::smatch m;
        if (!std::regex_search(line, m, stamp))
            continue;
        TLogEntry entry;
        entry.error = m.prefix().str().find("[ERROR] ") != std::string::npos;
        std::string text = m.suffix().str();
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
            size_t pos = 0;
            while ((pos = text.find(from, pos)) != std::string::npos) {
                text.replace(pos, from.size(), to);
                pos += to.size();
            }
        }
        entry.text = text;
        entries.push_back(entry);
    }
    return entries;
}

// The entries of a log file so far (the line being written is ended first).
inline std::vector<TLogEntry> ReadLogEntries(const std::filesystem::path& file) {
    Orv::GetAppLog();
    return ParseAppLog(ReadWholeFile(file));
}

// The texts of the error entries (errors) or of the other lines.
inline std::vector<std::string> LogTexts(const std::vector<TLogEntry>& entries, bool errors) {
    std::vector<std::string> texts;
    for (const TLogEntry& e : entries)
        if (e.error == errors)
            texts.push_back(e.text);
    return texts;
}

// How many of the texts hold part.
inline size_t CountHolding(const std::vector<std::string>& texts, const std::string& part) {
    size_t n = 0;
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos)
            ++n;
    return n;
}

// Collects the application log's lines written to standard output (where
// the log goes while no log file is open) between construction and Lines().
class CStdoutLogCapture {
public:
    CStdoutLogCapture() {
        Orv::GetAppLog();  // ends any line left open before the capture
        testing::internal::CaptureStdout();
    }
    ~CStdoutLogCapture() {
        if (!m_done)
            Lines();
    }
    CStdoutLogCapture(const CStdoutLogCapture&) = delete;
    CStdoutLogCapture& operator=(const CStdoutLogCapture&) = delete;

    // The non-empty lines; the capture ends at the first call.
    std::vector<std::string> Lines() {
        if (!m_done) {
            Orv::GetAppLog();  // ends the last statement's line
            m_text = testing::internal::GetCapturedStdout();
            m_done = true;
        }
        std::vector<std::string> lines;
        std::istringstream is(m_text);
        std::string line;
        while (std::getline(is, line))
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    const std::string& Text() {
        Lines();
        return m_text;
    }

private:
    bool m_done = false;
    std::string m_text;
};

} // namespace OrvTest
