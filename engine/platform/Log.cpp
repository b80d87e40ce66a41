#include "platform/Log.h"

#include "platform/OSInternal.h"
#include "platform/PathTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace Orv {
namespace {

CLogWriter* g_appLog = nullptr;
CLogWriter* g_questLog = nullptr;
bool g_console = false;

const char* const kHeadTail =
    "body { color: gray; font-size: 8pt; }\n"
    ".e { color: red; font-size: 10pt; }\n"
    ".s { color: blue; font-size: 10pt; }\n"
    "a.nav { border:1px solid gray; font-decoration:none; background:#ffa; color:red; padding:2px; margin-right:4px; } \n"
    "</STYLE></HEAD>\n"
    "<BODY><PRE>\n"
    "<a class='nav' href='#error0'>find error</a>\n";

const char kTail[] = "</PRE></BODY></HTML>";

// Colour attribute word (low bits blue, green, red, intensity) to an ANSI escape sequence.
std::string AnsiColor(uint16_t attr) {
    static const int rgb[8] = {0, 4, 2, 6, 1, 5, 3, 7}; // BGR bits to ANSI colour index
    int fg = rgb[attr & 7];
    int bg = rgb[(attr >> 4) & 7];
    std::string s = "\x1b[0;";
    s += std::to_string((attr & 8) ? 90 + fg : 30 + fg);
    if (attr & 0xF0)
        s += ";" + std::to_string((attr & 0x80) ? 100 + bg : 40 + bg);
    s += "m";
    return s;
}

std::string FormatFloat(float v) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << v;
    return os.str();
}

using OS::Internal::WideToUtf8;

// The pieces of a line as the repeat check compares them: texts with the
// mark byte doubled, and the mark then "E" where an error entry begins.
const char kMark = '\x01';

void AppendPiece(std::string& line, bool error, const std::string& bytes) {
    if (error) {
        line += kMark;
        line += 'E';
        return;
    }
    for (char c : bytes) {
        line += c;
        if (c == kMark)
            line += kMark;
    }
}

} // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

CLogWriter::CLogWriter() = default;

CLogWriter::~CLogWriter() {
    if (m_holding)
        Release();  // a line cut off by the close: not a repeat
    else
        MirrorRepeatCount();
    if (m_fd >= 0) {
        if (!m_keepTail)
            Put(kTail);
        Flush();
        ::close(m_fd);
    }
}

bool CLogWriter::Open(const std::string& path, bool quest) {
    // The only open of the file: everything is written and cut back through
    // this descriptor, so whatever is put in the log's place under its name
    // later is never touched.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    if (quest)
        Put("<HTML><HEAD><STYLE>\n");
    else
        Put("<HTML><HEAD>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
            "<STYLE>\n");
    Put(kHeadTail);
    Flush();
    return true;
}

void CLogWriter::Put(const std::string& bytes) {
    if (!m_failed)
        m_pending += bytes;
}

// A write that fails leaves the file as it stands and drops the rest, as a
// stream in its bad state would.
void CLogWriter::Flush() {
    // The tail kept written goes out behind what is new, in the same write,
    // and the descriptor goes back to its start for the next.
    const size_t content = m_pending.size();
    if (m_keepTail)
        m_pending += kTail;
    size_t done = 0;
    while (!m_failed && done < m_pending.size()) {
        const ssize_t n = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            m_failed = true;
    }
    done = std::min(done, content);
    m_written += static_cast<int64_t>(done);
    m_pending.clear();
    if (m_keepTail && !m_failed && ::lseek(m_fd, static_cast<off_t>(m_written), SEEK_SET) != m_written)
        m_failed = true;
}

void CLogWriter::KeepTail() {
    if (m_fd < 0 || m_keepTail)
        return;
    m_keepTail = true;
    Flush();
}

void CLogWriter::WriteTimestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d:%02d:%02d: ", days[tmv.tm_wday % 7], tmv.tm_hour,
                  tmv.tm_min, tmv.tm_sec);
    Put(buf);
}

void CLogWriter::MarkLineBegun() {
    if (m_lineBegun)
        return;
    m_lineBegun = true;
    m_lineFrom = Tell();
}

void CLogWriter::BeginItem() {
    if (m_lineStart) {
        MarkLineBegun();
        WriteTimestamp();
        Put(" ");
        m_lineStart = false;
    }
}

void CLogWriter::Mirror(const std::string& bytes) {
    if (!g_console)
        return;
    if (isatty(STDOUT_FILENO))
        std::cout << AnsiColor(m_color) << bytes << "\x1b[0m";
    else
        std::cout << bytes;
    m_color = m_prevColor;
}

void CLogWriter::Emit(const std::string& bytes) {
    const bool consoleWaits = Hold(false, bytes);
    BeginItem();
    if (!consoleWaits)
        Mirror(bytes);
    else if (g_console)
        m_color = m_prevColor;  // as its mirror would have
    Put(HtmlEscape(bytes));
    Flush();
}

