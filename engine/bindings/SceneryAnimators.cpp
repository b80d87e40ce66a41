// The animator part of the module "scenery": the animator factories and
// the animator classes. Factories never raise for a bad keyword value they
// can check: they write "Bad animator, ..." to the application log and
// attach nothing. A value of the wrong type is a Python exception.
#include <list>
#include <string>

#include <boost/python.hpp>
#include <boost/python/object/add_to_namespace.hpp>
#include <boost/python/raw_function.hpp>

#include "Scenery/animator/DistortAnimator.h"
#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/animator/TextureSequencer.h"
#include "Scenery/scene/BaseScene.h"
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "Scenery/core/IScene.h"
#include "Scenery/widget/Widget.h"
#include "platform/Log.h"
#include "bindings/Registration.h"
#include "bindings/SceneryTables.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Lets Python scripts animate widgets: a factory checks its arguments, builds an animator, fills
// in its timing and hands it to a widget. The envelope and texture-sequence factories read keyword
// dictionaries, the first mostly through a helper with fallbacks, the second through one that
// insists on a value. The path and distortion factories take ordinary arguments and return a
// reference to the animator; the named-path variants all end in one function that looks up the
// path. Registration binds the factories and the animator classes, whose constructors make
// animators owned by the script instead of a widget.
bool Given(const bp::dict& kwargs, const char* name) { return kwargs.has_key(name); }

// The fallback covers only an absent keyword. A value of the wrong type makes extract throw a
// Python TypeError, and an explicit None counts as given, so for a number it raises too.
template <class T>
T Take(const bp::dict& kwargs, const char* name, T fallback) {
    if (!Given(kwargs, name))
        return fallback;
    return bp::extract<T>(kwargs[name])();
}

// Only writes the log line; the caller must still return by itself, or it would go on with the bad
// value.
void BadAnimator(const char* reason) { GetAppLog().BeginError() << "Bad animator, " << reason; }

