#include "Scenery/particles/EffectRecords.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "platform/Text.h"
#include "records/Generated.h"

namespace Pfx {

namespace {

// Non-empty pieces of text between separators.
std::vector<std::string> Pieces(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

template <class T> std::string JoinList(const std::vector<T>& values, const char* sep);

std::string ToText(float v) { return Generated::FloatToString(v); }
std::string ToText(int32_t v) { return std::to_string(v); }

template <class T> std::string JoinList(const std::vector<T>& values, const char* sep) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += sep;
        out += ToText(values[i]);
    }
    return out;
}

std::string Vec2Text(const TVector2& v) { return ToText(v.x) + ";" + ToText(v.y); }

struct TEnumText {
    int32_t value;
    const char* text;
};

const TEnumText kRendererTypes[] = {{0, "glQuad"},  {1, "glLine"},        {2, "glLineTrail"}, {3, "glPoint"},
                                    {4, "irrQuad"}, {5, "irrLine"},       {6, "irrPoint"},    {7, "sfmlDrawable"},
                                    {8, "sfmlQuad"}, {9, "sfmlLine"},     {10, "sfmlPoint"}};
const TEnumText kBlendingModes[] = {{0, "none"}, {1, "add"}, {2, "alpha"}};
const TEnumText kEmitterTypes[] = {{0, "normal"}, {1, "random"}, {2, "spheric"}, {3, "static"}, {4, "straight"}};
const TEnumText kZoneTypes[] = {{0, "aabox"}, {1, "line"}, {2, "plane"}, {3, "point"}, {4, "ring"}, {5, "sphere"}};
const TEnumText kModifierTypes[] = {{0, "collision"}, {1, "destroyer"}, {2, "linearForce"}, {3, "group"},
                                    {4, "obstacle"},  {5, "pointMass"}, {6, "rotator"},     {7, "vortex"}};
const TEnumText kFactorTypes[] = {{0, "none"}, {1, "linear"}, {2, "square"}};
const TEnumText kParams[] = {{0, "error-bad-param"}, {1, "red"},     {2, "green"},         {3, "blue"},
                             {4, "alpha"},           {5, "size"},    {6, "mass"},          {7, "angle"},
                             {8, "textureIndex"},    {9, "rotationSpeed"}, {10, "custom0"}, {11, "custom1"},
                             {12, "custom2"},        {13, "age"},   {14, "param"},         {15, "vel"}};
const TEnumText kDataSources[] = {{0, "points"}, {1, "sine"}, {2, "polynomial"}};
const TEnumText kInterpolationTypes[] = {{0, "life"}};

template <size_t N> struct TEnumTable {
    const TEnumText (&rows)[N];
    const char* errorName;
    // Texts read as this value when they are not in the table (the default
    // for every enumeration but the interpolation type, which has one value).
};

template <size_t N> TEnumTable<N> Table(const TEnumText (&rows)[N], const char* errorName) {
    return TEnumTable<N>{rows, errorName};
}

// Fills fields from an element.
struct TReader {
    const pugi::xml_node& e;

    bool Get(const char* name, std::string& out) const { return Generated::TryGetValue(e, name, out); }

    void String(const char* n, std::string& v, const char* d) {
        if (!Get(n, v))
            v = d;
    }
    void Bool(const char* n, bool& v, bool d) {
        std::string t;
        v = Get(n, t) ? ReadBoolText(t) : d;
    }
    void Int(const char* n, int32_t& v, int32_t d) {
        std::string t;
        v = Get(n, t) ? ReadIntText(t) : d;
    }
    void Float(const char* n, float& v, float d) {
        std::string t;
        v = Get(n, t) ? ReadFloatText(t) : d;
    }
    void Vec2(const char* n, TVector2& v) {
        std::string t;
        v = Get(n, t) ? ReadVec2Text(t) : TVector2();
    }
    void Vec3(const char* n, TVector3& v) {
        std::string t;
        v = Get(n, t) ? ReadVec3Text(t) : TVector3();
    }
    void IntPair(const char* n, TIntPair& v) {
        std::string t;
        v = TIntPair();
        if (!Get(n, t))
            return;
        const std::vector<std::string> p = Pieces(t, ';');
        if (!p.empty())
            v.a = ReadIntText(p[0]);
        if (p.size() > 1)
            v.b = ReadIntText(p[1]);
    }
    void FloatList(const char* n, std::vector<float>& v) {
        std::string t;
        v = Get(n, t) ? ReadFloatListText(t) : std::vector<float>();
    }
    void IntList(const char* n, std::vector<int32_t>& v) {
        std::string t;
        v.clear();
        if (Get(n, t))
            for (const std::string& p : Pieces(t, ' '))
                v.push_back(ReadIntText(p));
    }
    void PointList(const char* n, std::vector<TVector2>& v) {
        std::string t;
        v.clear();
        if (Get(n, t))
            for (const std::string& p : Pieces(t, ' '))
                v.push_back(ReadVec2Text(p));
    }
    template <class E, size_t N> void Enum(const char* n, E& v, E d, const TEnumTable<N>& table) {
        std::string t;
        v = d;
        if (!Get(n, t) || t.empty())
            return;
        for (const TEnumText& row : table.rows)
            if (t == row.text) {
                v = E(row.value);
                return;
            }
    }
};

// Appends the fields that differ from their defaults.
struct TWriter {
    pugi::xml_node e;

