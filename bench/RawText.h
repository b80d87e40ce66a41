#pragma once
// Text the way a program on plain Irrlicht draws it: the glyph quads of BMFont
// pages, laid out once, then drawn each frame with one material and one
// indexed triangle list per page texture. The layout (pen walk, wrapping,
// alignment, colour runs) is taken from a laid-out engine printer and the
// font's tables; the pages are the font's own PNG files, loaded by the driver.
// Nothing of the engine draws here.
#include <cmath>
#include <string>
#include <vector>

#include <irrlicht.h>

#include "resources/BitmapFont.h"
#include "resources/TextPrinter.h"

namespace OrvBench {

class CRawText {
public:
    // Adds the glyph quads of the printer's laid-out text as Print would place
    // them at (x, y) in the colour (coloured words keep their own); the font's
    // pages are read from "data/fonts/<fontName>_<page>.png".
    void Add(irr::video::IVideoDriver* d, const std::string& fontName, Orv::COneLineTextPrinter& printer, float x,
             float y, uint32_t colour) {
        Orv::CBitmapFont* font = printer.GetFont();
        if (!font || printer.GetText().empty())
            return;
        const float s = printer.scale;
        const float lineHeight = float(font->GetSize()) * s + printer.lineSpacing;
        const auto& glyphs = font->GetGlyphs();
        auto space = glyphs.find(' ');
        const float spaceWidth = space == glyphs.end() ? 0.f : float(space->second.xadvance) * s;
        size_t line = 0;
        float penX = x + float(printer.GetLineOffset(0)), penY = y;
        for (const Orv::TTextRun& run : printer.GetRuns()) {
            const irr::video::SColor c(run.colored ? run.color : colour);
            float pen = penX;
            int32_t previous = 0;
            for (size_t pos = 0; pos < run.text.size() && run.text[pos] != 0;) {
                size_t len;
                const int32_t code = int32_t(Orv::DecodeUtf8(run.text, pos, len));
                pos += len;
                auto it = glyphs.find(code);
                if (it == glyphs.end())
                    continue;
                const Orv::CBitmapFont::TGlyph& g = it->second;
                irr::video::ITexture* page = Page(d, fontName, g.page);
                if (page && g.width > 0 && g.height > 0) {
                    const float X = pen + float(g.xoffset) * s, Y = penY + float(g.yoffset) * s;
                    const float x0 = std::trunc(X), y0 = std::trunc(Y);
                    const float x1 = std::trunc(X + float(g.width) * s), y1 = std::trunc(Y + float(g.height) * s);
                    const float W = float(page->getSize().Width), H = float(page->getSize().Height);
                    const float u0 = float(g.x) / W, v0 = float(g.y) / H;
                    const float u1 = float(g.x + g.width) / W, v1 = float(g.y + g.height) / H;
                    TPage& p = PageQuads(page);
                    const irr::u16 base = irr::u16(p.vertices.size());
                    p.vertices.emplace_back(x0, y0, 500.f, 0.f, 0.f, -1.f, c, u0, v0);
                    p.vertices.emplace_back(x1, y0, 500.f, 0.f, 0.f, -1.f, c, u1, v0);
                    p.vertices.emplace_back(x1, y1, 500.f, 0.f, 0.f, -1.f, c, u1, v1);
                    p.vertices.emplace_back(x0, y1, 500.f, 0.f, 0.f, -1.f, c, u0, v1);
                    for (irr::u16 i : {0, 1, 2, 0, 2, 3})
                        p.indices.push_back(irr::u16(base + i));
                }
                pen += float(g.xadvance) * s;
                int32_t amount;
                if (previous != 0 && font->GetKerning(previous, code, amount))
                    pen += float(amount) * s;
                previous = code;
            }
            if (run.endOfLine) {
                ++line;
                penX = x + float(printer.GetLineOffset(line));
                penY += lineHeight;
            } else {
                penX = pen + run.spaceFactor * spaceWidth;
            }
        }
    }

    // One material and one draw call per page: glyphs of one page, texel for
    // pixel, sampled nearest, blended over what is there.
    void Draw(irr::video::IVideoDriver* d) {
        for (TPage& p : m_pages) {
            m_material.setTexture(0, p.texture);
            d->setMaterial(m_material);
            d->drawIndexedTriangleList(p.vertices.data(), p.vertices.size(), p.indices.data(), p.indices.size() / 3);
        }
    }

    size_t GetGlyphCount() const {
        size_t n = 0;
        for (const TPage& p : m_pages)
            n += p.vertices.size() / 4;
        return n;
    }
    size_t GetPageCount() const { return m_pages.size(); }

    CRawText() {
        using namespace irr::video;
        m_material.MaterialType = EMT_ONETEXTURE_BLEND;
        m_material.MaterialTypeParam =
            pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA, EMFN_MODULATE_1X, EAS_VERTEX_COLOR | EAS_TEXTURE);
        m_material.TextureLayer[0].TextureWrapU = ETC_CLAMP_TO_EDGE;
        m_material.TextureLayer[0].TextureWrapV = ETC_CLAMP_TO_EDGE;
        m_material.TextureLayer[0].BilinearFilter = false;
        m_material.ZBuffer = ECFN_ALWAYS;
        m_material.Lighting = false;
        m_material.BackfaceCulling = false;
        m_material.UseMipMaps = false;
        m_material.AntiAliasing = EAAM_OFF;
    }

private:
    struct TPage {
        irr::video::ITexture* texture = nullptr;
        std::vector<irr::video::S3DVertex> vertices;
        std::vector<irr::u16> indices;
    };

    static irr::video::ITexture* Page(irr::video::IVideoDriver* d, const std::string& font, int32_t page) {
        const std::string path = "data/fonts/" + font + "_" + std::to_string(page) + ".png";
        return d->getTexture(path.c_str());
    }

    TPage& PageQuads(irr::video::ITexture* texture) {
        for (TPage& p : m_pages)
            if (p.texture == texture)
                return p;
        m_pages.emplace_back();
        m_pages.back().texture = texture;
        return m_pages.back();
    }

    std::vector<TPage> m_pages;
    irr::video::SMaterial m_material;
};

} // namespace OrvBench
