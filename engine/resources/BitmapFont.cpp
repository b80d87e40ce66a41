#include "resources/BitmapFont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/TextPrinter.h"
#include "platform/Text.h"

using namespace irr;

namespace Orv {

namespace {

// Emptied by CFontManager::Clear in the application's shut-down, while the
// device that made the fonts' pages still stands. Never destroyed: a font
// freed by the end of the process would remove its page from a driver and
// from the set of live atlases that may be gone by then.
std::map<std::string, boost::shared_ptr<CBitmapFont>>& FontTable() {
    static auto* table = new std::map<std::string, boost::shared_ptr<CBitmapFont>>();
    return *table;
}

// Splits on one separator; runs of it count as one, empty pieces vanish.
// Views into the font definition: a dozen fonts of a few hundred glyphs each
// are read at start-up, and copying every token was most of that.
std::vector<std::string_view> SplitCompress(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == sep)
            ++i;
        if (i >= text.size())
            break;
        size_t j = text.find(sep, i);
        if (j == std::string_view::npos)
            j = text.size();
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// A field's value as written after its "key=": classic spaces around it
// and one pair of double quotes dropped.
std::string_view FieldValue(std::string_view v) {
    while (!v.empty() && IsClassicSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && IsClassicSpace(v.back()))
        v.remove_suffix(1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

// The values of keys among the tokens after the first, in one pass over
// them: each key takes its first occurrence. The glyph and
// kerning lines, most of a descriptor, are read this way.
template <size_t N>
std::array<std::string_view, N> LookupAll(const std::vector<std::string_view>& tokens,
                                          const std::array<std::string_view, N>& keys) {
    std::array<std::string_view, N> values{};
    std::array<bool, N> found{};
    size_t left = N;
    for (size_t i = 1; i < tokens.size() && left > 0; ++i) {
        const std::string_view t = tokens[i];
        const size_t eq = t.find('=');
        if (eq == std::string_view::npos || eq == 0)
            continue;
        const std::string_view key = t.substr(0, eq);
        for (size_t k = 0; k < N; ++k) {
            if (!found[k] && keys[k] == key) {
                found[k] = true;
                values[k] = FieldValue(t.substr(eq + 1));
                --left;
                break;
            }
        }
    }
    return values;
}

// The value of key=... among the tokens after the first; empty when absent.
std::string_view Lookup(const std::vector<std::string_view>& tokens, std::string_view key) {
    return LookupAll(tokens, std::array<std::string_view, 1>{key})[0];
}

// strtol's reading of the value (leading digits, sign, saturation), on a
// terminated copy so that it stops at the value's end.
int32_t ToInt(std::string_view v) {
    if (v.empty())
        return 0;
    // The common case, a plain number of at most nine digits, read at once.
    const bool negative = v.front() == '-';
    const std::string_view digitsOnly = negative ? v.substr(1) : v;
    if (!digitsOnly.empty() && digitsOnly.size() <= 9 &&
        std::all_of(digitsOnly.begin(), digitsOnly.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int32_t n = 0;
        for (const char c : digitsOnly)
            n = n * 10 + (c - '0');
        return negative ? -n : n;
    }
    char digits[32];
    if (v.size() >= sizeof(digits))
        return static_cast<int32_t>(std::strtol(std::string(v).c_str(), nullptr, 10));
    std::memcpy(digits, v.data(), v.size());
    digits[v.size()] = '\0';
    return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

// The glyphs waiting to be drawn: one run, all of one font's page with one
// filtering, four vertices a glyph. Process-wide, so that text of several
// fonts inside one batch still lands in the order it was drawn.
struct TGlyphRun {
    int depth = 0;  // open batches
    CBitmapFont* font = nullptr;
    CTextureAtlas* page = nullptr;
    bool bilinear = false;
    std::vector<video::S3DVertex2TCoords> vertices;
};

TGlyphRun& PendingGlyphs() {
    static TGlyphRun run;
    return run;
}

} // namespace

uint32_t DecodeUtf8(const std::string& text, size_t pos, size_t& length) {
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    length = 1;
    size_t extra;
    uint32_t cp;
    if (lead < 0x80)
        return lead;
    if (lead >= 0xC0 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return '?';
    }
    // A sequence cut short by the end of the text reads as '?'.
    if (pos + extra >= text.size())
        return '?';
    for (size_t i = 1; i <= extra; ++i) {
        const uint8_t b = static_cast<uint8_t>(text[pos + i]);
        if (b == 0)
            return '?';
        cp = (cp << 6) | (b & 0x3F);
    }
    length = 1 + extra;
    return cp;
}

// ---------------------------------------------------------------- CBitmapFont

CBitmapFont::CBitmapFont(const std::string& atlasSetName)
    : m_glyph(nullptr, 0, 0, 0, 0, 0), m_pages(atlasSetName, 512, 512, 0) {}

CBitmapFont::~CBitmapFont() {
    // Its waiting glyphs would be drawn with a page that is going.
    TGlyphRun& run = PendingGlyphs();
    if (run.font == this) {
        run.vertices.clear();
        run.font = nullptr;
        run.page = nullptr;
    }
}

void CBitmapFont::AddGlyph(CTextureAtlas* page, bool bilinear, const video::S3DVertex2TCoords* corners) {
    TGlyphRun& run = PendingGlyphs();
    if (!run.vertices.empty() && (run.font != this || run.page != page || run.bilinear != bilinear))
        CGlyphBatch::Flush();
    run.font = this;
    run.page = page;
    run.bilinear = bilinear;
    run.vertices.insert(run.vertices.end(), corners, corners + 4);
    if (run.depth == 0)
        CGlyphBatch::Flush();
}

void CGlyphBatch::Flush() {
    TGlyphRun& run = PendingGlyphs();
    if (run.vertices.empty() || !run.font)
        return;
    CAtlasSprite& sprite = run.font->m_glyph;
    // The sprite is aimed at each glyph's page while text is laid out; the
    // run's page is put back for the draw.
    sprite.SetAtlas(run.page);
    sprite.SetBilinearFilter(run.bilinear);
    sprite.DrawQuads(run.vertices.data(), uint32_t(run.vertices.size() / 4));
    run.vertices.clear();
}

CGlyphBatch::CGlyphBatch() { ++PendingGlyphs().depth; }

CGlyphBatch::~CGlyphBatch() {
    TGlyphRun& run = PendingGlyphs();
    if (--run.depth == 0)
        CGlyphBatch::Flush();
}

namespace {

// The form of a descriptor BMFont wrote in other than its text form, or null.
const char* OtherDescriptorForm(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsClassicSpace(text[i]))
        ++i;
    if (text.compare(0, 3, "BMF") == 0 && text.size() > 3)
        return "BMFont's binary form";
    if (i < text.size() && text[i] == '<')
        return "BMFont's XML form";
    if (i < text.size() && text[i] == '{')
        return "BMFont's JSON form";
    return nullptr;
}

} // namespace

void CBitmapFont::Load(const TPathTemplate& path) {
    std::string text;
    if (g_Application && g_Application->GetResourcePack())
        text = g_Application->GetResourcePack()->GetResourceAsString(path);
    GetAppLog() << "BitmapFont::Load id=" << path.GetString() << " fontdef_size=" << static_cast<unsigned long>(text.size());
    // Only the text form is read; a descriptor exported in one of BMFont's
    // other forms would otherwise leave a font that silently shows nothing.
    if (const char* form = OtherDescriptorForm(text)) {
        GetAppLog().BeginError() << "CBitmapFontBmfont::Load" << "Font id=" << path.GetString() << " not loaded."
                                 << " The descriptor is in " << form << "; only the text form is read.";
        return;
    }
    ParseFontDef(text);
    if (m_size == 0 || m_glyphs.empty() || m_pages.GetCount() == 0)
        GetAppLog() << "CBitmapFontBmfont::Load" << "Font id=" << path.GetString() << " not loaded.";
    m_pages.FinalizeAll();
}

void CBitmapFont::ParseFontDef(const std::string& text) {
    for (const std::string_view line : SplitCompress(text, '\n')) {
        const std::vector<std::string_view> tokens = SplitCompress(line, ' ');
        // A line starting with a space has an empty first token: no effect.
        if (tokens.empty() || line[0] == ' ')
            continue;
        const std::string_view kind = tokens[0];
        if (kind == "info") {
            // BMFont's "match char height" and fontbm write the size negated:
            // the sign only says how the size was matched, the line height
            // is its magnitude.
            const int32_t size = ToInt(Lookup(tokens, "size"));
            m_size = size == INT32_MIN ? INT32_MAX : (size < 0 ? -size : size);
        } else if (kind == "page") {
            const std::string_view id = Lookup(tokens, "id");
            std::string file(Lookup(tokens, "file"));
            if (!EndsWith(file, ".png"))
                throw XFontLoadingError("Font texture must be in PNG format");
            file.resize(file.size() - 4);
            if (!id.empty()) {
                const TPathTemplate page = TPathTemplate("data/fonts") / file;
                // A missing page would shift every later page onto the wrong glyphs.
                // Pages are decoded when text first needs them: most of the
                // fonts loaded at start-up draw nothing for a long while.
                if (m_pages.AddAtlasFromFileOnFirstUse(page) < 0)
                    throw XFontLoadingError("Font page not loaded: " + page.GetString());
            }
        } else if (kind == "char") {
            static constexpr std::array<std::string_view, 9> kKeys = {
                "id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance", "page"};
            const std::array<std::string_view, 9> v = LookupAll(tokens, kKeys);
            if (v[0].empty() || v[1].empty() || v[2].empty())
                continue;
            TGlyph g;
            g.x = ToInt(v[1]);
            g.y = ToInt(v[2]);
            g.width = ToInt(v[3]);
            g.height = ToInt(v[4]);
            g.xoffset = ToInt(v[5]);
            g.yoffset = ToInt(v[6]);
            g.xadvance = ToInt(v[7]);
            g.page = ToInt(v[8]);
            m_glyphs[ToInt(v[0])] = g;
        } else if (kind == "kerning") {
            static constexpr std::array<std::string_view, 3> kKeys = {"first", "second", "amount"};
            const std::array<std::string_view, 3> v = LookupAll(tokens, kKeys);
            if (!v[0].empty() && !v[1].empty() && !v[2].empty())
                AddKerning(ToInt(v[0]), ToInt(v[1]), ToInt(v[2]));
        }
    }
}

void CBitmapFont::AddKerning(int32_t first, int32_t second, int32_t amount) { m_kerning[first][second] = amount; }

bool CBitmapFont::GetKerning(int32_t first, int32_t second, int32_t& amount) const {
    auto a = m_kerning.find(first & 0xFFFF);
    if (a == m_kerning.end())
        return false;
    auto b = a->second.find(second & 0xFFFF);
    if (b == a->second.end())
        return false;
    amount = b->second;
    return true;
}

float CBitmapFont::DrawText(float x, float y, const std::string& text, uint32_t color,
                            const CBaseTextPrinter& printer) {
    const float s = printer.scale;
    bool scaled = false;
    if (g_Application) {
        const core::dimension2d<int> back = g_Application->GetBackBufferSize();
        const core::dimension2d<int> logical = g_Application->GetScreenSize();
        scaled = back != logical;
    }
    const bool bilinear = scaled || printer.smooth;
    m_glyph.SetBilinearFilter(bilinear);

    int32_t previous = 0;
    for (size_t pos = 0; pos < text.size() && text[pos] != 0;) {
        size_t len;
        const int32_t c = static_cast<int32_t>(DecodeUtf8(text, pos, len));
        pos += len;
        auto it = m_glyphs.find(c);
        if (it == m_glyphs.end())
            continue;
        const TGlyph& g = it->second;
        m_pages.BindSprite(m_glyph, g.page);
        m_glyph.SetSourceRect(g.x, g.y, g.width, g.height);
        if (!m_glyph.IsValid())
            continue;
        const float X = x + float(g.xoffset) * s;
        const float Y = y + float(g.yoffset) * s;
        const float x0 = std::trunc(X), y0 = std::trunc(Y);
        const float x1 = std::trunc(X + float(g.width) * s), y1 = std::trunc(Y + float(g.height) * s);
        // The quad as the sprite's DrawQuad lays it out.
        const float u = m_glyph.GetU(), v = m_glyph.GetV();
        const float u1 = u + m_glyph.GetUWidth(), v1 = v + m_glyph.GetVHeight();
        const video::SColor colour(color);
        const video::S3DVertex2TCoords corners[4] = {
            video::S3DVertex2TCoords(x0, y0, 500.f, 0.f, 0.f, -1.f, colour, u, v, 0.f, 0.f),
            video::S3DVertex2TCoords(x1, y0, 500.f, 0.f, 0.f, -1.f, colour, u1, v, 0.f, 0.f),
            video::S3DVertex2TCoords(x1, y1, 500.f, 0.f, 0.f, -1.f, colour, u1, v1, 0.f, 0.f),
            video::S3DVertex2TCoords(x0, y1, 500.f, 0.f, 0.f, -1.f, colour, u, v1, 0.f, 0.f),
        };
        AddGlyph(m_glyph.GetAtlas(), bilinear, corners);
        x += float(g.xadvance) * s;
        int32_t amount;
        if (previous != 0 && GetKerning(previous, c, amount))
            x += float(amount) * s;
        previous = c;
    }
    return x;
}

float CBitmapFont::MeasureText(const std::string& text, const CBaseTextPrinter& printer) const {
    const float s = printer.scale;
    float width = 0.f;
    int32_t previous = 0;
    bool first = true;
    for (size_t pos = 0; pos < text.size() && text[pos] != 0;) {
        size_t len;
        const int32_t c = static_cast<int32_t>(DecodeUtf8(text, pos, len));
        pos += len;
        auto it = m_glyphs.find(c);
        if (it != m_glyphs.end())
            width += float(it->second.xadvance) * s;
        int32_t amount;
        if (!first && GetKerning(previous, c, amount))
            width += float(amount) * s;
        previous = c;
        first = false;
    }
    return width;
}

// ---------------------------------------------------------------- CFontManager

void CFontManager::LoadFont(const std::string& name) {
    auto& table = FontTable();
    if (table.count(name))
        return;
    const TPathTemplate path = TPathTemplate("data/fonts") / (name + ".fnt");
    GetAppLog() << "[FONT] Loading font " << path.GetString();
    try {
        boost::shared_ptr<CBitmapFont> font(new CBitmapFont("$" + name));
        font->Load(path);
        table[name] = font;
    } catch (const XFontLoadingError& e) {
        // The entry is the bare operation name; what failed, and why, follows.
        GetAppLog().BeginError() << "CFontManager::LoadFont";
        GetAppLog() << path.GetString() << ": " << e.what();
    }
}

CBitmapFont* CFontManager::GetFont(const std::string& name) {
    auto& table = FontTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

void CFontManager::Clear() {
    CGlyphBatch::Flush();
    FontTable().clear();
}

} // namespace Orv
