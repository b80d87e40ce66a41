// The widget tables of the module "scenery": CWidget with the matrix it
// gives scripts, and the enumerations ALIGN and BLENDING.
#include <stdexcept>
#include <string>

#include <boost/python.hpp>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/widget/Widget.h"
#include "bindings/Registration.h"
#include "bindings/SceneryTables.h"
#include "bindings/ScriptArgs.h"
#include "resources/TextPrinter.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// The widget's result keeps the widget's own Python object alive.
typedef bp::with_custodian_and_ward_postcall<0, 1> TKeepsSelf;

// --- CWidget ---------------------------------------------------------------------------

TVec2f WidgetPositionProperty(CWidget& w) { return w.xy; }
// Returned by value, so a script gets its own vector: changing a field of w.Size alters that copy
// and leaves the widget as it was. Row 'Size' has no setter, so assigning to the property fails in
// Python as well.
TVec2f WidgetSizeProperty(CWidget& w) { return w.size; }
// The cast yields null both when there is no parent and when the parent is not a CWidget.
// WidgetRef turns null into an empty reference, which Boost.Python converts to None, so callers
// need no separate check here.
TScriptRef<CWidget> WidgetParent(CWidget& w) { return WidgetRef(dynamic_cast<CWidget*>(w.GetParent())); }

// Builds a fresh Python list on each call, so a script may reorder or edit the result without
// touching the widget. The points are a snapshot: after the widget moves, the script has to call
// GetRenderBox again.
bp::list WidgetRenderBox(CWidget& w) {
    bp::list out;
    // append converts each point through the Python class registered for TVec2f and stores a copy,
    // so the list holds no reference into the engine's container. That class has to be registered
    // before a script calls this row, otherwise the conversion raises TypeError.
    for (const TVec2f& p : w.GetRenderBox())
        out.append(p);
    return out;
}

// Colour bytes arrive as Python integers and are checked before they are
// narrowed.
void WidgetSetRed(CWidget& w, long long v) { w.SetRed(CheckByte(v, "SetRed", "red")); }
// The parameter is wider than a byte so that a bad number reaches CheckByte whole. Declared as
// uint8_t and cast, 300 would wrap to 44 and -1 to 255; here both throw std::invalid_argument,
// which Boost.Python turns into ValueError, and SetGreen is not called.
void WidgetSetGreen(CWidget& w, long long v) { w.SetGreen(CheckByte(v, "SetGreen", "green")); }
// The two strings serve only the error text, for example "SetBlue: argument blue must be a colour
// byte 0 to 255, not 256". Keep them equal to the row name and bp::arg name used in
// RegisterWidget, or the message will point scripts at a name they cannot find.
void WidgetSetBlue(CWidget& w, long long v) { w.SetBlue(CheckByte(v, "SetBlue", "blue")); }
// Both ends are accepted: 0 and 255 pass through unchanged, 256 does not. A Python integer too
// large even for long long fails earlier, while Boost.Python converts the argument, so this
// function is not entered.
void WidgetSetAlpha(CWidget& w, long long v) { w.SetAlpha(CheckByte(v, "SetAlpha", "alpha")); }

// Scripts hold animators as CAnimatorBase; the widget attaches a clone.
void WidgetAddCustomAnimator(CWidget& w, CAnimatorBase* animator) { w.AddCustomAnimator(animator); }


// What GetTransformMatrix gives a script: the widget's own local-to-screen
// matrix, read through the widget at every access rather than copied. A
// matrix taken earlier therefore shows the widget's current transform (rebuilt
// first when the widget moved since) and raises RuntimeError once the engine
// destroyed the widget instead of reading freed memory. The row keeps the
// widget's Python object alive as long as the matrix, so a widget the script
// made itself lives on with it.
class TWidgetMatrix {
public:
    // Takes a reference, so the handle starts with an existing widget. WidgetRef records the
    // address, a watch on the widget's lifetime and the text "widget '<id>'" for the error
    // message. That text is fixed here: if the id changes later, the error still shows the old
    // one.
    explicit TWidgetMatrix(CWidget& widget) : m_widget(WidgetRef(&widget)) {}