// Mistakes in the call itself, such as a missing widget= or a wrong type, raise in Python, while a
// bad field, range or timing is logged and gives None. The script's result is None on success as
// well, so it cannot tell the two apart by the return value.
bp::object AddEnvelopeAnimator(bp::tuple args, bp::dict kwargs) {
    // raw_function passes positional arguments through unchecked, so they are refused here.
    // throw_error_already_set leaves by a C++ exception, which is why no return follows it.
    if (bp::len(args) != 0) {
        PyErr_SetString(PyExc_TypeError, "AddEnvelopeAnimator takes keyword arguments only");
        bp::throw_error_already_set();
    }
    if (!Given(kwargs, "widget")) {
        PyErr_SetString(PyExc_TypeError, "AddEnvelopeAnimator needs widget=");
        bp::throw_error_already_set();
    }
    const bp::object widgetArg = kwargs["widget"];
    // None is accepted quietly and attaches nothing. It has to be handled before the extract
    // below, because Boost.Python converts None to a null pointer and check() would pass, leaving
    // a null to dereference.
    if (widgetArg.is_none())
        return bp::object();
    bp::extract<CWidget*> asWidget(widgetArg);
    if (!asWidget.check()) {
        PyErr_SetString(PyExc_TypeError, "AddEnvelopeAnimator: widget= must be a CWidget or None");
        bp::throw_error_already_set();
    }
    CWidget* widget = asWidget();
    RequireScene(*widget);

    boost::shared_ptr<CEnvelopeAnimator> e(new CEnvelopeAnimator());
    // A widget without a scene leaves scene_uid as the constructor set it.
    if (IScene* scene = widget->GetScene())
        e->scene_uid = scene->uid;
    // A field outside the table would bind no setter; refused like a missing one.
    const int field = Take<int>(kwargs, "field", -1);
    // The fallback -1 fails the range test as well. An enumerator valued above AnimatorField_blue
    // would be refused here, so extending the enumeration means moving this bound.
    if (!Given(kwargs, "field") || field < 0 || field > Generated::AnimatorField_blue) {
        BadAnimator("field=scenery.ANIMATORFIELD.* not set");
        return bp::object();
    }
    e->animatorfield = static_cast<Generated::AnimatorField>(field);
    // The keyword has a trailing underscore because from is a reserved word in Python. The zeros
    // here are only placeholders: a missing from_ or to is refused further down.
    e->a_start = Take<float>(kwargs, "from_", 0.f);
    e->a_end = Take<float>(kwargs, "to", 0.f);
    // Passing the animator's own value as the fallback keeps the constructor's default when the
    // keyword is absent; attn works the same way.
    e->_name = Take<std::string>(kwargs, "name", e->_name);
    e->attn = Take<float>(kwargs, "attn", e->attn);
    if (Given(kwargs, "start_y")) {
        float y = Take<float>(kwargs, "start_y", 0.f);
        if (y < e->a_start)
            y = e->a_start;
        if (y > e->a_end)
            y = e->a_end;
        e->starty = y;
    }
    e->envelope = static_cast<Generated::EnvelopeType>(Take<int>(kwargs, "envelope", 0));
    e->p_start = 0.f;
    e->p_end = 1.f;
    e->auto_p_s = false;
    if (!Given(kwargs, "from_") || !Given(kwargs, "to")) {
        BadAnimator("must have from_/to=, OR fromx/tox=, OR fromy/toy=");
        return bp::object();
    }

    // The start is signed: zero or more is a start time, while a negative one means the animator
    // starts at 0 and is rewound by that amount.
    const int64_t start = Take<int64_t>(kwargs, "start", 0);
    if (start >= 0) {
        e->starttime = static_cast<uint64_t>(start);
    } else {
        e->starttime = 0;
        // Negating start + 1 and adding 1 afterwards avoids overflow for the smallest int64_t,
        // whose magnitude does not fit the signed type. For -250 this gives 249 and then 250.
        e->SetRewind(static_cast<uint64_t>(-(start + 1)) + 1);
    }
    e->SetLoop(Take<bool>(kwargs, "loop", false));
    const bool hasSpeed = Given(kwargs, "speed");
    const bool hasDuration = Given(kwargs, "duration");
    // With both keywords, each value is stored as given; with one alone, the other is derived or
    // set to 0.
    if (hasSpeed && hasDuration) {
        e->speed = Take<float>(kwargs, "speed", 0.f);
        e->duration = Take<uint64_t>(kwargs, "duration", 0);
    } else if (hasDuration) {
        e->duration = Take<uint64_t>(kwargs, "duration", 0);
        // Tested before the division that derives the speed. A duration of 500 gives a speed of
        // 1/500 = 0.002.
        if (e->duration == 0) {
            BadAnimator("duration 0");
            return bp::object();
        }
        e->speed = 1.f / static_cast<float>(e->duration);
    } else if (hasSpeed) {
        // The check that follows is written as a negated >= so that it also refuses NaN, for which
        // every ordered comparison is false; a plain < would let it through.
        e->speed = Take<float>(kwargs, "speed", 0.f);
        // A negative speed has no course either: refused like zero.
        if (!(e->speed >= 0.000001f)) {
            BadAnimator("speed too small or 0");
            return bp::object();
        }
        // A script may not pass duration 0 alone, but 0 is what is stored when only the speed is
        // given.
        e->duration = 0;
    } else {
        BadAnimator("must have duration= OR speed=");
        return bp::object();
    }
    // The widget receives the animator only after all checks have passed; each earlier return
    // drops the last shared pointer and so deletes the half-filled animator.
    widget->AddAnimator(e);
    return bp::object();
}

// --- paths ----------------------------------------------------------------------------

// Attaches a path animator to the widget; the widget owns it.
CPathAnimator* AttachPath(CWidget* widget, const CBezierPath* path, uint64_t start, uint64_t duration,
                          bool followAngle, float offsetDegrees, bool forward) {
    boost::shared_ptr<CPathAnimator> a(new CPathAnimator());
    // A null path is allowed: AddPathAnimator passes one, and the animator then keeps the path it
    // was constructed with.
    if (path)
        a->SetPath(*path);
    a->starttime = start;
    a->duration = duration;
    a->SetFollowAngle(followAngle);
    // Scripts give degrees and the animator takes radians; the factor is pi / 180, so 90 becomes
    // about 1.5708.
    a->SetAngleOffset(offsetDegrees * 0.0174532924f);
    a->SetForward(forward);
    widget->AddAnimator(a);
    // The raw pointer stays valid after the local shared pointer is gone because the widget took
    // its share in AddAnimator. Returning before that call would leave it dangling.
    return a.get();
}

// The animator belongs to the widget; the script gets a checked reference.
TScriptRef<CAnimatorBase> AddPathAnimator(CWidget* widget, uint64_t duration, uint64_t start) {
    // Python's None arrives as a null widget and gives an empty reference instead of an exception.
    if (!widget)
        return TScriptRef<CAnimatorBase>();
    RequireScene(*widget);
    // The script passes duration before start, but AttachPath takes start first. Both are
    // uint64_t, so the compiler would not notice a swap.
    return AnimatorRef(AttachPath(widget, nullptr, start, duration, true, 0.f, true));
}

