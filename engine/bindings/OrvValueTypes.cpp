// The value types of the module "orv": angles, 2D vectors of floats and of
// integers, and colours.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include <boost/python.hpp>

#include "Scenery/core/Geometry.h"
#include "bindings/Registration.h"
#include "bindings/ScriptArgs.h"
#include "records/Color.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Makes small value types usable from Python scripts: an angle, two kinds of 2D vector and a
// four-byte colour. Free functions carry out the vector arithmetic and pass colour bytes through a
// check, and the registration functions bind them as Python methods, operators and properties. A
// function that takes a non-const reference changes the script's own object, while the others
// return a new value. Some helpers build on others, as clamping does on measuring and normalizing.
typedef irr::core::vector2d<float> TVec2;
typedef irr::core::vector2d<int> TVec2I;

// Only the contents change places: each Python name still refers to the same object, so other
// holders of either vector see the new values.
void Vec2Swap(TVec2& a, TVec2& b) { std::swap(a, b); }

// The Irrlicht operators, each a row of its own; the comparisons count two
// floats within 0.000001 as equal.
TVec2 Vec2Neg(const TVec2& v) { return -v; }
// Returns nothing itself; the return_self policy in RegisterVec2f hands back the same Python
// object, which += needs because Python assigns the result to the left-hand name.
void Vec2AddInPlace(TVec2& v, const TVec2& other) { v += other; }
void Vec2MulInPlace(TVec2& v, float factor) { v *= factor; }
TVec2 Vec2Mul(const TVec2& v, float factor) { return v * factor; }
TVec2 Vec2Div(const TVec2& v, float divisor) { return v / divisor; }
TVec2 Vec2Add(const TVec2& v, const TVec2& other) { return v + other; }
TVec2 Vec2Sub(const TVec2& v, const TVec2& other) { return v - other; }
// For example (2, 0) > (1, 9) holds on x alone, while (1, 5) > (1, 3) is settled by y because the
// x values tie.
bool Vec2Gt(const TVec2& v, const TVec2& other) { return v > other; }
bool Vec2Ge(const TVec2& v, const TVec2& other) { return v >= other; }
bool Vec2Lt(const TVec2& v, const TVec2& other) { return v < other; }
bool Vec2Le(const TVec2& v, const TVec2& other) { return v <= other; }
// The tolerance makes equality non-transitive: 0 equals 0.0000008 and that equals 0.0000016, yet 0
// and 0.0000016 differ.
bool Vec2Eq(const TVec2& v, const TVec2& other) { return v == other; }
bool Vec2Ne(const TVec2& v, const TVec2& other) { return v != other; }
float Vec2Dot(const TVec2& a, const TVec2& b) { return a.X * b.X + a.Y * b.Y; }
float Vec2Length(const TVec2& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }
// atan2 takes y first and gives radians between -pi and pi, so (0, 2) yields about 1.5708.
TAngle Vec2Angle(const TVec2& v) { return TAngle(std::atan2(v.Y, v.X)); }

// Scales to length 1 in place: (3, 4) has l2 = 25 and inv = 0.2, which gives (0.6, 0.8).
void Vec2Normalize(TVec2& v) {
    const float l2 = v.X * v.X + v.Y * v.Y;
    // The test is on the squared length, so a vector up to about 0.001 long stays unchanged; this
    // also keeps zero out of the division below.
    if (std::fabs(l2) <= 0.000001f)
        return;
    const float inv = 1.f / std::sqrt(l2);
    v.X *= inv;
    v.Y *= inv;
}

// A vector no longer than max is left alone. With max 2, (3, 4) of length 5 becomes (0.6, 0.8) and
// then (1.2, 1.6).
void Vec2Clamp(TVec2& v, float max) {
    if (max < Vec2Length(v)) {
        Vec2Normalize(v);
        v.X *= max;
        v.Y *= max;
    }
}

