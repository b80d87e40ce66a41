#pragma once
// Small text helpers shared by every layer. Case conversion is ASCII-only,
// whatever the process locale: names and paths are compared this way.
#include <string>
#include <string_view>

namespace Orv {

inline std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

inline bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// White space as the "C" locale classifies it, which a stream read stops at.
inline bool IsClassicSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// The first word of a value as a stream read (`in >> token`) takes it: the
// white space before it is passed over, and the word ends at the next.
inline std::string_view FirstWord(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsClassicSpace(text[begin]))
        ++begin;
    size_t end = begin;
    while (end < text.size() && !IsClassicSpace(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

} // namespace Orv
