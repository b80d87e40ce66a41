/*
 * Wraps text to a box, sizes the box to the text on request, and draws text widgets, tooltips and
 * lines. Setting text by entry or by key ends in SetText, which forgets the string key;
 * SetTextFromString then stores the key so that RefreshText can fetch the text again. The
 * printer's wrap width follows the box through SetWidth, and DrawOverlay sets it once more from
 * the screen box before printing.
 */
#include "Scenery/widget/TextWidget.h"

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "resources/IntlString.h"
#include "resources/Sprite.h"

namespace Orv {

namespace {

uint32_t Argb(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
}

} // namespace

CTextWidget::CTextWidget(IScene* scene, IWidget* parent, const std::string& subclass)
    : CWidget(scene, parent, subclass), m_printer("serif_28_euro") {
    m_printer.alignment = CENTER;
}

CTextWidget::~CTextWidget() = default;

// The text wraps inside the side margins: a width of 200 with margins of 10 and 10 wraps at 180.
void CTextWidget::SetWidth(float w) {
    CWidget::SetWidth(w);
    m_printer.SetMaxWidth(w - m_marginLeft - m_marginRight);
}

void CTextWidget::SetText(const std::string& text, const std::string& font) {
    // Plain text has no key, so a later RefreshText leaves it alone.
    m_textUid = GuidT<GUID_STRING>();
    m_textCode.clear();
    m_printer.SetFont(font);
    if (!m_autoWidth)
        m_printer.SetMaxWidth(GetWidth() - m_marginLeft - m_marginRight);
    m_printer.SetText(text);
    if (m_autoWidth) {
        // With margins of 5 and 5, a text 180 wide gives a box of 192. One 400 wide is held at the
        // default maximum of 300 and wraps at 290.
        const float w = m_printer.GetTextWidth() + 2.f + m_marginLeft + m_marginRight;
        SetWidth(w < m_maxWidth ? w : m_maxWidth);
    }
    // Measured after the width is settled, because the wrapping decides the height.
    if (m_autoHeight)
        SetHeight(m_printer.GetTextHeight() + m_marginTop + m_marginBottom);
    if (m_autoWidth) {
        // The wrapped text may be narrower than the box it was wrapped to.
        const float laidOut = m_printer.GetWidth() + 2.f + m_marginLeft + m_marginRight;
        if (GetWidth() > laidOut)
            SetWidth(laidOut);
    }
}

void CTextWidget::SetTextFromString(const TIntlText* entry, const std::string& font) {
    if (!entry)
        return;
    SetText(entry->text, font);
    // Stored after SetText, which would have cleared both fields.
    m_textUid = entry->uid;
    m_textCode = entry->type;
}

void CTextWidget::SetTextById(const GuidT<GUID_STRING>& uid, const std::string& code, const std::string& font) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    SetTextFromString(data ? data->m_strings.GetText(uid, code) : nullptr, font);
}

void CTextWidget::SetTextByUid(const std::string& uid, const std::string& code, const std::string& font) {
    SetTextById(GuidFromString(uid), code, font);
}

// Replaces only the words: font and box size stay, and a missing group or code keeps the old text.
void CTextWidget::RefreshText() {
    if (m_textUid.IsNull() || m_textCode.empty())
        return;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return;
    // Asking for a code of a known group adds it empty: look first.
    const CIntlString::TGroup* group = data->m_strings.GetGroup(m_textUid, false);
    if (!group)
        return;
    auto it = group->find(m_textCode);
    if (it != group->end())
        m_printer.SetText(it->second.text);
}

// The key goes too, otherwise RefreshText would bring the old text back. The box keeps its size.
void CTextWidget::ClearText() {
    m_textUid = GuidT<GUID_STRING>();
    m_textCode.clear();
    m_printer.SetText("");
}

void CTextWidget::SetMargins(float left, float right, float top, float bottom) {
    m_marginLeft = left;
    m_marginRight = right;
    m_marginTop = top;
    m_marginBottom = bottom;
    // Setting the same width again recomputes the wrap width from the margins just stored.
    SetWidth(GetWidth());
}

void CTextWidget::DrawOverlay() {
    const TRect box = GetScreenBoundingBox();
    // Positions are cut to whole pixels: a box at 10.6 with a margin of 2 starts its text at 12.
    const int x0 = int(box.x + m_marginLeft);
    const int y0 = int(box.y + m_marginTop);
    const int x1 = int(box.x + box.w - m_marginRight + 2.f);
    // The text wraps to the box as it stands on screen, but is drawn unscaled.
    m_printer.SetMaxWidth(float(x1 - x0));
    const uint8_t alpha = GetAlpha();
    // The alpha may include the parent's, and the shadow shares it, so both fade together.
    const uint32_t colour = Argb(alpha, rgba.Red, rgba.Green, rgba.Blue);
    if (shade)
        m_printer.DrawShadowed(float(x0), float(y0), 1.25f, colour,
                               Argb(alpha, m_shadowColor.Red, m_shadowColor.Green, m_shadowColor.Blue));
    else
        m_printer.Draw(float(x0), float(y0), colour);
}

CTooltipWidget::CTooltipWidget(IScene* scene, IWidget* parent, const std::string& subclass)
    : CTextWidget(scene, parent, subclass) {
    m_printer.alignment = CENTER;
    (void)m_tooltip;
}

CTooltipWidget::~CTooltipWidget() = default;

void CTooltipWidget::Draw(uint64_t now) {
    if (GetVisible() && GetAlpha() != 0)
        CWidget::Draw(now);
}

CLineWidget::~CLineWidget() = default;

void CLineWidget::Draw(uint64_t) {
    if (!GetVisible() || !m_sprite)
        return;
    const float t = float(m_sprite->GetHeight());
    m_thickness = t;
    // Both ends are moved in by half the thickness: a box of 100 by 20 at the origin with an image
    // 4 high runs from (0, 2) to (100, 18). A box as high as the image gives a level line.
    const TVec2f start(GetX(), GetY() + t * 0.5f);
    const TVec2f end(GetX() + GetWidth(), GetY() + GetHeight() - t * 0.5f);
    const TVec2f h = SegmentNormal(start, end) * (t * 0.5f);
    auto corner = [](const TVec2f& p) { return irr::core::vector3df(p.X, p.Y, 15.f); };
    const TColor_t c = GetColor();
    m_sprite->DrawQuad(irr::video::SColor(Argb(GetAlpha(), c.Red, c.Green, c.Blue)), corner(start + h),
                       corner(end + h), corner(end - h), corner(start - h));
}

CCharacterWidget::~CCharacterWidget() = default;

} // namespace Orv