    void Put(const char* n, const std::string& text) { e.append_attribute(n).set_value(text.c_str()); }

    void String(const char* n, const std::string& v, const char* d) {
        if (v != d)
            Put(n, v);
    }
    void Bool(const char* n, bool v, bool d) {
        if (v != d)
            Put(n, v ? "True" : "False");
    }
    void Int(const char* n, int32_t v, int32_t d) {
        if (v != d)
            Put(n, ToText(v));
    }
    void Float(const char* n, float v, float d) {
        if (v != d)
            Put(n, ToText(v));
    }
    void Vec2(const char* n, const TVector2& v) {
        if (v != TVector2())
            Put(n, Vec2Text(v));
    }
    void Vec3(const char* n, const TVector3& v) {
        if (v != TVector3())
            Put(n, ToText(v.x) + ";" + ToText(v.y) + ";" + ToText(v.z));
    }
    void IntPair(const char* n, const TIntPair& v) {
        if (v != TIntPair())
            Put(n, ToText(v.a) + ";" + ToText(v.b));
    }
    void FloatList(const char* n, const std::vector<float>& v) {
        if (!v.empty())
            Put(n, JoinList(v, " "));
    }
    void IntList(const char* n, const std::vector<int32_t>& v) {
        if (!v.empty())
            Put(n, JoinList(v, " "));
    }
    void PointList(const char* n, const std::vector<TVector2>& v) {
        if (v.empty())
            return;
        std::string out;
        for (size_t i = 0; i < v.size(); ++i)
            out += (i ? " " : "") + Vec2Text(v[i]);
        Put(n, out);
    }
    template <class E, size_t N> void Enum(const char* n, E v, E d, const TEnumTable<N>& table) {
        for (const TEnumText& row : table.rows)
            if (row.value == int32_t(v)) {
                if (v != d)
                    Put(n, row.text);
                return;
            }
        throw XXmlError(std::string("Bad value for '") + table.errorName + "'");
    }
};

} // namespace

// ---------------------------------------------------------------- conversions

int32_t ReadIntText(const std::string& text) { return Generated::StringToInt(text); }

float ReadFloatText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && Orv::IsClassicSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large saturates; too small is 0.
        const std::string number(first, r.ptr);
        const size_t exp = number.find_first_of("eE");
        const bool tiny = exp != std::string::npos && exp + 1 < number.size() && number[exp + 1] == '-';
        if (tiny)
            return 0.f;
        return number[0] == '-' ? -FLT_MAX : FLT_MAX;
    }
    if (r.ec != std::errc() || !std::isfinite(value))
        return 0.f;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return float(value);
}

TVector2 ReadVec2Text(const std::string& text) {
    TVector2 v;
    const std::vector<std::string> p = Pieces(text, ';');
    if (!p.empty())
        v.x = ReadFloatText(p[0]);
    if (p.size() > 1)
        v.y = ReadFloatText(p[1]);
    return v;
}

TVector3 ReadVec3Text(const std::string& text) {
    TVector3 v;
    const std::vector<std::string> p = Pieces(text, ';');
    if (!p.empty())
        v.x = ReadFloatText(p[0]);
    if (p.size() > 1)
        v.y = ReadFloatText(p[1]);
    if (p.size() > 2)
        v.z = ReadFloatText(p[2]);
    return v;
}

