#pragma once
// Bitmap fonts: AngelCode BMFont text descriptors ("data/fonts/<name>.fnt")
// whose page pictures each become an atlas of the font's "$<name>" atlas set.
// Fonts are loaded once by name into a process-wide table.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/PathTemplate.h"
#include "resources/Sprite.h"
#include "resources/TextureAtlas.h"

namespace Orv {

class CBaseTextPrinter;

class XFontLoadingError : public std::exception {
public:
    explicit XFontLoadingError(const std::string& message) : m_message(message) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& GetMessage() const { return m_message; }

private:
    std::string m_message;
};

// One UTF-8 code point starting at text[pos] (pos < text.size()). Bytes 0x80
// to 0xBF and 0xF8 to 0xFF, and sequences cut short by the end of the text or
// a zero byte, read as '?' one byte long. length receives the bytes used.
uint32_t DecodeUtf8(const std::string& text, size_t pos, size_t& length);

class CBitmapFont {
    friend class CGlyphBatch;

public:
    struct TGlyph {
        int32_t x = 0, y = 0, width = 0, height = 0;
        int32_t xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
    };

    explicit CBitmapFont(const std::string& atlasSetName);

    CBitmapFont(const CBitmapFont&) = delete;
    CBitmapFont& operator=(const CBitmapFont&) = delete;

    // Reads the descriptor through the resource pack and parses it; each page
    // is decoded and uploaded when text first draws on it.
    void Load(const TPathTemplate& path);
    // Fills the tables and pages; throws XFontLoadingError.
    void ParseFontDef(const std::string& text);

    int32_t GetSize() const { return m_size; }
    // Draws with the pen starting at (x, y); answers the pen's x after the text.
    float DrawText(float x, float y, const std::string& text, uint32_t color, const CBaseTextPrinter& printer);
    float MeasureText(const std::string& text, const CBaseTextPrinter& printer) const;
    void AddKerning(int32_t first, int32_t second, int32_t amount);

    // Read access for tools and tests.
    const std::map<int32_t, TGlyph>& GetGlyphs() const { return m_glyphs; }
    bool GetKerning(int32_t first, int32_t second, int32_t& amount) const;
    CTextureAtlasSet& GetPages() { return m_pages; }

    ~CBitmapFont();

private:
    // Hands a glyph quad to the open batch, or draws it at once without one.
    void AddGlyph(CTextureAtlas* page, bool bilinear, const irr::video::S3DVertex2TCoords* corners);

    CAtlasSprite m_glyph;
    int32_t m_size = 0;
    CTextureAtlasSet m_pages;
    std::map<int32_t, std::map<int32_t, int32_t>> m_kerning;
    std::map<int32_t, TGlyph> m_glyphs;
};

// Glyph batching. While a CGlyphBatch lives, the glyph quads that DrawText
// of any font makes wait, and are drawn in the order they came, one material
// change and one draw call for each run of glyphs on one font page with one
// filtering, when the run changes or the outermost batch ends: what one quad
// per draw call would draw, for a fraction of the renderer's cost. Anything
// else drawn while a batch is open must call Flush first, or it goes under
// glyphs that came before it.
class CGlyphBatch {
public:
    CGlyphBatch();
    ~CGlyphBatch();

    CGlyphBatch(const CGlyphBatch&) = delete;
    CGlyphBatch& operator=(const CGlyphBatch&) = delete;

    // Draws the glyphs waiting in the open batch now.
    static void Flush();
};

class CFontManager {
public:
    // Loads "data/fonts/<name>.fnt" unless the table has the name already.
    static void LoadFont(const std::string& name);
    // The loaded font, or null; the table keeps ownership.
    static CBitmapFont* GetFont(const std::string& name);
    // Empties the table (the application does so before its device closes).
    static void Clear();
};

} // namespace Orv
