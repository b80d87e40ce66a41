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
        if (piece.empty())
            return *this;
        std::string p = piece;
        if (p.size() >= 3 && p[0] == '/' && p[1] == '/' && p[2] == ':')
            p.erase(0, 3);
        if (p.empty())
            return *this;
        if (!m_text.empty() && p[0] != '/' && p[0] != '\\' && m_text.back() != '/' &&
            m_text.back() != ':')
            m_text += '/';
        for (char c : p)
            m_text += (c == '\\') ? '/' : c;
        return *this;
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

// A new text: piece appended to path by the Append rule.
inline std::string JoinPath(const std::string& path, const std::string& piece) {
    return (TPathTemplate(path) / piece).GetString();
}

} // namespace Orv
