/*
 * Each kind of effect element is one struct that fills itself with defaults when built and
 * implements ISerializable, so callers move it to or from a single pugixml node through Write and
 * Read. The small Pfx vectors supply the composite values and the equality that a comparison with
 * a default needs. Zones, modifiers and interpolators keep the values of their variants side by
 * side in one flat struct, with an enumeration field to say which variant is meant. The member
 * initialisers act as part of the file format: change one, and files that left the attribute out
 * read differently.
 */
#pragma once
// The records of a particle-effect file: plain values read from and written
// to XML elements, with no drawing types, so a file can be checked without a
// renderer. The loader (SparkLoader.h) turns them into running particles.
//
// Reading a value: the attribute of that name (present and empty counts as
// empty text), else the text of the first child <Attr id="name">, else the
// default. Numbers are read like atoi / atof but saturate, and "inf" or "nan"
// read as 0. Vectors are "x;y" / "x;y;z" (empty pieces skipped, missing ones
// 0); lists are separated by spaces; enumerations are exact, case-sensitive
// texts, and an unknown text reads as the enumeration's default.
//
// Writing leaves out every attribute equal to its default; an enumeration
// value without a text raises Pfx::XXmlError("Bad value for '_Name'").
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace Pfx {

class XXmlError : public std::exception {
public:
    explicit XXmlError(const std::string& message) : m_message(message) {}
    // The pointer refers to the exception's own copy of the message, so it is valid only as long
    // as the exception object lives; copy the text to keep it past the catch block.
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

class ISerializable {
public:
    virtual ~ISerializable() = default;
    // Unused hook.
    virtual void Reserved(void*) {}
    // pugi::xml_node is a light handle, so the element passed by value still refers to the
    // caller's document, and what is set through it lands there.
    virtual void Write(pugi::xml_node element) const = 0;
    virtual void Read(const pugi::xml_node& element) = 0;
};

struct TVector2 {
    float x = 0.f;
    float y = 0.f;
    // Comparison is exact, without tolerance: 0.1f and 0.1000001f differ. A NaN component makes a
    // value unequal even to itself, so it never matches a default.
    bool operator==(const TVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TVector2& o) const { return !(*this == o); }
};

struct TVector3 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    bool operator==(const TVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const TVector3& o) const { return !(*this == o); }
};

struct TIntPair {
    int32_t a = 0;
    int32_t b = 0;
    bool operator==(const TIntPair& o) const { return a == o.a && b == o.b; }
    bool operator!=(const TIntPair& o) const { return !(*this == o); }
};

// The value conversions, offered for tests and tools.
int32_t ReadIntText(const std::string& text);
float ReadFloatText(const std::string& text);
// As empty pieces are skipped rather than read as 0, later values move up: "3;4" gives (3, 4), "3"
// gives (3, 0) and ";4" gives (4, 0), not (0, 4).
TVector2 ReadVec2Text(const std::string& text);
TVector3 ReadVec3Text(const std::string& text);
std::vector<float> ReadFloatListText(const std::string& text);
bool ReadBoolText(const std::string& text);

} // namespace Pfx