// A positive angle turns the x axis towards the y axis: (1, 0) rotated by 90 degrees becomes (0,
// 1), up to rounding.
void Vec2Rotate(TVec2& v, const TAngle& a) {
    const float c = std::cos(a.GetRadians());
    const float s = std::sin(a.GetRadians());
    // Both results are worked out before either is stored, since y still needs the old v.X.
    const float x = v.X * c - v.Y * s;
    const float y = v.X * s + v.Y * c;
    v.X = x;
    v.Y = y;
}

// A quarter turn without trigonometry that keeps the length: (3, 4) becomes (-4, 3). The old X is
// saved because the first assignment overwrites it.
void Vec2Perp(TVec2& v) {
    const float x = v.X;
    v.X = -v.Y;
    v.Y = x;
}

// TColor's bytes, checked on the way in.
TColor_t* MakeColor(long long r, long long g, long long b, long long a) {
    // Boost.Python takes over the new object: make_constructor in RegisterColor wraps the returned
    // pointer in a holder that deletes it with the Python object.
    return new TColor_t(CheckByte(r, "TColor", "red"), CheckByte(g, "TColor", "green"), CheckByte(b, "TColor", "blue"),
                        CheckByte(a, "TColor", "alpha"));
}
int ColorRed(const TColor_t& c) { return c.Red; }
int ColorGreen(const TColor_t& c) { return c.Green; }
int ColorBlue(const TColor_t& c) { return c.Blue; }
int ColorAlpha(const TColor_t& c) { return c.Alpha; }
// The setters take a long long so that CheckByte sees the whole number; a byte parameter could
// turn 300 into 44 before the check.
void ColorSetRed(TColor_t& c, long long v) { c.Red = CheckByte(v, "TColor.Red", "value"); }
void ColorSetGreen(TColor_t& c, long long v) { c.Green = CheckByte(v, "TColor.Green", "value"); }
void ColorSetBlue(TColor_t& c, long long v) { c.Blue = CheckByte(v, "TColor.Blue", "value"); }
void ColorSetAlpha(TColor_t& c, long long v) { c.Alpha = CheckByte(v, "TColor.Alpha", "value"); }

// %g drops trailing zeros, so (0.5, 2) reads "0.5;2" and 1234567 prints as 1.23457e+06. Two such
// floats and the separator fit well within 64 characters.
std::string Vec2Repr(const TVec2& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g;%g", static_cast<double>(v.X), static_cast<double>(v.Y));
    return text;
}

} // namespace

// This also sets up the conversions for TAngle, without which Vec2f.Angle could not return its
// result and Vec2f.Rotate could not accept its argument.
void RegisterAngle() {
    bp::class_<TAngle>("Angle", "An angle (radians).", bp::init<>(bp::arg("self"), "The angle 0."))
        .def("GetDegrees", &TAngle::GetDegrees, bp::arg("self"), "The angle in degrees.")
        .def("GetRadians", &TAngle::GetRadians, bp::arg("self"), "The angle in radians.");
}