    // (m[row][0], m[row][1], m[row][2]), so that scripts read m[row][column].
    bp::tuple Row(int row) const {
        // get() must come first, as it throws XScriptObjectGone for a destroyed widget before the
        // pointer is used. It also decides which error wins: m[7] on a destroyed widget raises
        // RuntimeError, not IndexError. The reference m is used only within this call and must not
        // be stored, since the matrix belongs to the widget.
        const TMatrix3& m = m_widget.get()->GetTransformMatrix();
        // Guards the array access below. std::out_of_range becomes IndexError in Python, which is
        // also how Python's index-based iteration ends: "for row in m" asks for rows 0, 1 and 2
        // and stops at 3. Another exception type would make such a loop fail. Negative rows do not
        // count from the end, so m[-1] is an error.
        if (row < 0 || row > 2)
            throw std::out_of_range("TMatrix3: row must be 0 to 2, not " + std::to_string(row));
        // The three floats are copied into the tuple. After r = m[2], r keeps its numbers when the
        // widget moves, while a new m[2] shows the new ones. Python itself checks the column, so
        // m[0][3] raises IndexError, but m[0][-1] is the last column, unlike a negative row.
        return bp::make_tuple(m.m[row][0], m.m[row][1], m.m[row][2]);
    }

private:
    // A watching reference, not an owner: WidgetRef leaves m_owned empty even for a widget the
    // script made. Keeping such a widget alive is the job of TKeepsSelf on the GetTransformMatrix
    // row. Copying this object is cheap and harmless to the widget; the copies all read the same
    // one.
    TScriptRef<CWidget> m_widget;
};

// The result is returned by value and converted through the class that RegisterTransformMatrix
// sets up. That registration has to run before a script calls this row, though it may come after
// RegisterWidget, because Boost.Python looks converters up at the call.
TWidgetMatrix WidgetTransformMatrix(CWidget& w) {
    // The returned matrix is dropped on purpose of the call alone: the transform is brought up to
    // date now, not first at a later read. Row does not rely on this, since it asks the widget
    // again at every access.
    w.GetTransformMatrix();
    return TWidgetMatrix(w);
}

} // namespace

