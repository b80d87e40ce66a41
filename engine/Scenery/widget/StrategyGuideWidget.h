#pragma once
// The widget that shows the strategy guide (StrategyGuide.h) in a scene
// (widget subclass "strategyguide"). The arrows, frames, sheets and buttons
// of the book are ordinary widgets of the same scene, found once by their
// ids at the first draw; the widget prints the current page into them and
// turns clicks into page, chapter and picture navigation. Chapter 8 opens
// only once the player has visited the mini-game scene that unlocks it.
//
//   <Widget id="guide" subclass="strategyguide" xy="0;0" size="1366;768" .../>
//   <Widget id="text" .../> <Widget id="page_forward" cli="True" .../> ...
//
// A layout widget the scene lacks is reported once and every step that
// uses it is left out.
#include <string>

#include "Scenery/widget/StrategyGuide.h"
#include "Scenery/widget/Widget.h"
#include "resources/TextPrinter.h"

namespace Orv {
namespace stratguide {

class CStrategyGuideWidget : public CWidget {
public:
    // The layout widgets, by their index in kLayoutIds.
    enum ELayout {
        PAGE_BACK,
        PAGE_FORWARD,
        IMAGE_BACK,
        IMAGE_FORWARD,
        TEXT,
        TEXT2,
        TEXT1,
        LARGE_ILLUSTRATION,
        MINI_ILLUSTRATION,
        TOC_ROLL,
        NAV_TOC,
        BTG_ROLL,
        TITLE,
        MINI_ILLUSTRATION1,
        MINI_ILLUSTRATION2,
        MINI_ILLUSTRATION3,
        TABLE_OF_CONTENT_SHEET,
        REFERENCE,
        LAYOUT_COUNT
    };
    static const char* const kLayoutIds[LAYOUT_COUNT];

    // The chapter that is locked, the scene whose visit opens it and the
    // message shown while it is locked.
    static constexpr int kGatedChapter = 8;
    static const char* const kGateScene;
    static const char* const kGateMessage;

    CStrategyGuideWidget(IScene* scene, IWidget* parent, const std::string& subclass);
    ~CStrategyGuideWidget() override;

    void Read(const pugi::xml_node& element) override;
    // Frames first (the widget itself and its children), then the current
    // page of the current chapter (DrawContent); nothing while hidden.
    void Draw(uint64_t now) override;
    void DrawContent() override;
    bool OnMouseClick() override;

    // The first time only: finds the layout widgets, loads the book at the
    // width of "text", makes this widget clickable and opens the book's
    // current chapter.
    virtual void UpdateLayout();
    // Chapter i at its first page, with the contents' or the chapters' layout.
    virtual void OpenChapter(int i);

    // The layout widget, or null when the scene has none of that id (or
    // before the first draw).
    IWidget* Layout(ELayout which) const { return m_layout[which]; }
    // The chapter index of the link under the pointer at the last draw; -1: none.
    int GetHoveredLink() const { return m_hoveredLink; }
    void SetHoveredLink(int link) { m_hoveredLink = link; }
    // The printer of the page counter.
    COneLineTextPrinter& CounterPrinter() { return m_counter; }
    // Gives the "reference" widget one click expression that opens the
    // reference (none when the reference is not UTF-8 text).
    void SetReferenceClick(const std::string& reference);

private:
    bool GateOpen() const;

    int m_hoveredLink = -1;
    IWidget* m_layout[LAYOUT_COUNT] = {};
    bool m_laidOut = false;
    COneLineTextPrinter m_counter;
    // The last reference handed to "reference", and whether it had an expression.
    std::string m_reference;
    bool m_referenceSet = false;
};

// The click expression that opens the reference: the reference as a Python
// string literal made by the interpreter's repr, never pasted into source.
// False (out untouched) when the text is not UTF-8 or no interpreter runs.
bool MakeOpenReferenceExpression(const std::string& reference, std::string& out);

} // namespace stratguide
} // namespace Orv