std::vector<float> ReadFloatListText(const std::string& text) {
    std::vector<float> out;
    for (const std::string& p : Pieces(text, ' '))
        out.push_back(ReadFloatText(p));
    return out;
}

bool ReadBoolText(const std::string& text) { return Generated::ParseBool(text); }

} // namespace Pfx

namespace Generated {

using Pfx::TReader;
using Pfx::TWriter;

#define PFX_RECORD_IO(Record)                                                                                      \
    void Record::Read(const pugi::xml_node& element) {                                                             \
        TReader reader{element};                                                                                   \
        Fields(reader);                                                                                            \
    }                                                                                                              \
    void Record::Write(pugi::xml_node element) const {                                                             \
        TWriter writer{element};                                                                                   \
        const_cast<Record*>(this)->Fields(writer);                                                                 \
    }

template <class V> void MRenderer::Fields(V& v) {
    v.String("name", name, "");
    v.String("texture", texture, "");
    v.Bool("active", active, true);
    v.Enum("type", type, RENDERER_IRR_QUAD, Pfx::Table(Pfx::kRendererTypes, "_RendererType"));
    v.Enum("blending", blending, BLENDING_MODE_NONE, Pfx::Table(Pfx::kBlendingModes, "_BlendingMode"));
    v.Bool("alphaTest", alphaTest, true);
    v.Float("alphaTestThreshold", alphaTestThreshold, 0.05f);
    v.Bool("depthTest", depthTest, false);
    v.Bool("depthWrite", depthWrite, false);
    v.Vec2("scale", scale);
    v.Vec2("irrq_atlasDimensions", irrq_atlasDimensions);
}
PFX_RECORD_IO(MRenderer)

template <class V> void MModel::Fields(V& v) {
    v.String("name", name, "");
    v.Int("enableFlag", enableFlag, 0);
    v.Int("mutableFlag", mutableFlag, 0);
    v.Int("randomFlag", randomFlag, 0);
    v.Int("interpolatedFlag", interpolatedFlag, 0);
    v.Bool("immortal", immortal, false);
    v.Vec2("lifeTimeMinMax", lifeTimeMinMax);
    v.FloatList("param_Red", param_Red);
    v.FloatList("param_Green", param_Green);
    v.FloatList("param_Blue", param_Blue);
    v.FloatList("param_Alpha", param_Alpha);
    v.FloatList("param_Size", param_Size);
    v.FloatList("param_Mass", param_Mass);
    v.FloatList("param_Angle", param_Angle);
    v.IntList("param_TextureIndex", param_TextureIndex);
}
PFX_RECORD_IO(MModel)

template <class V> void MEmitter::Fields(V& v) {
    v.String("name", name, "");
    v.Enum("emitterType", emitterType, EMITTER_NORMAL, Pfx::Table(Pfx::kEmitterTypes, "_EmitterType"));
    v.Bool("active", active, true);
    v.Vec3("direction", direction);
    v.Vec2("force", force);
    v.Float("flow", flow, 1.f);
    v.Int("tank", tank, 1);
    v.Bool("normInverted", normInverted, false);
    v.Vec2("sphericAngles", sphericAngles);
}
PFX_RECORD_IO(MEmitter)

template <class V> void MZone::Fields(V& v) {
    v.String("name", name, "");
    v.Vec3("position", position);
    v.Enum("zonetype", zonetype, ZONE_POINT, Pfx::Table(Pfx::kZoneTypes, "_ZoneType"));
    v.Vec3("aabox_Dimension", aabox_Dimension);
    v.Vec3("line_Bound1", line_Bound1);
    v.Vec3("line_Bound2", line_Bound2);
    v.Vec3("normal", normal);
    v.Vec2("ring_RadiusMinMax", ring_RadiusMinMax);
    v.Float("sphere_Radius", sphere_Radius, 0.f);
}
PFX_RECORD_IO(MZone)

template <class V> void MModifier::Fields(V& v) {
    v.String("name", name, "");
    v.Bool("active", active, true);
    v.Bool("localToSystem", localToSystem, true);
    v.Int("trigger", trigger, 1);
    v.Enum("type", type, MODIFIER_DESTROYER, Pfx::Table(Pfx::kModifierTypes, "_Type"));
    v.Float("collision_Scale", collision_Scale, 1.f);
    v.Float("collision_Elasticity", collision_Elasticity, 1.f);
    v.Vec3("linearForce_Force", linearForce_Force);
    v.Enum("linearForce_FactorType", linearForce_FactorType, FACTOR_NONE,
           Pfx::Table(Pfx::kFactorTypes, "_LinearForce_FactorType"));
    v.Enum("linearForce_FactorParam", linearForce_FactorParam, PARAM_REF_ERROR_BAD_PARAM,
           Pfx::Table(Pfx::kParams, "_LinearForce_FactorParam"));
    v.Float("obstacle_Bouncing", obstacle_Bouncing, 1.f);
    v.Float("obstacle_Friction", obstacle_Friction, 1.f);
    v.Vec3("pointMass_Position", pointMass_Position);
    v.Float("pointMass_Mass", pointMass_Mass, 0.f);
    v.Float("pointMass_MinDistance", pointMass_MinDistance, 0.f);
    v.Vec3("vortex_Position", vortex_Position);
    v.Vec3("vortex_Direction", vortex_Direction);
    v.Float("vortex_RotationSpeed", vortex_RotationSpeed, 1.f);
    v.Bool("vortex_RotationSpeed_Angular", vortex_RotationSpeed_Angular, true);
    v.Float("vortex_AttractionSpeed", vortex_AttractionSpeed, 0.f);
    v.Bool("vortex_AttractionSpeed_Linear", vortex_AttractionSpeed_Linear, true);
    v.Float("vortex_EyeRadius", vortex_EyeRadius, 0.f);
    v.Bool("vortex_EnableKilling", vortex_EnableKilling, true);
}
PFX_RECORD_IO(MModifier)

template <class V> void MInterpolator::Fields(V& v) {
    v.String("name", name, "");
    v.Enum("attachedTo", attachedTo, PARAM_REF_ERROR_BAD_PARAM, Pfx::Table(Pfx::kParams, "_AttachedTo"));
    v.Enum("dataSource", dataSource, DATA_SOURCE_POINTS, Pfx::Table(Pfx::kDataSources, "_DataSource"));
    v.Enum("ipl_type", ipl_type, INTERPOLATION_LIFE, Pfx::Table(Pfx::kInterpolationTypes, "_InterpolationType"));
    v.Bool("loopingEnabled", loopingEnabled, false);
    v.PointList("graph", graph);
    v.Float("scaleXVariation", scaleXVariation, 0.f);
    v.Float("offsetXVariation", offsetXVariation, 0.f);
    v.Float("sin_Period", sin_Period, 0.f);
    v.Vec2("sin_Amplitude", sin_Amplitude);
    v.Vec2("sin_Offset", sin_Offset);
    v.Float("sin_StartX", sin_StartX, 0.f);
    v.Int("sin_Length", sin_Length, 0);
    v.Int("sin_NbSamples", sin_NbSamples, 0);
    v.Float("poly_Constant", poly_Constant, 0.f);
    v.Float("poly_Linear", poly_Linear, 0.f);
    v.Float("poly_Quadratic", poly_Quadratic, 0.f);
    v.Float("poly_Cubic", poly_Cubic, 0.f);
    v.Float("poly_StartX", poly_StartX, 0.f);
    v.Float("poly_EndX", poly_EndX, 0.f);
    v.Int("poly_NbSamples", poly_NbSamples, 0);
}
PFX_RECORD_IO(MInterpolator)

template <class V> void MGroup::Fields(V& v) {
    v.String("name", name, "");
    v.Float("friction", friction, 0.f);
    v.Vec3("gravity", gravity);
    v.Bool("enableSorting", enableSorting, false);
    v.Bool("enableDistanceComputation", enableDistanceComputation, false);
    v.Bool("enableAABBComputing", enableAABBComputing, false);
    v.Int("capacity", capacity, 2100);
}
PFX_RECORD_IO(MGroup)

template <class V> void MPreviewPreferences::Fields(V& v) {
    v.Vec3("camera_pos", camera_pos);
    v.Vec3("camera_target", camera_target);
    v.Float("camera_fov", camera_fov, 90.f);
    v.Vec2("camera_zlimits", camera_zlimits);
    v.IntPair("window_size", window_size);
    v.Bool("ortho", ortho, true);
    v.String("background", background, "");
}
PFX_RECORD_IO(MPreviewPreferences)

#undef PFX_RECORD_IO

} // namespace Generated
