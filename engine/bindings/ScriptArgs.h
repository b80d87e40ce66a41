#pragma once
// Argument checks shared by the rows of both modules. A right-typed value
// the engine cannot take raises ValueError naming the function, the
// argument and the range; a value of the wrong kind raises TypeError.
#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/python.hpp>

#include "Scenery/widget/Widget.h"
#include "platform/IApplication.h"

namespace Orv {
namespace Scripting {

// The layer, or ValueError when it is outside 0 to 9.
inline int CheckLayer(int layer, const char* function, const char* argument = "layer") {
    if (layer < 0 || layer >= LAYER_COUNT)
        throw std::invalid_argument(std::string(function) + ": argument " + argument +
                                    " must be a scene layer 0 to 9, not " + std::to_string(layer));
    return layer;
}

// A colour byte, or ValueError when it is outside 0 to 255.
inline uint8_t CheckByte(long long value, const char* function, const char* argument) {
    if (value < 0 || value > 255)
        throw std::invalid_argument(std::string(function) + ": argument " + argument +
                                    " must be a colour byte 0 to 255, not " + std::to_string(value));
    return static_cast<uint8_t>(value);
}

// TypeError naming the function and the argument.
[[noreturn]] inline void RaiseArgumentType(const char* function, const char* argument, const char* expected) {
    const std::string text = std::string(function) + ": argument " + argument + " must be " + expected;
    PyErr_SetString(PyExc_TypeError, text.c_str());
    boost::python::throw_error_already_set();
    throw std::logic_error(text);  // not reached: the line above throws
}

// None or an engine object of the class (null for None); TypeError for
// anything else. expected names the accepted values ("a CWidget or None").
template <class T>
T* OptionalObject(const boost::python::object& value, const char* function, const char* argument,
                  const char* expected) {
    if (value.is_none())
        return nullptr;
    boost::python::extract<T*> object(value);
    if (!object.check())
        RaiseArgumentType(function, argument, expected);
    return object();
}

// None or a CWidget (null for None); TypeError for anything else.
inline CWidget* OptionalWidget(const boost::python::object& value, const char* function,
                               const char* argument) {
    return OptionalObject<CWidget>(value, function, argument, "a CWidget or None");
}

// A value of type T (a text, a bool); TypeError for anything else.
template <class T>
T RequiredValue(const boost::python::object& value, const char* function, const char* argument,
                const char* expected) {
    boost::python::extract<T> v(value);
    if (!v.check())
        RaiseArgumentType(function, argument, expected);
    return v();
}

} // namespace Scripting
} // namespace Orv
