#pragma once
// Text printers: colour-tagged UTF-8 text split into words (runs), laid out
// in lines and drawn with a bitmap font. Tags: "[[item:", "[[ui:",
// "[[location:", "[[character:" and "[[cho:" open a coloured span that ends
// with the word holding "]]".
//
//   Orv::CWordWrapTextPrinter p("arial16_en");
//   p.alignment = Orv::CENTER;
//   p.SetMaxWidth(300.f);
//   p.SetText("Take the [[item:golden key]] now");
//   p.Print(100.f, 50.f, 0xFFFFFFFF);
#include <cstdint>
#include <string>
#include <vector>

namespace Orv {

class CBitmapFont;

enum EAlignType { LEFT = 0, CENTER = 1, RIGH = 2 };

// The glue byte: a word ending in it stays on the line of the next word.
constexpr char TEXT_GLUE = '\x01';

struct TTextRun {
    std::string text;
    bool endOfLine = false;
    bool colored = false;
    float spaceFactor = 1.f;
    uint32_t color = 0;
};

// Lines split at "\n" and "\r"; a run of breaks is one break (a break at the
// very start or end leaves an empty line there).
std::vector<std::string> SplitLines(const std::string& text);
// Words of a trimmed line split at spaces (runs count as one); "" gives one empty word.
std::vector<std::string> SplitWords(const std::string& line);
// The colour of a tag ("[[item:" ...) in a scheme (0 or 1); 0 when unknown.
uint32_t GetTagColor(const std::string& tag, int scheme);

class CBaseTextPrinter {
public:
    virtual void SetFont(const std::string& name) = 0;
    virtual CBitmapFont* GetFont() = 0;
    virtual void SetMaxWidth(float width) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual const std::string& GetText() = 0;
    virtual float GetTextWidth() = 0;
    virtual float GetWidth() = 0;
    virtual float Print(float x, float y, uint32_t color) = 0;
    virtual float Draw(float x, float y, uint32_t color) = 0;
    virtual float GetTextHeight() = 0;

    void SetColorScheme(int scheme) { m_colorScheme = scheme; }
    int GetColorScheme() const { return m_colorScheme; }
    const std::vector<TTextRun>& GetRuns() const { return m_runs; }
    const std::vector<float>& GetLineWidths() const { return m_lineWidths; }

    // Set directly by the owner; SetText or Layout applies them to the layout.
    float scale = 1.f;
    float lineSpacing = 0.f;
    bool smooth = false;
    EAlignType alignment = LEFT;

protected:
    CBaseTextPrinter() = default;
    ~CBaseTextPrinter() = default;

    int m_colorScheme = 0;
    std::string m_text;
    std::vector<TTextRun> m_runs;
    std::vector<float> m_lineWidths;
    CBitmapFont* m_font = nullptr;
};

class COneLineTextPrinter : public CBaseTextPrinter {
public:
    explicit COneLineTextPrinter(const std::string& fontName = std::string());
    ~COneLineTextPrinter() = default;

    void SetFont(const std::string& name) override;
    CBitmapFont* GetFont() override { return m_font; }
    void SetMaxWidth(float) override {}
    void SetText(const std::string& text) override;
    const std::string& GetText() override { return m_text; }
    float GetTextWidth() override;
    float GetWidth() override { return GetTextWidth(); }
    float Print(float x, float y, uint32_t color) override;
    float Draw(float x, float y, uint32_t color) override { return Print(x, y, color); }
    float GetTextHeight() override;

    virtual float PrintShadowed(float x, float y, float offset, uint32_t color, uint32_t shadowColor);
    virtual float DrawShadowed(float x, float y, float offset, uint32_t color, uint32_t shadowColor);
    virtual void Layout();
    virtual int32_t GetLineOffset(size_t line);

    void ParseMarkup();

protected:
    // Width of a text at the printer's scale (0 without a font).
    float Measure(const std::string& text) const;
};

class CWordWrapTextPrinter : public COneLineTextPrinter {
public:
    explicit CWordWrapTextPrinter(const std::string& fontName = std::string());
    ~CWordWrapTextPrinter() = default;

    void SetMaxWidth(float width) override;
    float GetMaxWidth() const { return m_maxWidth; }
    void Layout() override;
    int32_t GetLineOffset(size_t line) override;

    void WrapWords();

private:
    float m_maxWidth = 2000.f;
};

} // namespace Orv