// Must run while the module being filled is the current Boost.Python scope, because class_ adds
// the name there. It also has to precede any class registered with CWidget as its base, and any
// use of MostDerivedClass that falls back to the CWidget class. The bp::arg names are part of the
// script interface: w.SetPosition(position=p) works, so renaming one breaks such calls.
void RegisterWidget() {
    // TScriptRef as holder makes each row check the widget: converting self calls get_pointer,
    // hence get(), which throws if the engine destroyed it. Bare member pointers such as
    // &CWidget::SetAngle therefore need no check of their own. noncopyable stops Boost.Python from
    // generating a converter that copies a CWidget, and no_init drops the default constructor so
    // that the __init__ row below is the one scripts get.
    bp::class_<CWidget, TScriptRef<CWidget>, boost::noncopyable>("CWidget", "A widget of a scene: one visible element.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeScriptWidget<CWidget>), "A widget of no scene, owned by the script.")
        .add_property("Position", &WidgetPositionProperty, "The position in the parent's space (read-only).")
        .add_property("Size", &WidgetSizeProperty, "The size (read-only).")
        .def("GetParent", &WidgetParent, bp::arg("self"), TKeepsSelf(),
             "The parent widget, or None; the widget stays alive as long as the result.")
        .def("BringToFront", &TNeedsScene<&CWidget::BringToFront>::Call, bp::arg("self"),
             "Moves the widget to the end of its sibling list (drawn last) (→ nothing).")
        .def("SendToBack", &TNeedsScene<&CWidget::SendToBack>::Call, bp::arg("self"),
             "Moves it to the start of the list (drawn first) (→ nothing).")
        .def("SetAngle", &CWidget::SetAngle, (bp::arg("self"), bp::arg("degrees")),
             "Sets the rotation in degrees.")
        .def("GetAngle", &CWidget::GetAngle, bp::arg("self"),
             "The rotation in degrees.")
        .def("GetScreenAngle", &CWidget::GetScreenAngle, bp::arg("self"),
             "Rotation on the screen in degrees, the parents' included (→ float).")
        .def("GetAngle360", &CWidget::GetAngle360, bp::arg("self"),
             "Rotation reduced to one turn, in degrees (→ float).")
        .def("SetWidth", &CWidget::SetWidth, (bp::arg("self"), bp::arg("width")),
             "Sets the width (size.x).")
        .def("GetWidth", &CWidget::GetWidth, bp::arg("self"),
             "The width (size.x).")
        .def("GetScreenPos", &CWidget::GetScreenPos, bp::arg("self"),
             "Screen position of the widget's origin (→ Vec2f).")
        .def("GetRenderBox", &WidgetRenderBox, bp::arg("self"),
             "The positions of the first four vertices of the screen polygon (→ list).")
        .def("SetHeight", &CWidget::SetHeight, (bp::arg("self"), bp::arg("height")),
             "Sets the height (size.y).")
        .def("GetHeight", &CWidget::GetHeight, bp::arg("self"),
             "The height (size.y).")
        .def("GetSize", &CWidget::GetSize, bp::arg("self"),
             "Copy of the size (→ Vec2f).")
        .def("SetColor", &CWidget::SetColor, (bp::arg("self"), bp::arg("color")),
             "Sets the colour with alpha.")
        .def("GetColor", &CWidget::GetColor, bp::arg("self"),
             "The colour with alpha.")
        .def("SetRed", &WidgetSetRed, (bp::arg("self"), bp::arg("red")),
             "Sets the red byte (0 to 255).")
        .def("GetRed", &CWidget::GetRed, bp::arg("self"),
             "The red byte.")
        .def("SetGreen", &WidgetSetGreen, (bp::arg("self"), bp::arg("green")),
             "Sets the green byte (0 to 255).")
        .def("GetGreen", &CWidget::GetGreen, bp::arg("self"),
             "The green byte.")
        .def("SetBlue", &WidgetSetBlue, (bp::arg("self"), bp::arg("blue")),
             "Sets the blue byte (0 to 255).")
        .def("GetBlue", &CWidget::GetBlue, bp::arg("self"),
             "The blue byte.")
        .def("SetAlpha", &WidgetSetAlpha, (bp::arg("self"), bp::arg("alpha")),
             "Sets the alpha byte (0 to 255).")
        .def("GetAlpha", &CWidget::GetAlpha, bp::arg("self"),
             "The alpha byte.")
        .def("SetAlphaF", &CWidget::SetAlphaF, (bp::arg("self"), bp::arg("alpha")),
             "Sets the alpha as 0 to 1.")
        .def("GetAlphaF", &CWidget::GetAlphaF, bp::arg("self"),
             "The alpha as 0 to 1.")
        .def("SetBlending", &CWidget::SetBlending, (bp::arg("self"), bp::arg("mode")),
             "Blending mode of the widget's sprite (BLENDING → nothing).")
        .def("SetVisible", &CWidget::SetVisible, (bp::arg("self"), bp::arg("visible")),
             "Shows or hides the widget.")
        .def("GetVisible", &CWidget::GetVisible, bp::arg("self"),
             "Whether the widget is shown.")
        .def("SetClickable", &CWidget::SetClickable, (bp::arg("self"), bp::arg("clickable")),
             "Lets the widget take clicks or not.")
        .def("GetClickable", &CWidget::GetClickable, bp::arg("self"),
             "Whether the widget takes clicks.")
        .def("SetPositionXY", &CWidget::SetPositionXY, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the position in the parent's space.")
        .def("SetPosition", &CWidget::SetPosition, (bp::arg("self"), bp::arg("position")),
             "Sets the position in the parent's space.")
        .def("GetPosition", &CWidget::GetPosition, bp::arg("self"),
             "The position in the parent's space.")
        // Registered twice, as scripts have always seen it; one operation.
        .def("GetScreenPos", &CWidget::GetScreenPos, bp::arg("self"),
             "Screen position of the widget's origin (→ Vec2f).")
        .def("GetX", &CWidget::GetX, bp::arg("self"),
             "The x of the position.")
        .def("GetY", &CWidget::GetY, bp::arg("self"),
             "The y of the position.")
        .def("SetX", &CWidget::SetX, (bp::arg("self"), bp::arg("x")),
             "Sets the x of the position.")
        .def("SetY", &CWidget::SetY, (bp::arg("self"), bp::arg("y")),
             "Sets the y of the position.")
        .def("SetScaleXY", &CWidget::SetScaleXY, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the scale.")
        .def("SetScale", &CWidget::SetScale, (bp::arg("self"), bp::arg("scale")),
             "Sets the scale.")
        .def("GetScale", &CWidget::GetScale, bp::arg("self"),
             "The scale.")
        .def("SetScaleX", &CWidget::SetScaleX, (bp::arg("self"), bp::arg("x")),
             "Sets the horizontal scale factor.")
        .def("SetScaleY", &CWidget::SetScaleY, (bp::arg("self"), bp::arg("y")),
             "Sets the vertical scale factor.")
        .def("GetScaleX", &CWidget::GetScaleX, bp::arg("self"),
             "The horizontal scale factor.")
        .def("GetScaleY", &CWidget::GetScaleY, bp::arg("self"),
             "The vertical scale factor.")
        .def("SetPivotXY", &CWidget::SetPivotXY, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "Sets the pivot.")
        .def("SetPivot", &CWidget::SetPivot, (bp::arg("self"), bp::arg("pivot")),
             "Sets the pivot.")
        .def("GetPivot", &CWidget::GetPivot, bp::arg("self"),
             "The pivot.")
        .def("GetCenter", &CWidget::GetCenter, bp::arg("self"),
             "Screen position of the widget's centre (→ Vec2f).")
        .def("SetCursor", &CWidget::SetCursor, (bp::arg("self"), bp::arg("cursor")),
             "The record's cursor name (text → nothing).")
        .def("SetRenderAfterUiTimer", &TNeedsScene<&CWidget::SetRenderAfterUiTimer>::Call, (bp::arg("self"), bp::arg("ms")),
             "Draw after the UI layer until scene time + ms (milliseconds (unsigned 64-bit) → nothing).")
        .def("CenterPivot", &CWidget::CenterPivot, bp::arg("self"),
             "Pivot := size × 0.5 (→ nothing).")
        .def("PointLocalToScreen", &CWidget::PointLocalToScreen, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "A point of the widget's space in screen coordinates.")
        .def("PointScreenToLocal", &CWidget::PointScreenToLocal, (bp::arg("self"), bp::arg("x"), bp::arg("y")),
             "A screen point in the widget's space.")
        .def("InvalidateMatrix", &CWidget::InvalidateMatrix, bp::arg("self"),
             "The transform is rebuilt at its next use (→ nothing).")
        .def("GetTransformMatrix", &WidgetTransformMatrix, bp::arg("self"), TKeepsSelf(),
             "The widget's own local-to-screen matrix (→ TMatrix3); it reads the widget's current transform "
             "at every access.")
        .def("InScreenArea", &CWidget::InScreenArea, (bp::arg("self"), bp::arg("x"), bp::arg("y"), bp::arg("ignore_visibility")),
             "Hit test against the click area (x, y floats, bool ignore visibility → bool).")
        .def("InScreenRect", &CWidget::InScreenRect, (bp::arg("self"), bp::arg("x"), bp::arg("y"), bp::arg("ignore_visibility")),
             "Hit test against the drawn polygon (x, y floats, bool ignore visibility → bool).")
        .def("AddAnimatorById", &TNeedsScene<&CWidget::AddAnimatorById>::Call, (bp::arg("self"), bp::arg("name")),
             "Adds a copy of the scene animator of that name (animator name text → nothing).")
        .def("AddCustomAnimator", &WidgetAddCustomAnimator, (bp::arg("self"), bp::arg("animator")),
             "Attaches a clone of a script-held animator (CAnimatorBase → nothing).")
        .def("GetAnimatorCount", &CWidget::GetAnimatorCount, bp::arg("self"),
             "The number of animators.")
        .def("GetRenderAnimatorCount", &CWidget::GetRenderAnimatorCount, bp::arg("self"),
             "The number of draw-time animators.")
        .def("ClearAnimators", &CWidget::ClearAnimators, bp::arg("self"),
             "Removes the animators.")
        .def("ClearRenderAnimators", &CWidget::ClearRenderAnimators, bp::arg("self"),
             "Removes the draw-time animators.")
        .def("ClearAnimatorsById", &CWidget::ClearAnimatorsById, (bp::arg("self"), bp::arg("name")),
             "Removes the animators of that name (animator name text → nothing).")
        .def("ClearAnimatorsByAnimatedField", &CWidget::ClearAnimatorsByAnimatedField, (bp::arg("self"), bp::arg("field")),
             "Removes the animators that drive that field (ANIMATORFIELD → nothing).")
        .def("SetTexture", &CWidget::SetTexture, (bp::arg("self"), bp::arg("uid")),
             "The text read as a GUID, then the widget's image is set to it (texture GUID text → nothing).")
        .def("SetText", &CWidget::SetText, (bp::arg("self"), bp::arg("text"), bp::arg("font")),
             "Text widgets; the base widget does nothing (text, font name text → nothing).")
        .def("SetTextByUid", &CWidget::SetTextByUid, (bp::arg("self"), bp::arg("uid"), bp::arg("code"), bp::arg("font")),
             "Text from the string table; the base widget does nothing (string uid text, string code text, font name text → nothing).")
        .def("GetText", &CWidget::GetText, bp::arg("self"),
             "Text widgets; the base widget raises the engine's abstract-call error (→ text).")
        .def("GetId", &CWidget::GetId, bp::arg("self"),
             "Copy of the widget's id (→ text).")
        .def("IsAnimated", &CWidget::IsAnimated, bp::arg("self"),
             "Whether the widget has running animators.")
        .def("GetUid", &CWidget::GetUid, bp::arg("self"),
             "The widget's identifier as GUID text (→ text).")
        .def("PlayVideo", &TNeedsScene<&CWidget::PlayVideo>::Call, (bp::arg("self"), bp::arg("name")),
             "Plays the resource \"data/video\" joined with name + \".ogv\", once, as a render animator (video name text → nothing).")
        .def("PlayVideoEx", &TNeedsScene<&CWidget::PlayVideoEx>::Call, (bp::arg("self"), bp::arg("animator"), bp::arg("name")),
             "The same under an animator name, whose end the scene hears (animator name text, video name text → nothing).")
        .def("SetRenderAfterUi", &CWidget::SetRenderAfterUi, (bp::arg("self"), bp::arg("on")),
             "Whether the widget is drawn after the interface layer.")
        .def("SetBilinearFlag", &CWidget::SetBilinearFlag, (bp::arg("self"), bp::arg("on")),
             "Texture filtering; the base widget does nothing (bool → nothing).")
        .def("SetClipWidget", &TNeedsScene<&CWidget::SetClipWidget>::Call, (bp::arg("self"), bp::arg("id")),
             "Clip by another widget's screen area (widget id text → nothing).")
        .def("AddPointToClickArea", &CWidget::AddPointToClickArea, (bp::arg("self"), bp::arg("point")),
             "Appends a point to the click polygon (Vec2f → nothing).")
        .def("ClearClickArea", &CWidget::ClearClickArea, bp::arg("self"),
             "Empties the click polygon (→ nothing).");
}

// The matrix scripts get from CWidget.GetTransformMatrix: nine floats read as
// m[row][column], points as row vectors, the translation in the last row.
void RegisterTransformMatrix() {
    // The Python name is TMatrix3, but the object held is a TWidgetMatrix. It must stay copyable,
    // as returning it by value to Python copies it into the new object. With __getitem__ alone,
    // m[0] = ... and len(m) raise TypeError. Worked example of the mapping: rows (2, 0, 0), (0, 3,
    // 0), (10, 20, 1) take the point (4, 5) to (4·2 + 10, 5·3 + 20) = (18, 35).
    bp::class_<TWidgetMatrix>("TMatrix3",
                              "A widget's local-to-screen matrix, read as m[row][column]: (x, y) maps to "
                              "(x·m[0][0] + y·m[1][0] + m[2][0], x·m[0][1] + y·m[1][1] + m[2][1]). Read-only; "
                              "scripts get it from CWidget.GetTransformMatrix.",
                              bp::no_init)
        .def("__getitem__", &TWidgetMatrix::Row, (bp::arg("self"), bp::arg("row")),
             "Row 0, 1 or 2 as a tuple of three floats (IndexError for another row).");
}

// Without export_values() the names exist only inside the enumeration: scripts write ALIGN.LEFT,
// and a bare LEFT is not added to the module.
void RegisterAlign() {
    // The numbers come from the C++ enumerators, so renumbering EAlignType needs no change here.
    // The list itself is kept by hand: an enumerator missing from it still converts to Python, but
    // as a value without a name.
    bp::enum_<EAlignType>("ALIGN").value("LEFT", LEFT).value("CENTER", CENTER).value("RIGH", RIGH);
}

// SetBlending takes an EBlendingMode, so this has to run before a script calls that row. Its order
// relative to RegisterWidget does not matter, as the row has no default argument to convert while
// it is being defined.
void RegisterBlending() {
    // Members behave as integers in Python, but the reverse does not hold: SetBlending(0) is
    // refused with an argument error, since only an instance of BLENDING converts back to
    // EBlendingMode.
    bp::enum_<EBlendingMode>("BLENDING").value("LIGHTEN", LIGHTEN).value("DARKEN", DARKEN).value("NORMAL", NORMAL);
}

} // namespace Scripting
} // namespace Orv
