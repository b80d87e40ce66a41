/*
 * Turns marked-up text into one run per word and draws the runs line by line, in a tag's colour or
 * the caller's. Setting the text starts the layout: lines are split into words, tags become
 * colours, and the wrapping printer then ends lines that would grow too wide. Printing only walks
 * the finished runs, so both printers share it and differ in layout and line offset. A run's
 * endOfLine flag moves the pen down and is what the height counts. Wrapping measures with the
 * current font, so set the font before the text.
 */
#include "resources/TextPrinter.h"

#include <algorithm>
#include <cstring>

#include "resources/BitmapFont.h"
#include "platform/Text.h"

namespace Orv {

namespace {

struct TTagColor {
    const char* tag;
    uint32_t scheme0;
    uint32_t scheme1;
};

// The order matters: ParseMarkup tries the first four entries as alternatives and the fifth on its
// own afterwards.
const TTagColor kTags[] = {
    {"[[item:", 0xFF006612u, 0xFF006612u},     {"[[ui:", 0xFFFF66CCu, 0xFF6600CCu},
    {"[[location:", 0xFFFF8070u, 0xFFC02020u}, {"[[character:", 0xFF80C0FFu, 0xFF2020C0u},
    {"[[cho:", 0xFFFF3300u, 0xFF330000u},
};

} // namespace

// A run of breaks counts as one, so "a\r\n\r\nb" gives "a" and "b". The last piece is added even
// when empty: "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(current);
            current.clear();
            while (i < text.size() && (text[i] == '\n' || text[i] == '\r'))
                ++i;
        } else {
            current += c;
            ++i;
        }
    }
    lines.push_back(current);
    return lines;
}

std::vector<std::string> SplitWords(const std::string& line) {
    size_t b = 0, e = line.size();
    while (b < e && IsClassicSpace(line[b]))
        ++b;
    while (e > b && IsClassicSpace(line[e - 1]))
        --e;
    std::vector<std::string> words;
    std::string current;
    for (size_t i = b; i < e; ++i) {
        if (line[i] == ' ') {
            if (!current.empty())
                words.push_back(current);
            current.clear();
        } else {
            current += line[i];
        }
    }
    // Added even when empty, so a blank line still yields one word and ParseMarkup gets a run to
    // carry its endOfLine.
    words.push_back(current);
    return words;
}

// The tag must be spelled as in the table, brackets and colon included; an unknown one gives 0,
// which no entry uses.
uint32_t GetTagColor(const std::string& tag, int scheme) {
    for (const TTagColor& t : kTags)
        if (tag == t.tag)
            return scheme == 1 ? t.scheme1 : t.scheme0;
    return 0;
}

// -------------------------------------------------------- COneLineTextPrinter

COneLineTextPrinter::COneLineTextPrinter(const std::string& fontName) {
    if (!fontName.empty())
        m_font = CFontManager::GetFont(fontName);
}

// Does not lay the text out again; wrapped lines keep their breaks until the next Layout.
void COneLineTextPrinter::SetFont(const std::string& name) {
    m_font = name.empty() ? nullptr : CFontManager::GetFont(name);
}

void COneLineTextPrinter::SetText(const std::string& text) {
    m_text = text;
    Layout();
}

float COneLineTextPrinter::Measure(const std::string& text) const {
    return m_font ? m_font->MeasureText(text, *this) : 0.f;
}

float COneLineTextPrinter::GetTextWidth() { return Measure(m_text); }

float COneLineTextPrinter::GetTextHeight() {
    // Scale applies to the font size but not to the spacing: size 20, scale 1.5 and spacing 4 give
    // 34.
    const float lineHeight = (m_font ? float(m_font->GetSize()) : 0.f) * scale + lineSpacing;
    const size_t lines = size_t(std::count_if(m_runs.begin(), m_runs.end(),
                                              [](const TTextRun& r) { return r.endOfLine; }));
    return lineHeight * float(std::max<size_t>(1, lines));
}

float COneLineTextPrinter::Print(float x, float y, uint32_t color) {
    // Without a font nothing can be drawn.
    if (m_text.empty() || !m_font)
        return 0.f;
    const float lineHeight = float(m_font->GetSize()) * scale + lineSpacing;
    const float space = Measure(" ");
    // The words' glyphs go to the renderer together.
    CGlyphBatch batch;
    size_t line = 0;
    float penX = x + float(GetLineOffset(0));
    float penY = y;
    for (const TTextRun& run : m_runs) {
        const uint32_t c = run.colored ? run.color : color;
        const float after = m_font->DrawText(penX, penY, run.text, c, *this);
        if (run.endOfLine) {
            ++line;
            // After the last run this asks for the line past the end, so GetLineOffset must accept
            // that index.
            penX = x + float(GetLineOffset(line));
            penY += lineHeight;
        } else {
            penX = after + run.spaceFactor * space;
        }
    }
    return penY - y;
}

