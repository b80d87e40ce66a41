#include "Scenery/core/WidgetRecord.h"

namespace Generated {

namespace {

const char* const kBlendNames[] = {"norm", "lit", "dim", "disable", "alphatest"};
const char* const kFilterNames[] = {"true", "false", "auto"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

TArea ParseArea(const std::string& raw) {
    TArea out;
    if (raw.empty())
        return out;
    std::string text;
    text.reserve(raw.size());
    for (char ch : raw) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0xE2)
            text += ' ';
        else if (c != 0x80 && c != 0x96)
            text += ch;
    }
    // Split at runs of blanks; a leading or trailing run gives an empty piece.
    size_t pos = 0;
    while (true) {
        size_t end = pos;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        out.push_back(ParseVec2(text.substr(pos, end - pos)));
        if (end >= text.size())
            break;
        while (end < text.size() && IsBlank(text[end]))
            ++end;
        pos = end;
    }
    return out;
}

std::string AreaToString(const TArea& area) {
    std::string s;
    for (size_t i = 0; i < area.size(); ++i) {
        if (i)
            s += ' ';
        s += Vec2ToString(area[i]);
    }
    return s;
}

void MWidget::Read(const pugi::xml_node& e) {
    uid = ReadGuid<Orv::GUID_WIDGET>(e, "uid");
    id = ReadString(e, "id", std::string());
    subclass = ReadString(e, "subclass", std::string());
    shade = ReadBool(e, "shade", true);
    xy = ReadVec2(e, "xy", 0.f, 0.f);
    pivot = ReadVec2(e, "pivot", 0.f, 0.f);
    z = ReadFloat(e, "z", 0.f);
    size = ReadVec2(e, "size", 0.f, 0.f);
    scale = ReadVec2(e, "scale", 0.f, 0.f);
    angle = ReadFloat(e, "angle", 0.f) * Orv::kDegToRad;
    area.clear();
    std::string text;
    if (TryGetValue(e, "area", text))
        area = ParseArea(text);
    vis = ReadBool(e, "vis", true);
    cli = ReadBool(e, "cli", false);
    i_cli = ReadBool(e, "i_cli", false);
    blend = static_cast<Orv::EBlendingMode>(ReadEnum(e, "blend", kBlendNames, 5, 0));
    tex_filter = static_cast<ETextureFilteringMode>(ReadEnum(e, "tex_filter", kFilterNames, 3, 2));
    i_tex_filter = ReadBool(e, "i_tex_filter", true);
    i_alpha = ReadBool(e, "i_alpha", false);
    rgba = ReadColor(e, "rgba", Orv::TColor_t());
    i_rgba = ReadBool(e, "i_rgba", false);
    img = ReadGuid<Orv::GUID_TEXTURE>(e, "img");
    rollimg = ReadGuid<Orv::GUID_TEXTURE>(e, "rollimg");
    ignoremmov = ReadBool(e, "ignoremmov", false);
    cursor = ReadString(e, "cursor", std::string());
    s_click = ReadString(e, "s_click", std::string());
    s_enter = ReadString(e, "s_enter", std::string());
    s_leave = ReadString(e, "s_leave", std::string());
    _doc = ReadString(e, "_doc", std::string());
    _tags.clear();
    ReadTags(e, "_tags", _tags);
}

void MWidget::Write(pugi::xml_node e) const {
    WriteGuid(e, "uid", uid);
    if (!id.empty())
        WriteString(e, "id", id);
    if (!subclass.empty())
        WriteString(e, "subclass", subclass);
    if (!shade)
        WriteBool(e, "shade", shade);
    WriteVec2(e, "xy", xy);
    WriteVec2(e, "pivot", pivot);
    if (z != 0.f)
        WriteFloat(e, "z", z);
    WriteVec2(e, "size", size);
    WriteVec2(e, "scale", scale);
    WriteFloat(e, "angle", angle * Orv::kRadToDeg);
    if (!area.empty())
        WriteString(e, "area", AreaToString(area));
    if (!vis)
        WriteBool(e, "vis", vis);
    if (cli)
        WriteBool(e, "cli", cli);
    if (i_cli)
        WriteBool(e, "i_cli", i_cli);
    WriteEnum(e, "blend", "Blending", kBlendNames, 5, blend);
    WriteEnum(e, "tex_filter", "TextureFilteringMode", kFilterNames, 3, tex_filter);
    if (!i_tex_filter)
        WriteBool(e, "i_tex_filter", i_tex_filter);
    if (i_alpha)
        WriteBool(e, "i_alpha", i_alpha);
    WriteColor(e, "rgba", rgba);
    if (i_rgba)
        WriteBool(e, "i_rgba", i_rgba);
    WriteGuid(e, "img", img);
    WriteGuid(e, "rollimg", rollimg);
    if (ignoremmov)
        WriteBool(e, "ignoremmov", ignoremmov);
    if (!cursor.empty())
        WriteString(e, "cursor", cursor);
    if (!s_click.empty())
        WriteString(e, "s_click", s_click);
    if (!s_enter.empty())
        WriteString(e, "s_enter", s_enter);
    if (!s_leave.empty())
        WriteString(e, "s_leave", s_leave);
    if (!_doc.empty())
        WriteString(e, "_doc", _doc);
    WriteTags(e, "_tags", _tags);
}

} // namespace Generated
