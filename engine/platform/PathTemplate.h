#pragma once
// A resource path: one UTF-8 text with "/" separators.
#include <string>

namespace Orv {

class TPathTemplate {
public:
    TPathTemplate() = default;
    TPathTemplate(const std::string& text) { Append(text); }
    TPathTemplate(const char* text) { Append(text ? std::string(text) : std::string()); }
    virtual ~TPathTemplate() = default;

    virtual const std::string& GetString() const { return m_text; }

    // Appends a piece: a leading "//:" style prefix ("//" followed by ':') is
    // dropped; one "/" goes between unless the text is empty, ends with "/"
    // or ":", or the piece begins with a separator; "\" becomes "/".
    TPathTemplate& Append(const std::string& piece) {
        AppendTo(m_text, piece);
        return *this;
    }

    // The Append rule on a plain text: text itself is left as it is, only
    // the piece is normalised.
    static void AppendTo(std::string& text, const std::string& piece) {
        if (piece.empty())
            return;
        size_t start = 0;
        if (piece.size() >= 3 && piece[0] == '/' && piece[1] == '/' && piece[2] == ':')
            start = 3;
        if (start == piece.size())
            return;
        if (!text.empty() && piece[start] != '/' && piece[start] != '\\' && text.back() != '/' &&
            text.back() != ':')
            text += '/';
        for (size_t i = start; i < piece.size(); ++i)
            text += (piece[i] == '\\') ? '/' : piece[i];
    }

    TPathTemplate operator/(const std::string& piece) const {
        TPathTemplate r(*this);
        r.Append(piece);
        return r;
    }
    TPathTemplate operator/(const char* piece) const { return *this / std::string(piece ? piece : ""); }
    TPathTemplate operator/(const TPathTemplate& piece) const { return *this / piece.GetString(); }
    TPathTemplate operator+(const std::string& suffix) const {
        TPathTemplate r(*this);
        r.m_text += suffix;
        return r;
    }
    bool operator==(const TPathTemplate& o) const { return m_text == o.m_text; }
    bool operator<(const TPathTemplate& o) const { return m_text < o.m_text; }

private:
    std::string m_text;
};

// A new text: the piece, normalised by the Append rule, appended by that rule
// to a copy of path (path itself is not normalised: a folder name on disk may
// hold a backslash).
inline std::string JoinPath(const std::string& path, const std::string& piece) {
    std::string text = path;
    TPathTemplate::AppendTo(text, TPathTemplate(piece).GetString());
    return text;
}

} // namespace Orv