// The in-place methods bound without return_self, such as Rotate, Clamp and Perp, return None in
// Python, so their calls cannot be chained.
void RegisterVec2f() {
    bp::class_<TVec2>("Vec2f", "A 2D vector of floats.", bp::init<>(bp::arg("self"), "The vector (0, 0)."))
        .def(bp::init<float, float>((bp::arg("self"), bp::arg("x"), bp::arg("y")), "The vector (x, y)."))
        .def_readwrite("x", &TVec2::X, "The x component.")
        .def_readwrite("y", &TVec2::Y, "The y component.")
        .def("Swap", &Vec2Swap, (bp::arg("self"), bp::arg("other")), "Exchanges the contents of the two vectors.")
        .def("__neg__", &Vec2Neg, bp::arg("self"), "The negated vector (-v).")
        .def("__iadd__", &Vec2AddInPlace, (bp::arg("self"), bp::arg("other")), bp::return_self<>(),
             "Adds the other vector in place (v += other).")
        .def("__imul__", &Vec2MulInPlace, (bp::arg("self"), bp::arg("factor")), bp::return_self<>(),
             "Multiplies both components by the factor in place (v *= factor).")
        .def("__mul__", &Vec2Mul, (bp::arg("self"), bp::arg("factor")), "The vector times a float (v * factor).")
        .def("__truediv__", &Vec2Div, (bp::arg("self"), bp::arg("divisor")),
             "The vector divided by a float (v / divisor).")
        .def("__add__", &Vec2Add, (bp::arg("self"), bp::arg("other")), "The sum of two vectors (v + other).")
        .def("__sub__", &Vec2Sub, (bp::arg("self"), bp::arg("other")), "The difference of two vectors (v - other).")
        .def("__gt__", &Vec2Gt, (bp::arg("self"), bp::arg("other")),
             "x decides; y only when the x values count as equal (within 0.000001).")
        .def("__ge__", &Vec2Ge, (bp::arg("self"), bp::arg("other")),
             "Greater or equal: x decides; y only when the x values count as equal.")
        .def("__lt__", &Vec2Lt, (bp::arg("self"), bp::arg("other")),
             "x decides; y only when the x values count as equal (within 0.000001).")
        .def("__le__", &Vec2Le, (bp::arg("self"), bp::arg("other")),
             "Less or equal: x decides; y only when the x values count as equal.")
        .def("__eq__", &Vec2Eq, (bp::arg("self"), bp::arg("other")),
             "Both components equal within 0.000001.")
        .def("__ne__", &Vec2Ne, (bp::arg("self"), bp::arg("other")),
             "Not equal: a component differs by more than 0.000001.")
        .def("Dot", &Vec2Dot, (bp::arg("self"), bp::arg("other")), "The dot product.")
        .def("Length", &Vec2Length, bp::arg("self"), "The length.")
        .def("Angle", &Vec2Angle, bp::arg("self"), "atan2(y, x) as an Angle.")
        .def("GetAngle", &Vec2Angle, bp::arg("self"), "atan2(y, x) as an Angle.")
        .def("Clamp", &Vec2Clamp, (bp::arg("self"), bp::arg("max")), "Shortens the vector to at most that length.")
        .def("Rotate", &Vec2Rotate, (bp::arg("self"), bp::arg("angle")), "Rotates the vector in place.")
        .def("Perp", &Vec2Perp, bp::arg("self"), "Turns (x, y) into (-y, x) in place.")
        .def("__repr__", &Vec2Repr, bp::arg("self"), "x;y with six significant digits.");
}

// Only the default constructor is bound, so a script starts from (0, 0) and assigns x and y.
void RegisterVec2I32() {
    bp::class_<TVec2I>("Vec2I32", "A 2D vector of integers.", bp::init<>(bp::arg("self"), "The vector (0, 0)."))
        .def_readwrite("x", &TVec2I::X, "The x component.")
        .def_readwrite("y", &TVec2I::Y, "The y component.");
}

// The components are properties with setter functions rather than def_readwrite members, so that
// each assignment goes through CheckByte as the constructor's arguments do.
void RegisterColor() {
    bp::class_<TColor_t>("TColor", "A colour with alpha, four bytes.",
                         bp::init<>(bp::arg("self"), "The colour (0, 0, 0, 0)."))
        .def("__init__", bp::make_constructor(&MakeColor, bp::default_call_policies(),
                                              (bp::arg("red"), bp::arg("green"), bp::arg("blue"), bp::arg("alpha"))),
             "A colour of four bytes 0 to 255.")
        .add_property("Red", &ColorRed, &ColorSetRed, "The red byte (0 to 255).")
        .add_property("Green", &ColorGreen, &ColorSetGreen, "The green byte (0 to 255).")
        .add_property("Blue", &ColorBlue, &ColorSetBlue, "The blue byte (0 to 255).")
        .add_property("Alpha", &ColorAlpha, &ColorSetAlpha, "The alpha byte (0 to 255).");
}

} // namespace Scripting
} // namespace Orv