float COneLineTextPrinter::PrintShadowed(float x, float y, float offset, uint32_t color, uint32_t shadowColor) {
    // This batch spans both passes; the shadow goes first so that the text lies over it.
    CGlyphBatch batch;
    Print(x + offset, y + offset, shadowColor);
    return Print(x, y, color);
}

float COneLineTextPrinter::DrawShadowed(float x, float y, float offset, uint32_t color, uint32_t shadowColor) {
    CGlyphBatch batch;
    Draw(x + offset, y + offset, shadowColor);
    return Draw(x, y, color);
}

void COneLineTextPrinter::Layout() { ParseMarkup(); }

int32_t COneLineTextPrinter::GetLineOffset(size_t) { return 0; }

void COneLineTextPrinter::ParseMarkup() {
    m_runs.clear();
    // Lives across words and lines, so a tag colours every word up to the one holding "]]": in
    // "[[item:Old key]] here" both "Old" and "key" are coloured.
    TTextRun state;
    for (const std::string& line : SplitLines(m_text)) {
        for (std::string word : SplitWords(line)) {
            // Strips tag from the front of word and colours what follows.
            auto openTag = [&](const TTagColor& tag) {
                if (!StartsWith(word, tag.tag))
                    return false;
                word.erase(0, std::strlen(tag.tag));
                state.color = m_colorScheme == 1 ? tag.scheme1 : tag.scheme0;
                state.colored = true;
                return true;
            };
            // One of the first four tags, then (on what is left) the "cho" tag.
            for (size_t t = 0; t < 4; ++t)
                if (openTag(kTags[t]))
                    break;
            openTag(kTags[4]);
            const size_t close = word.rfind("]]");
            if (close != std::string::npos)
                word.erase(close, 2);
            TTextRun run = state;
            run.text = word;
            m_runs.push_back(run);
            if (close != std::string::npos)
                state.colored = false;
        }
        if (!m_runs.empty())
            m_runs.back().endOfLine = true;
    }
}

// ------------------------------------------------------- CWordWrapTextPrinter

CWordWrapTextPrinter::CWordWrapTextPrinter(const std::string& fontName) : COneLineTextPrinter(fontName) {}

void CWordWrapTextPrinter::SetMaxWidth(float width) {
    if (width - m_maxWidth > 0.1f || m_maxWidth - width > 0.1f) {
        // Layout parses afresh, which clears the line ends and space factors left by the previous
        // width.
        m_maxWidth = width;
        Layout();
    }
}

void CWordWrapTextPrinter::Layout() {
    ParseMarkup();
    WrapWords();
}

void CWordWrapTextPrinter::WrapWords() {
    m_lineWidths.clear();
    const float S = Measure(" ");
    float running = 0.f;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        // A line break of the text itself closes the line it ends.
        if (i > 0 && m_runs[i - 1].endOfLine) {
            m_lineWidths.push_back(running - S);
            running = 0.f;
        }
        const float w = Measure(m_runs[i].text);
        running += w;
        // With width 100, space 5 and words of 40, 50 and 30, the third brings running to 130: the
        // line closes at 130 - 30 - 5 = 95 and the next starts at 30. A word too wide for any line
        // stays whole on its own.
        if (running >= m_maxWidth && i > 0 && !m_runs[i - 1].endOfLine) {
            TTextRun& previous = m_runs[i - 1];
            if (!previous.text.empty() && previous.text.back() == TEXT_GLUE) {
                previous.spaceFactor = 0.f;
                // Skipping the space added below makes up for the one already counted after the
                // previous word, which is now drawn without a gap.
                continue;
            }
            previous.endOfLine = true;
            m_lineWidths.push_back(running - w - S);
            running = w;
        }
        running += S;
    }
    m_lineWidths.push_back(running - S);
}

int32_t CWordWrapTextPrinter::GetLineOffset(size_t line) {
    if (m_text.empty())
        return 0;
    if (m_lineWidths.empty())
        m_lineWidths.push_back(GetTextWidth());
    if (line >= m_lineWidths.size())
        return 0;
    float offset;
    switch (alignment) {
    case CENTER: offset = (m_maxWidth - m_lineWidths[line]) * 0.5f; break;
    case RIGH: offset = m_maxWidth - m_lineWidths[line]; break;
    default: return 0;
    }
    // A line wider than the maximum starts at the left edge instead of before it; fractions are
    // cut, so 25.5 gives 25.
    return offset > 0.f ? int32_t(offset) : 0;
}

} // namespace Orv