TScriptRef<CAnimatorBase> FollowPathAngleOffsetDir(CWidget* widget, const std::string& name, uint64_t start,
                                                   uint64_t duration, bool followAngle, float offsetDegrees,
                                                   bool forward) {
    // The scene requirement is applied before the path lookup, so it holds even when the name
    // turns out to be unknown.
    if (widget)
        RequireScene(*widget);
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CBezierPath path;
    // A null widget, absent game data and an unknown path name all end in the same empty reference
    // with nothing attached. The order matters, since data must be tested before it is used for
    // the lookup.
    if (!widget || !data || !data->m_bezierPaths.FindByName(name, path))
        return TScriptRef<CAnimatorBase>();
    return AnimatorRef(AttachPath(widget, &path, start, duration, followAngle, offsetDegrees, forward));
}

// This and FollowPath only fill in defaults, forward and for FollowPath also offset 0, so a change
// in FollowPathAngleOffsetDir reaches all three script functions.
TScriptRef<CAnimatorBase> FollowPathAngleOffset(CWidget* widget, const std::string& name, uint64_t start,
                                                uint64_t duration, bool followAngle, float offsetDegrees) {
    return FollowPathAngleOffsetDir(widget, name, start, duration, followAngle, offsetDegrees, true);
}

TScriptRef<CAnimatorBase> FollowPath(CWidget* widget, const std::string& name, uint64_t start, uint64_t duration,
                                     bool followAngle) {
    return FollowPathAngleOffsetDir(widget, name, start, duration, followAngle, 0.f, true);
}

// --- distortion ---------------------------------------------------------------------

TScriptRef<CAnimatorBase> AddDistortAnimator(CWidget* widget, unsigned rows, unsigned columns) {
    if (!widget)
        return TScriptRef<CAnimatorBase>();
    RequireScene(*widget);
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the
    // limit. A grid of 256 by 256 is exactly 65536 and still allowed.
    if (uint64_t(rows) * columns > 65536) {
        BadAnimator("distort grid above 65536 points");
        return TScriptRef<CAnimatorBase>();
    }
    boost::shared_ptr<CDistortAnimator> d(new CDistortAnimator(rows, columns));
    if (IScene* scene = widget->GetScene())
        d->scene_uid = scene->uid;
    // The grid goes in as a render animator, through a different call than the envelope and path
    // animators use.
    widget->AddRenderAnimator(d);
    // Attaching a grid also changes these settings of the widget itself, and this function keeps
    // no copy of the old values.
    widget->tex_filter = Generated::TextureFilteringMode_true;
    widget->i_tex_filter = false;
    widget->i_alpha = false;
    return AnimatorRef(d.get());
}

// --- flip-books -----------------------------------------------------------------------

// The keyword's value; a missing one is a script error at the call.
bp::object Required(const bp::dict& kwargs, const char* name) {
    // The counterpart of Take without a fallback: it raises a TypeError that names the missing
    // keyword, so an absent key never reaches the lookup below.
    if (!kwargs.has_key(name)) {
        PyErr_Format(PyExc_TypeError, "AddAnimation needs %s=", name);
        bp::throw_error_already_set();
    }
    return kwargs[name];
}

