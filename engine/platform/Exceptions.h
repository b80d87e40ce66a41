#pragma once
#include <exception>
#include <string>

namespace Orv {

// Thrown by the default body of an interface operation a class does not provide.
class XAbstractMethodCall : public std::exception {
public:
    const char* what() const noexcept override { return "abstract method call"; }
};

} // namespace Orv
