#pragma once
// The "Widget" element of a scene's widgets.xml: one member per attribute.
// Nested "Widget" elements are child widgets; the record reads and writes
// the element's own attributes only (the widget classes add the children).
//
//   Generated::MWidget w;
//   w.Read(element);          // never throws
//   w.Write(out);             // throws Orv::XXmlError for a bad enumeration
#include <set>
#include <string>
#include <vector>

#include "records/Generated.h"
#include "Scenery/core/Geometry.h"
#include "resources/Sprite.h"

namespace Generated {

// Texture filtering of a widget's sprite (texts "true", "false", "auto").
enum ETextureFilteringMode : int32_t {
    TextureFilteringMode_true = 0,
    TextureFilteringMode_false = 1,
    TextureFilteringMode_auto = 2,
};

typedef std::vector<TVec2> TArea;

// The area text: bytes E2 become blanks, bytes 80 and 96 are dropped, the
// text is split at blanks (a run counts as one separator) and every piece is
// a "x;y" pair. An empty text gives no points.
TArea ParseArea(const std::string& text);
// The points as "x;y" pairs joined by one blank.
std::string AreaToString(const TArea& area);

class MWidget : public Orv::ISerializable {
public:
    MWidget() = default;

    void Reserved(void*) override {}
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    Orv::GuidT<Orv::GUID_WIDGET> uid;
    std::string id;
    std::string subclass;
    bool shade = true;
    TVec2 xy{0.f, 0.f};
    TVec2 pivot{0.f, 0.f};
    float z = 0.f;
    TVec2 size{0.f, 0.f};
    TVec2 scale{0.f, 0.f};
    float angle = 0.f;  // radians (degrees in the file)
    TArea area;
    bool vis = true;
    bool cli = false;
    bool i_cli = false;
    Orv::EBlendingMode blend = Orv::NORMAL;
    ETextureFilteringMode tex_filter = TextureFilteringMode_auto;
    bool i_tex_filter = true;
    bool i_alpha = false;
    Orv::TColor_t rgba;
    bool i_rgba = false;
    Orv::GuidT<Orv::GUID_TEXTURE> img;
    Orv::GuidT<Orv::GUID_TEXTURE> rollimg;
    bool ignoremmov = false;
    std::string cursor;
    std::string s_click;
    std::string s_enter;
    std::string s_leave;
    std::string _doc;
    TTags _tags;
};

} // namespace Generated
