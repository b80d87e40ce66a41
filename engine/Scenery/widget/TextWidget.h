#pragma once
// Widgets that carry text or a plain role: the word-wrapped, optionally
// shadowed text widget, the tooltip (a text widget hidden while invisible or
// transparent), the line (the widget's image stretched as a thick line
// across its box) and the character portrait.
//
//   Orv::CTextWidget* t = new Orv::CTextWidget(scene, nullptr, "text");
//   t->SetAutoWidth(true);
//   t->SetAutoHeight(true);
//   t->SetTextById(groupUid, "TOOLTIP", "serif_28_euro");  // sizes the box to the text
//   t->Draw(now);                                           // image, text over it, children
#include <string>

#include "Scenery/widget/Widget.h"
#include "resources/TextPrinter.h"

namespace Orv {

struct TIntlText;

class CTextWidget : public CWidget {
public:
    CTextWidget(IScene* scene, IWidget* parent, const std::string& subclass);
    ~CTextWidget() override;

    void SetWidth(float w) override;
    void SetText(const std::string& text, const std::string& font) override;
    void RefreshText() override;
    void SetBilinearFlag(bool on) override { m_printer.smooth = on; }
    std::string GetText() override { return m_printer.GetText(); }
    void DrawOverlay() override;
    void SetTextById(const GuidT<GUID_STRING>& uid, const std::string& code, const std::string& font) override;
    void SetTextByUid(const std::string& uid, const std::string& code, const std::string& font) override;

    // --- new in CTextWidget -------------------------------------------------
    // The font only; the box keeps its size until the next SetText.
    virtual void SetFont(const std::string& name) { m_printer.SetFont(name); }
    // A null entry keeps the old text.
    virtual void SetTextFromString(const TIntlText* entry, const std::string& font);
    virtual void ClearText();
    virtual CBitmapFont* GetFont() { return m_printer.GetFont(); }
    virtual bool GetShade() { return shade; }
    // The switches and the maximum width act at the next SetText.
    virtual void SetAutoWidth(bool on) { m_autoWidth = on; }
    virtual void SetAutoHeight(bool on) { m_autoHeight = on; }
    virtual void SetMargins(float left, float right, float top, float bottom);
    virtual void SetTextAlign(EAlignType align) { m_printer.alignment = align; }
    virtual void SetMaxWidth(float w) { m_maxWidth = w; }
    virtual void SetShadowColor(const TColor_t& c) { m_shadowColor = c; }

    void SetShade(bool on) { shade = on; }
    float GetTextWidth() { return m_printer.GetTextWidth(); }
    float GetTextHeight() { return m_printer.GetTextHeight(); }

    const CWordWrapTextPrinter& GetPrinter() const { return m_printer; }
    const GuidT<GUID_STRING>& GetTextUid() const { return m_textUid; }
    const std::string& GetTextCode() const { return m_textCode; }

protected:
    TColor_t m_shadowColor{0, 0, 0, 255};
    CWordWrapTextPrinter m_printer;
    bool m_autoWidth = false;
    bool m_autoHeight = false;
    float m_maxWidth = 300.f;
    float m_marginLeft = 0.f, m_marginRight = 0.f, m_marginTop = 0.f, m_marginBottom = 0.f;
    GuidT<GUID_STRING> m_textUid;
    std::string m_textCode;
};

class CTooltipWidget : public CTextWidget {
public:
    CTooltipWidget(IScene* scene, IWidget* parent, const std::string& subclass);
    ~CTooltipWidget() override;

    // Neither the tooltip nor its children while it is hidden or transparent.
    void Draw(uint64_t now) override;

private:
    bool m_tooltip = true;
};

class CLineWidget : public CWidget {
public:
    using CWidget::CWidget;
    ~CLineWidget() override;

    // The image across the box from its top-left to its bottom-right corner,
    // as thick as the image is high; the box is taken in screen pixels.
    void Draw(uint64_t now) override;

    float GetThickness() const { return m_thickness; }

private:
    float m_thickness = 0.f;
};

// A character portrait: the game scene finds characters by this class.
class CCharacterWidget : public CWidget {
public:
    using CWidget::CWidget;
    ~CCharacterWidget() override;

    void Draw(uint64_t now) override { CWidget::Draw(now); }
};

} // namespace Orv
