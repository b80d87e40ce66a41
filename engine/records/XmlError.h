#pragma once
// The exception for bad XML data: thrown (by value) by the record readers and
// writers and by the XML reader's RaiseError; loaders catch it at their own
// boundary and log the file name, " load error:\n" and Message().
// Header-only, so layers below the data library can throw it too.
#include <exception>
#include <string>

namespace Orv {

class XXmlError : public std::exception {
public:
    XXmlError() = default;
    explicit XXmlError(const std::string& message) : m_message(message) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }

    std::string m_message;
};

} // namespace Orv
