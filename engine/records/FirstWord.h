#pragma once
// The first word of a value as a stream read (`in >> token`) takes it: the
// white space of the classic locale before it is passed over, and the word
// ends at the next. Values of records are read this way without a stream.
#include <string_view>

namespace Orv {

inline bool IsClassicSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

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