void CLogWriter::BeginError() {
    Hold(true, std::string());
    WriteErrorMarkup();
    m_errorBlock = true;
    m_prevColor = m_color;
    m_color = 12;
}

void CLogWriter::WriteErrorMarkup() {
    MarkLineBegun();
    const int n = m_errorCount;
    if (n > 0)
        Put("<a class='nav' href='#error" + std::to_string(n - 1) + "'>&laquo; prev</a>");
    Put("<a class='nav' href='#error" + std::to_string(n + 1) + "'>next &raquo;</a>");
    Put("<a name='error" + std::to_string(n) + "' /><div class='e'>[ERROR] ");
    Flush();
    ++m_errorCount;
    ++m_lineErrors;
}

// --- repeated lines ----------------------------------------------------------

bool CLogWriter::Hold(bool error, const std::string& bytes) {
    const size_t from = m_line.size();
    AppendPiece(m_line, error, bytes);
    if (from == 0)
        m_holding = m_lastLineRun >= kShownRepeats && m_fd >= 0;
    if (!m_holding)
        return false;
    const size_t added = m_line.size() - from;
    if (m_line.size() <= m_lastLine.size() && m_lastLine.compare(from, added, m_line, from, added) == 0) {
        m_held.push_back({error, bytes, m_color, m_prevColor});
        return true;
    }
    Release();
    return false;
}

void CLogWriter::Release() {
    m_holding = false;
    m_lastLineRun = 0;
    MirrorRepeatCount();
    m_repeats = 0;
    std::vector<THeldItem> held;
    held.swap(m_held);
    if (!g_console)
        return;
    // Each item is mirrored with the colours it was given; the writer's
    // colours then stay as the line's later statements have set them.
    const uint16_t color = m_color;
    const uint16_t prevColor = m_prevColor;
    for (const THeldItem& item : held) {
        if (item.error)
            continue;  // the console shows an error by its colour alone
        m_color = item.color;
        m_prevColor = item.prevColor;
        Mirror(item.bytes);
    }
    m_color = color;
    m_prevColor = prevColor;
}

std::string CLogWriter::RepeatCountText() const {
    return "Previous line repeated " + std::to_string(m_repeats) +
           (m_repeats == 1 ? " more time" : " more times");
}

void CLogWriter::MirrorRepeatCount() {
    if (g_console && m_repeats > 0)
        std::cout << RepeatCountText() << std::endl;
}

bool CLogWriter::FoldRepeat() {
    const int64_t from = m_repeats == 0 ? m_lineFrom : m_countFrom;
    Flush();
    // Where the tail is kept, the file is cut back only once the count and
    // the tail stand over what goes: it ends with its tail at every moment.
    if (from < 0 || m_failed || (!m_keepTail && ::ftruncate(m_fd, static_cast<off_t>(from)) != 0) ||
        ::lseek(m_fd, static_cast<off_t>(from), SEEK_SET) != static_cast<off_t>(from))
        return false;
    m_written = from;
    ++m_repeats;
    m_countFrom = from;
    // The repeat's error entry is taken out with it: the numbers of the
    // entries stay without gaps.
    m_errorCount -= m_lineErrors;
    WriteTimestamp();
    Put(" " + RepeatCountText() + "\n");
    Flush();
    if (m_keepTail && !m_failed)
        (void)!::ftruncate(m_fd, static_cast<off_t>(m_written + static_cast<int64_t>(sizeof kTail - 1)));
    m_held.clear();
    m_line.clear();
    m_lineBegun = false;
    m_lineErrors = 0;
    m_lineStart = true;
    if (m_errorBlock) {
        m_errorBlock = false;
        m_prevColor = m_color;
        m_color = m_defaultColor;
    }
    return true;
}

void CLogWriter::SetColor(uint16_t color) {
    m_prevColor = m_color;
    m_color = color;
}

void CLogWriter::WriteString(const std::string& text) { Emit(text); }
void CLogWriter::WriteWString(const std::wstring& text) { Emit(WideToUtf8(text)); }
void CLogWriter::WriteInt(int32_t v) { Emit(std::to_string(v)); }
void CLogWriter::WriteUInt(uint32_t v) { Emit(std::to_string(v)); }
void CLogWriter::WriteFloat(float v) { Emit(FormatFloat(v)); }

void CLogWriter::EndLine() {
    if (m_holding) {
        m_holding = false;
        // One more of the run: counted, not kept (unless the file cannot
        // be cut back, when it stays as written).
        if (m_line == m_lastLine && FoldRepeat())
            return;
        Release();  // it stopped short of the repeated line (or stays)
    }
    // The empty lines between counted repeats go with them.
    if (!m_lineBegun && m_line.empty() && m_repeats > 0)
        return;
    if (g_console) {
        std::cout << std::endl;
    }
    Put("\n");
    m_lineStart = true;
    m_lineBegun = false;
    m_lineErrors = 0;
    if (m_errorBlock)
        EndErrorBlock();
    if (!m_line.empty()) {
        if (m_line == m_lastLine) {
            ++m_lastLineRun;
        } else {
            m_lastLine.swap(m_line);
            m_lastLineRun = 1;
        }
        m_line.clear();
    }
}