namespace Generated {

// Files carry an enumerator's text, not its number. The fixed int32_t base lets a variable hold
// numbers that name no enumerator, and a new enumerator needs a text of its own, or writing it
// raises XXmlError.
enum ERendererType : int32_t {
    RENDERER_GL_QUAD = 0,
    RENDERER_GL_LINE = 1,
    RENDERER_GL_LINE_TRAIL = 2,
    RENDERER_GL_POINT = 3,
    RENDERER_IRR_QUAD = 4,
    RENDERER_IRR_LINE = 5,
    RENDERER_IRR_POINT = 6,
    RENDERER_SFML_DRAWABLE = 7,
    RENDERER_SFML_QUAD = 8,
    RENDERER_SFML_LINE = 9,
    RENDERER_SFML_POINT = 10,
};
enum EBlendingMode : int32_t { BLENDING_MODE_NONE = 0, BLENDING_MODE_ADD = 1, BLENDING_MODE_ALPHA = 2 };
enum EEmitterType : int32_t {
    EMITTER_NORMAL = 0,
    EMITTER_RANDOM = 1,
    EMITTER_SPHERIC = 2,
    EMITTER_STATIC = 3,
    EMITTER_STRAIGHT = 4,
};
enum EZoneType : int32_t {
    ZONE_AABOX = 0,
    ZONE_LINE = 1,
    ZONE_PLANE = 2,
    ZONE_POINT = 3,
    ZONE_RING = 4,
    ZONE_SPHERE = 5,
};
enum EModifierType : int32_t {
    MODIFIER_COLLISION = 0,
    MODIFIER_DESTROYER = 1,
    MODIFIER_LINEAR_FORCE = 2,
    MODIFIER_GROUP = 3,
    MODIFIER_OBSTACLE = 4,
    MODIFIER_POINT_MASS = 5,
    MODIFIER_ROTATOR = 6,
    MODIFIER_VORTEX = 7,
};
enum EFactorType : int32_t { FACTOR_NONE = 0, FACTOR_LINEAR = 1, FACTOR_SQUARE = 2 };
// The parameter a record refers to: 1 to 12 are the model's parameters red
// to custom2 in the order of the model's bits.
enum EParamRef : int32_t {
    // Takes 0, so the model's parameters start at 1. Both fields of this type,
    // linearForce_FactorParam and attachedTo, start with it, so a fresh record refers to no
    // parameter until one is set.
    PARAM_REF_ERROR_BAD_PARAM = 0,
    PARAM_REF_RED = 1,
    PARAM_REF_GREEN = 2,
    PARAM_REF_BLUE = 3,
    PARAM_REF_ALPHA = 4,
    PARAM_REF_SIZE = 5,
    PARAM_REF_MASS = 6,
    PARAM_REF_ANGLE = 7,
    PARAM_REF_TEXTURE_INDEX = 8,
    PARAM_REF_ROTATION_SPEED = 9,
    PARAM_REF_CUSTOM0 = 10,
    PARAM_REF_CUSTOM1 = 11,
    PARAM_REF_CUSTOM2 = 12,
    PARAM_REF_AGE = 13,
    PARAM_REF_PARAM = 14,
    PARAM_REF_VEL = 15,
};
enum EDataSource : int32_t { DATA_SOURCE_POINTS = 0, DATA_SOURCE_SINE = 1, DATA_SOURCE_POLYNOMIAL = 2 };
enum EInterpolationType : int32_t { INTERPOLATION_LIFE = 0 };

struct MRenderer : Pfx::ISerializable {
    std::string name;
    std::string texture;
    bool active = true;
    ERendererType type = RENDERER_IRR_QUAD;
    EBlendingMode blending = BLENDING_MODE_NONE;
    bool alphaTest = true;
    float alphaTestThreshold = 0.05f;
    bool depthTest = false;
    bool depthWrite = false;
    Pfx::TVector2 scale;
    Pfx::TVector2 irrq_atlasDimensions;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

struct MModel : Pfx::ISerializable {
    std::string name;
    int32_t enableFlag = 0;
    int32_t mutableFlag = 0;
    int32_t randomFlag = 0;
    int32_t interpolatedFlag = 0;
    bool immortal = false;
    Pfx::TVector2 lifeTimeMinMax;
    // The lists cover the first eight parameters of EParamRef, red to texture index; rotation
    // speed and the three custom ones have none. In the file, "1 0.5" reads as two values.
    std::vector<float> param_Red;
    std::vector<float> param_Green;
    std::vector<float> param_Blue;
    std::vector<float> param_Alpha;
    std::vector<float> param_Size;
    std::vector<float> param_Mass;
    std::vector<float> param_Angle;
    std::vector<int32_t> param_TextureIndex;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

struct MEmitter : Pfx::ISerializable {
    std::string name;
    EEmitterType emitterType = EMITTER_NORMAL;
    bool active = true;
    Pfx::TVector3 direction;
    Pfx::TVector2 force;
    float flow = 1.f;
    // An absent attribute means one particle, unlike in CEmitter, whose own tank starts at -1 for
    // unlimited. A present but empty one reads as 0, a tank that CanEmit treats as run dry.
    int32_t tank = 1;
    bool normInverted = false;
    Pfx::TVector2 sphericAngles;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

struct MZone : Pfx::ISerializable {
    std::string name;
    Pfx::TVector3 position;
    EZoneType zonetype = ZONE_POINT;
    Pfx::TVector3 aabox_Dimension;
    Pfx::TVector3 line_Bound1;
    Pfx::TVector3 line_Bound2;
    Pfx::TVector3 normal;
    Pfx::TVector2 ring_RadiusMinMax;
    float sphere_Radius = 0.f;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

struct MModifier : Pfx::ISerializable {
    std::string name;
    bool active = true;
    bool localToSystem = true;
    int32_t trigger = 1;
    // Five of the eight types have values below, told apart by prefix: collision, linearForce,
    // obstacle, pointMass and vortex. Destroyer, group and rotator have none, so the default type
    // needs nothing beyond the common fields.
    EModifierType type = MODIFIER_DESTROYER;
    float collision_Scale = 1.f;
    float collision_Elasticity = 1.f;
    Pfx::TVector3 linearForce_Force;
    EFactorType linearForce_FactorType = FACTOR_NONE;
    EParamRef linearForce_FactorParam = PARAM_REF_ERROR_BAD_PARAM;
    float obstacle_Bouncing = 1.f;
    float obstacle_Friction = 1.f;
    Pfx::TVector3 pointMass_Position;
    float pointMass_Mass = 0.f;
    float pointMass_MinDistance = 0.f;
    Pfx::TVector3 vortex_Position;
    Pfx::TVector3 vortex_Direction;
    float vortex_RotationSpeed = 1.f;
    bool vortex_RotationSpeed_Angular = true;
    float vortex_AttractionSpeed = 0.f;
    bool vortex_AttractionSpeed_Linear = true;
    float vortex_EyeRadius = 0.f;
    bool vortex_EnableKilling = true;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

struct MInterpolator : Pfx::ISerializable {
    std::string name;
    EParamRef attachedTo = PARAM_REF_ERROR_BAD_PARAM;
    EDataSource dataSource = DATA_SOURCE_POINTS;
    EInterpolationType ipl_type = INTERPOLATION_LIFE;
    bool loopingEnabled = false;
    // A list of points uses both separators: "0;1 1;0" is two points, (0, 1) and (1, 0).
    std::vector<Pfx::TVector2> graph;
    float scaleXVariation = 0.f;
    float offsetXVariation = 0.f;
    float sin_Period = 0.f;
    Pfx::TVector2 sin_Amplitude;
    Pfx::TVector2 sin_Offset;
    float sin_StartX = 0.f;
    int32_t sin_Length = 0;
    int32_t sin_NbSamples = 0;
    float poly_Constant = 0.f;
    float poly_Linear = 0.f;
    float poly_Quadratic = 0.f;
    float poly_Cubic = 0.f;
    float poly_StartX = 0.f;
    float poly_EndX = 0.f;
    int32_t poly_NbSamples = 0;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

struct MGroup : Pfx::ISerializable {
    std::string name;
    float friction = 0.f;
    Pfx::TVector3 gravity;
    // CGroup::EnableSorting sets the distance switch as well, so a distance setting applied before
    // it is overwritten, while false applied after sorting was turned on leaves the sort without
    // fresh distances.
    bool enableSorting = false;
    bool enableDistanceComputation = false;
    bool enableAABBComputing = false;
    // Signed, while CGroup takes a uint32_t: a negative value must be dealt with before it gets
    // there, as -1 would convert to 4294967295.
    int32_t capacity = 2100;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

// The one record without a name field, unlike the seven above, so it cannot be told apart by name.
struct MPreviewPreferences : Pfx::ISerializable {
    Pfx::TVector3 camera_pos;
    Pfx::TVector3 camera_target;
    float camera_fov = 90.f;
    Pfx::TVector2 camera_zlimits;
    Pfx::TIntPair window_size;
    bool ortho = true;
    std::string background;

    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;
    template <class V> void Fields(V& v);
};

} // namespace Generated