bp::object SceneAddAnimation(bp::tuple args, bp::dict kwargs) {
    // args[0] is the scene the method was called on; an object of another type makes the extract
    // raise. The index is valid because SceneAddAnimationFunction demands at least one argument.
    CBaseScene& scene = bp::extract<CBaseScene&>(args[0])();
    RequireLayer(scene);
    // The scene itself counts as a positional argument, hence 1 here where AddEnvelopeAnimator
    // compares with 0.
    if (bp::len(args) != 1) {
        PyErr_SetString(PyExc_TypeError, "AddAnimation takes keyword arguments only");
        bp::throw_error_already_set();
    }
    TSequenceRecord r;
    // The keywords are read one by one, so with several missing the exception names the first in
    // this order. Nothing is attached until all have been read.
    r.path = TPathTemplate(bp::extract<std::string>(Required(kwargs, "path"))());
    r.delays = bp::extract<uint64_t>(Required(kwargs, "delays"))();
    r.loop = bp::extract<bool>(Required(kwargs, "loop"))();
    r.forward = bp::extract<bool>(Required(kwargs, "forward"))();
    r.pingpong = bp::extract<bool>(Required(kwargs, "pingpong"))();
    r.start = bp::extract<int>(Required(kwargs, "start"))();
    r.smooth = bp::extract<bool>(Required(kwargs, "smooth"))();
    r.smooth_part = bp::extract<float>(Required(kwargs, "smooth_part"))();
    r.leave_last = bp::extract<bool>(Required(kwargs, "leave_last"))();
    r.name = bp::extract<std::string>(Required(kwargs, "name"))();
    r.framerate = bp::extract<float>(Required(kwargs, "framerate"))();
    // Times from the script are held at the end of the clock rather than
    // wrap round to the past.
    const auto later = [](uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    // The script's starttime counts from the scene's present time. At scene time 5000, a starttime
    // of 200 and a duration of 1000 give startTime 5200 and endTime 6200.
    r.startTime = later(scene.GetTime(), bp::extract<uint64_t>(Required(kwargs, "starttime"))());
    const uint64_t duration = bp::extract<uint64_t>(Required(kwargs, "duration"))();
    // A duration of 0 stores endTime 0 rather than the start time, which keeps that case apart
    // from a computed end.
    r.endTime = duration != 0 ? later(r.startTime, duration) : 0;
    const std::string id = bp::extract<std::string>(Required(kwargs, "widget"))();
    std::list<CWidget*> found;
    // The search fills a list, but only its front widget gets the sequence, even if more share the
    // id.
    scene.FindWidgetsById(id, found);
    // An id no widget has: nothing to play it on.
    if (!found.empty() && found.front())
        found.front()->AddRenderAnimator(TAnimatorPtr(new CTextureSequencer(r)));
    return bp::object();
}

} // namespace

// The minimum of one argument makes Boost.Python refuse a call without the scene object, which
// SceneAddAnimation relies on.
bp::object SceneAddAnimationFunction() { return bp::raw_function(&SceneAddAnimation, 1); }

// Python enumerations made by enum_ derive from int, so AddEnvelopeAnimator can read field= as an
// int and check its range itself.
void RegisterAnimatorField() {
    using namespace Generated;
    bp::enum_<AnimatorField>("ANIMATORFIELD")
        .value("X", AnimatorField_x)
        .value("Y", AnimatorField_y)
        .value("ANGLE", AnimatorField_angle)
        .value("WIDTH", AnimatorField_width)
        .value("HEIGHT", AnimatorField_height)
        .value("SCALE", AnimatorField_scale)
        .value("SCALE_X", AnimatorField_scale_x)
        .value("SCALE_Y", AnimatorField_scale_y)
        .value("ALPHA", AnimatorField_alpha)
        .value("RED", AnimatorField_red)
        .value("GREEN", AnimatorField_green)
        .value("BLUE", AnimatorField_blue);
}

// bp::scope() is the module being initialized, so this must run inside the module body. A raw
// function has no generated signature, so its docstring lists the keywords by hand.
void RegisterAnimatorFactories() {
    bp::objects::add_to_namespace(bp::scope(), "AddEnvelopeAnimator", bp::raw_function(&AddEnvelopeAnimator),
            "AddEnvelopeAnimator(widget=, field=, from_=, to=, name='', attn=, start_y=, envelope=0, start=0, "
            "loop=False, duration= or speed=) -> None\n\n"
            "Attaches an envelope animator to the widget (keyword arguments only).");
    bp::def("AddDistortAnimator", &AddDistortAnimator, (bp::arg("widget"), bp::arg("rows"), bp::arg("columns")),
            "Attaches a distortion grid to the widget and returns it.");
    bp::def("AddPathAnimator", &AddPathAnimator, (bp::arg("widget"), bp::arg("duration"), bp::arg("start")),
            "Attaches an empty path animator to the widget and returns it.");
    // The argument names are part of the script interface: path= carries the path's name as text,
    // though the C++ parameter is called name.
    bp::def("FollowPath", &FollowPath,
            (bp::arg("widget"), bp::arg("path"), bp::arg("start"), bp::arg("duration"), bp::arg("follow_angle")),
            "Moves the widget along the named path; the animator, or None without such a path.");
    bp::def("FollowPathAngleOffset", &FollowPathAngleOffset,
            (bp::arg("widget"), bp::arg("path"), bp::arg("start"), bp::arg("duration"), bp::arg("follow_angle"),
             bp::arg("angle_offset")),
            "FollowPath with an angle offset in degrees.");
    bp::def("FollowPathAngleOffsetDir", &FollowPathAngleOffsetDir,
            (bp::arg("widget"), bp::arg("path"), bp::arg("start"), bp::arg("duration"), bp::arg("follow_angle"),
             bp::arg("angle_offset"), bp::arg("forward")),
            "FollowPathAngleOffset with a direction (forward or backward along the path).");
}

