#pragma once
// Stream-style HTML log writers: AppLog.html and QuestLog.html.
//
//   Orv::GetAppLog() << "Set base directory: " << folder;
//   Orv::GetAppLog().BeginError() << "Base directory: " << f << " does not exist. HALTING.";
//   Orv::GetQuestLog().SetColor(10) << "quest done";
//
// Fetching a writer ends the line the previous statement left open, so every
// statement is one line. Before CreateLogFiles runs, and for a log whose
// file cannot be created, statements go to stdout, errors with the prefix
// "[ERR!] ".
//
// A line said again and again (a damaged file reporting each of its
// entries the same way) is written kShownRepeats times in a row; the
// repeats after those are counted in one line ("Previous line repeated N
// more times") in their place, which each further repeat brings up to date.
// Every item still reaches the file as it is written: a repeat is taken out
// again only once its line has ended, so the file is complete up to the
// last item at any moment, even when the process is killed. Empty lines do
// not break a run.
#include <cstdint>
#include <string>
#include <vector>

namespace Orv {

class CLogWriter {
public:
    CLogWriter();
    virtual ~CLogWriter();

    // Opens (truncating) the file and writes the head; quest=true writes the quest-log head.
    bool Open(const std::string& path, bool quest);

    void BeginError();
    void SetColor(uint16_t color);
    void WriteString(const std::string& text);
    void WriteWString(const std::wstring& text);
    void WriteInt(int32_t v);
    void WriteUInt(uint32_t v);
    void WriteFloat(float v);
    void EndLine();

    int ErrorCount() const { return m_errorCount; }

    // From here on the file ends with the tail at every moment: what is
    // written later goes in before it (KeepLogEnds).
    void KeepTail();

    // Identical lines in a row written before the rest of them are counted.
    static const int kShownRepeats = 3;

protected:
    void WriteTimestamp();
    void BeginItem();
    void EndErrorBlock();
    void Mirror(const std::string& bytes);
    void Emit(const std::string& bytes);
    void WriteErrorMarkup();

    // Repeated lines: see the top of the file. A line that starts while the
    // last line has been shown kShownRepeats times is watched item by item
    // as long as it matches that line; Hold takes the next piece of the line
    // (its text, or the error mark) and says whether its console copy waits
    // (the console cannot take a repeat back, so it shows the count instead).
    bool Hold(bool error, const std::string& bytes);
    // The line watched so far differs after all: the console shows the
    // count of repeats, then what waited.
    void Release();
    // The line that just ended is one more repeat: it leaves the file and
    // the count line takes its place (or is written again, with the new
    // count, where it stands); false when the file cannot be cut back.
    bool FoldRepeat();
    std::string RepeatCountText() const;
    void MirrorRepeatCount();
    void MarkLineBegun();

    // A piece of a line whose console copy waits: an item with the colours
    // it was given, or the start of an error entry.
    struct THeldItem {
        bool error;
        std::string bytes;
        uint16_t color;
        uint16_t prevColor;
    };

    bool m_errorBlock = false;
    int32_t m_errorCount = 0;
    uint16_t m_defaultColor = 7;
    uint16_t m_color = 7;
    uint16_t m_prevColor = 7;
    // The file, written and cut back through this one descriptor; what is
    // written goes out at each flush, as a stream's buffer would.
    void Put(const std::string& bytes);
    void Flush();
    int64_t Tell() const { return m_written + static_cast<int64_t>(m_pending.size()); }
    int m_fd = -1;
    std::string m_pending;
    int64_t m_written = 0;  // where the descriptor stands
    bool m_failed = false;  // a write failed: nothing more is written
    bool m_keepTail = false;  // the tail stands behind what is written
    bool m_lineStart = true;

    std::string m_line;         // the current line's pieces so far
    bool m_lineBegun = false;   // something of it is in the file
    int64_t m_lineFrom = -1;    // where it begins in the file
    int m_lineErrors = 0;       // error entries it began
    std::string m_lastLine;     // the pieces of the last non-empty line
    int m_lastLineRun = 0;      // how often in a row it was written
    uint64_t m_repeats = 0;     // repeats of it counted since
    int64_t m_countFrom = -1;   // where their count line begins in the file
    bool m_holding = false;     // the current line matches the last so far
    std::vector<THeldItem> m_held;
};

class CLogWriter_Quest : public CLogWriter {
public:
    CLogWriter_Quest();
    ~CLogWriter_Quest() override;
};

// A statement on one writer (or on standard output when the writer is null).
class TLogStatement {
public:
    explicit TLogStatement(CLogWriter* w) : m_w(w) {}
    TLogStatement& BeginError();
    TLogStatement& SetColor(uint16_t color);
    TLogStatement& WriteString(const std::string& s);
    TLogStatement& WriteWString(const std::wstring& s);
    TLogStatement& WriteInt(int32_t v);
    TLogStatement& WriteUInt(uint32_t v);
    TLogStatement& WriteFloat(float v);
    TLogStatement& EndLine();

    TLogStatement& operator<<(const std::string& s) { return WriteString(s); }
    TLogStatement& operator<<(const char* s) { return WriteString(s ? s : ""); }
    TLogStatement& operator<<(char c) { return WriteString(std::string(1, c)); }
    TLogStatement& operator<<(const std::wstring& s) { return WriteWString(s); }
    TLogStatement& operator<<(int v) { return WriteInt(v); }
    TLogStatement& operator<<(unsigned v) { return WriteUInt(v); }
    TLogStatement& operator<<(long v);
    TLogStatement& operator<<(unsigned long v);
    TLogStatement& operator<<(long long v);
    TLogStatement& operator<<(unsigned long long v);
    TLogStatement& operator<<(float v) { return WriteFloat(v); }
    TLogStatement& operator<<(double v) { return WriteFloat(static_cast<float>(v)); }
    TLogStatement& operator<<(bool v) { return WriteInt(v ? 1 : 0); }

    CLogWriter* Writer() const { return m_w; }

private:
    CLogWriter* m_w;
};

// Creates both writers in folder (the per-user folder). Called once. A log
// whose file cannot be created says so on stdout and stays there.
void CreateLogFiles(const std::string& folder, const std::string& appLogName,
                    const std::string& questLogName);
TLogStatement GetAppLog();
TLogStatement GetQuestLog();

// The console mirror (the "--console" switch): items also go to stdout in colour.
void SetLogConsole(bool on);
bool IsLogConsole();

// Destroys both writers (writes the tail), the line each has open left as
// it stands: for tests that start again with fresh logs.
void DestroyLogFiles();
// The close's own work begins: from here on each log's file ends with its
// tail at every moment, the lines written later going in before it, so
// that a close ended by a signal (a script's code in it that does not
// return within the grace) still leaves both logs closed. The close's own
// end (CloseLogFiles) then ends their last lines as ever.
void KeepLogEnds();
// Every end of the process: ends the line each log has open (a run of
// repeated lines is counted), then destroys both writers. The end of the
// process calls it by itself, an end through std::exit included.
void CloseLogFiles();

// Escapes <, > and & for the HTML log.
std::string HtmlEscape(const std::string& text);

} // namespace Orv