void CLogWriter::EndErrorBlock() {
    m_errorBlock = false;
    Put("</div>");
    Flush();
    m_prevColor = m_color;
    m_color = m_defaultColor;
}

CLogWriter_Quest::CLogWriter_Quest() {
    m_defaultColor = 3;
    m_color = 3;
}
CLogWriter_Quest::~CLogWriter_Quest() = default;

// --- statements -----------------------------------------------------------

TLogStatement& TLogStatement::BeginError() {
    if (m_w)
        m_w->BeginError();
    else
        std::cout << "[ERR!] ";
    return *this;
}

TLogStatement& TLogStatement::SetColor(uint16_t color) {
    if (m_w)
        m_w->SetColor(color);
    return *this;
}

TLogStatement& TLogStatement::WriteString(const std::string& s) {
    if (m_w)
        m_w->WriteString(s);
    else
        std::cout << s;
    return *this;
}

TLogStatement& TLogStatement::WriteWString(const std::wstring& s) {
    if (m_w)
        m_w->WriteWString(s);
    else
        std::cout << WideToUtf8(s);
    return *this;
}

TLogStatement& TLogStatement::WriteInt(int32_t v) {
    if (m_w) m_w->WriteInt(v); else std::cout << v;
    return *this;
}

TLogStatement& TLogStatement::WriteUInt(uint32_t v) {
    if (m_w) m_w->WriteUInt(v); else std::cout << v;
    return *this;
}

TLogStatement& TLogStatement::WriteFloat(float v) {
    if (m_w) m_w->WriteFloat(v); else std::cout << FormatFloat(v);
    return *this;
}

TLogStatement& TLogStatement::EndLine() {
    if (m_w) m_w->EndLine(); else std::cout << std::endl;
    return *this;
}

TLogStatement& TLogStatement::operator<<(long v) { return WriteString(std::to_string(v)); }
TLogStatement& TLogStatement::operator<<(unsigned long v) { return WriteString(std::to_string(v)); }
TLogStatement& TLogStatement::operator<<(long long v) { return WriteString(std::to_string(v)); }
TLogStatement& TLogStatement::operator<<(unsigned long long v) { return WriteString(std::to_string(v)); }

void CreateLogFiles(const std::string& folder, const std::string& appLogName,
                    const std::string& questLogName) {
    // A writer whose file cannot be made (a read-only per-user folder) is
    // not published: its statements keep going to standard output instead
    // of being dropped.
    auto open = [&](CLogWriter*& global, CLogWriter* writer, const std::string& name, bool quest) {
        std::unique_ptr<CLogWriter> owned(writer);
        if (global)
            return;
        const std::string path = JoinPath(folder, name);
        errno = 0;
        if (owned->Open(path, quest)) {
            global = owned.release();
            return;
        }
        const int err = errno ? errno : EIO;
        GetAppLog().BeginError() << "Cannot create the log file " << path << ": " << std::strerror(err);
    };
    open(g_appLog, new CLogWriter(), appLogName, false);
    open(g_questLog, new CLogWriter_Quest(), questLogName, true);
}

TLogStatement GetAppLog() {
    if (g_appLog) g_appLog->EndLine();
    else std::cout << std::endl;
    return TLogStatement(g_appLog);
}

TLogStatement GetQuestLog() {
    if (g_questLog) g_questLog->EndLine();
    else std::cout << std::endl;
    return TLogStatement(g_questLog);
}

void SetLogConsole(bool on) { g_console = on; }
bool IsLogConsole() { return g_console; }

void DestroyLogFiles() {
    delete g_appLog;
    g_appLog = nullptr;
    delete g_questLog;
    g_questLog = nullptr;
}

void KeepLogEnds() {
    for (CLogWriter* writer : {g_appLog, g_questLog})
        if (writer)
            writer->KeepTail();
}

void CloseLogFiles() {
    for (CLogWriter* writer : {g_appLog, g_questLog})
        if (writer)
            writer->EndLine();
    DestroyLogFiles();
}

namespace {

// Every end of the game closes the logs itself (the entry point's end, the
// lost display's handler). A library that ends the process with exit, the
// application still standing, runs only the destructors of statics: this
// one, made before anything of the game, goes after everything the game
// made, and reaches nothing but the two writers.
struct TCloseAtExit {
    ~TCloseAtExit() { CloseLogFiles(); }
} g_closeAtExit;

} // namespace

} // namespace Orv