namespace {

// An animator a script makes: its own, on no widget.
template <class T>
TScriptRef<CAnimatorBase> MakeOwnedAnimator() {
    // Owned makes the reference the script's own, in contrast to AnimatorRef in the factories,
    // whose animator belongs to the widget.
    return TScriptRef<CAnimatorBase>::Owned(new T());
}

} // namespace

// The order matters: Boost.Python needs a base class registered before a class that lists it in
// bases, so CAnimatorBase and CBezierPath come ahead of CPathAnimator.
void RegisterAnimatorClasses() {
    // no_init suppresses the default constructor, leaving the added __init__ to build the object
    // through MakeOwnedAnimator. noncopyable keeps Boost.Python from registering a conversion that
    // copies the animator.
    bp::class_<CAnimatorBase, TScriptRef<CAnimatorBase>, boost::noncopyable>("CAnimatorBase",
                                                                             "An animator (no members).", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwnedAnimator<CAnimatorBase>),
             "An animator of no widget, owned by the script.");
    bp::class_<CBezierPath>("CBezierPath", "A Bezier path.", bp::init<>(bp::arg("self"), "An empty path."))
        .def("AddPointsV", &CBezierPath::AddPointsV, (bp::arg("self"), bp::arg("point"), bp::arg("tangent")),
             "Appends a path point with its tangent.")
        .def("AddPointsF", &CBezierPath::AddPointsF,
             (bp::arg("self"), bp::arg("x"), bp::arg("y"), bp::arg("tangent_x"), bp::arg("tangent_y")),
             "Appends a path point with its tangent.");
    // With CBezierPath as a second base, AddPointsV and AddPointsF can be called directly on a
    // path animator.
    bp::class_<CPathAnimator, bp::bases<CAnimatorBase, CBezierPath>, boost::noncopyable>(
        "CPathAnimator", "An animator moving a widget along a path.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwnedAnimator<CPathAnimator>),
             "A path animator of no widget, owned by the script.");
    // AddEnvelopeAnimator returns None, so its result gives no access to these setters; an object
    // constructed here does.
    bp::class_<CEnvelopeAnimator, bp::bases<CAnimatorBase>, boost::noncopyable>("CEnvelopeAnimator",
                                                                                "An envelope animator.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwnedAnimator<CEnvelopeAnimator>),
             "An envelope animator of no widget, owned by the script.")
        .def("SetAmplEnd", &CEnvelopeAnimator::SetAmplEnd, (bp::arg("self"), bp::arg("value")),
             "The field's value at the end.")
        .def("SetParamStart", &CEnvelopeAnimator::SetParamStart, (bp::arg("self"), bp::arg("value")),
             "The envelope parameter at the start.")
        .def("SetParamEnd", &CEnvelopeAnimator::SetParamEnd, (bp::arg("self"), bp::arg("value")),
             "The envelope parameter at the end.")
        .def("SetStart", &CEnvelopeAnimator::SetStart, (bp::arg("self"), bp::arg("ms")),
             "The start time in milliseconds.")
        .def("SetDuration", &CEnvelopeAnimator::SetDuration, (bp::arg("self"), bp::arg("ms")),
             "The duration in milliseconds.");
    // The neutral values of AddEmitter differ: attenuation 1 but decay 0 mean no fading. A
    // frequency of about 6.28, which is 2 pi, makes one full oscillation per second.
    bp::class_<CDistortAnimator, bp::bases<CAnimatorBase>, boost::noncopyable>("CDistortAnimator",
                                                                               "A distortion animator.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeOwnedAnimator<CDistortAnimator>),
             "A distortion animator of no widget, owned by the script.")
        .def("AddEmitter", &CDistortAnimator::AddEmitter,
             (bp::arg("self"), bp::arg("x"), bp::arg("y"), bp::arg("frequency"), bp::arg("amplitude"),
              bp::arg("attenuation"), bp::arg("decay"), bp::arg("wave_number")),
             "Starts a distortion wave at (x, y) in the widget's own units: frequency in radians per second, "
             "amplitude in local units, attenuation (1: none), decay in ms (0: none), wave number in radians "
             "per local unit.");
}

} // namespace Scripting
} // namespace Orv
