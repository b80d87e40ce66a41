# Every row of the modules "orv" and "scenery", called the way a game script
# calls it. The test that runs this file sets up a game scene with widgets
# on layer SCENE, a close-up on POCKET and a plain scene on DIALOG, then
# calls check_live(); after it destroyed those scenes it calls
# check_stale(). Each returns a list of failures (empty: all rows behave).
#
# For each row: a call with valid arguments (the argument values follow the
# row's signature; ARGS gives them where a generic value would not do), the
# expected result where the fixture fixes it (EXPECT), one call with an
# argument of the wrong type (TypeError), layers 10 and -1 where the row
# takes a layer (ValueError), and, once the scenes are gone, a call on a
# detached object (RuntimeError).
import re

import orv
import scenery

# The rows in their order of registration, per module and per class.
ORV_ROWS = None  # filled below
SCENERY_ROWS = None
CLASS_ROWS = None

SIGNATURE = re.compile(r"^(\w+)\((.*)\) -> (\w+)")
PARAM = re.compile(r"\((\w+)\)(\w+)")

LAYER_ROWS = {
    (orv, "GetScene"): "orv.GetScene(%d)",
    (orv, "ChangeSceneByGuid"): "orv.ChangeSceneByGuid(%d, '5a3e0001-0000-4000-8000-000000000001')",
    (orv, "ChangeScene"): "orv.ChangeScene(%d, 'loc/room')",
    (orv, "DestroyScene"): "orv.DestroyScene(%d)",
    (orv, "PauseGame"): "orv.PauseGame([%d], True)",
    (scenery, "QueryWidget"): "scenery.QueryWidget(%d, 'knob')",
}


def signature(function):
    """The parameters (type, name) and the result type from the row's docstring."""
    doc = (function.__doc__ or "").strip().splitlines()
    for line in doc:
        m = SIGNATURE.match(line.strip())
        if m:
            return PARAM.findall(m.group(2)), m.group(3)
    return None, None


class Fixture:
    """The objects of the test's scenes, taken while they are alive."""

    def __init__(self):
        self.knob = scenery.QueryWidget(orv.SCENELAYER.SCENE, "knob")
        self.frame = scenery.QueryWidget(orv.SCENELAYER.SCENE, "frame")
        self.game = orv.GetScene(orv.SCENELAYER.SCENE)
        self.pocket = orv.GetScene(orv.SCENELAYER.POCKET)
        self.plain = orv.GetScene(orv.SCENELAYER.DIALOG)
        self.path = scenery.AddPathAnimator(self.frame, 1000, 0)
        self.distort = scenery.AddDistortAnimator(self.frame, 2, 2)
        self.envelope = scenery.CEnvelopeAnimator()
        self.bezier = scenery.CBezierPath()
        self.item = orv.CInventoryItem()
        self.logger = orv.PyAppLogger()
        # Classes the scenes have no object of: objects a script makes itself.
        self.text = scenery.CTextWidget()
        self.strip = scenery.CInventoryWidget()
        self.tasks = scenery.CTasklistWidget()
        self.ui = scenery.CUIScene()


def value(kind, fx):
    """A valid argument of that type."""
    values = {
        "float": 1.5, "int": 1, "str": "knob", "bool": True, "list": [], "dict": {}, "object": None,
        "Vec2f": orv.Vec2f(1, 2), "TColor": orv.TColor(1, 2, 3, 4), "Angle": orv.Angle(),
        "CWidget": fx.knob, "CScene": fx.game, "CAnimatorBase": fx.envelope,
        "ANIMATORFIELD": scenery.ANIMATORFIELD.X, "BLENDING": scenery.BLENDING.NORMAL,
        "ALIGN": scenery.ALIGN.LEFT, "DIFFICULTY": orv.DIFFICULTY.NORMAL,
        "DIALOGRESULT": orv.DIALOGRESULT.YES,
    }
    return values[kind]


def self_of(cls, fx):
    """A live object of the class from the fixture, or None when it has none."""
    return {
        "CWidget": fx.knob, "CScene": fx.plain, "CBaseGameScene": fx.game, "CPocketScene": fx.pocket,
        "CBezierPath": fx.bezier, "CPathAnimator": fx.path, "CEnvelopeAnimator": fx.envelope,
        "CDistortAnimator": fx.distort, "CInventoryItem": fx.item, "PyAppLogger": fx.logger,
        "Angle": orv.Angle(), "Vec2f": orv.Vec2f(3, 4), "Vec2I32": orv.Vec2I32(), "TColor": orv.TColor(),
        "CTextWidget": fx.text, "CInventoryWidget": fx.strip, "CTasklistWidget": fx.tasks, "CUIScene": fx.ui,
    }.get(cls.__name__)


# Rows whose generic arguments would not do: the arguments to use (without self).
ARGS = {
    "orv.ChangePlayer": ("Tester", orv.DIFFICULTY.NORMAL),
    "orv.ChangeConfigPlayer": ("Tester",),
    "orv.LoadCheckpoint": ("no-such-checkpoint",),
    "orv.CheckpointExists": ("no-such-checkpoint",),
    "orv.GetScene": (orv.SCENELAYER.SCENE,),
    "orv.DestroyScene": (orv.SCENELAYER.TUTORIAL,),
    "orv.ChangeScene": (orv.SCENELAYER.TUTORIAL, "loc/room"),
    "orv.ChangeSceneByGuid": (orv.SCENELAYER.TUTORIAL, "0000000a-0000-0000-0000-0000000000a1"),
    "orv.PauseGame": ([orv.SCENELAYER.POCKET], False),
    "orv.SaveImage": (None,),
    "orv.SaveImageByName": (None, "picture"),
    "orv.YesNoBoxByGuidEx": ("not-a-uid", print, print),
    "orv.ActivateSceneLoadScript": ("loc", "no-such-script"),
    "orv.SetWallpaper": ("no/such/texture.png",),
    "orv.OS_OpenUrlFromFile": ("no-such-file.url",),
    "orv.WidgetIntersection": (None, None, 0.5),
    "orv.FinalizeItemUse": (None,),
    "scenery.QueryWidget": (orv.SCENELAYER.SCENE, "knob"),
    "scenery.AddParticles": (None, None, "none", 0.0, 0.0, 0, 0, False, 0),
    "scenery.AddEnvelopeAnimator": {"widget": None},
    "scenery.AddParticleAnimator": {"widget": None},
    "CWidget.SetTexture": ("7e000000-0000-0000-0000-000000000000",),
    "CWidget.PlayVideo": ("no-such-video",),
    "CWidget.PlayVideoEx": ("clip", "no-such-video"),
    "CWidget.SetText": ("words", "no-such-font"),
    "CWidget.SetTextByUid": ("not-a-uid", "code", "no-such-font"),
    "CWidget.GetText": None,  # the base widget has no text: the engine's error
    "CScene.InsertWidget": (None, None, None),
    "CScene.CallLater": (100000, print),
    "CScene.CallLaterParam": (100000, print, []),
    "CScene.AddAnimation": None,  # keyword arguments only: covered by its own tests
    "CScene.OnVictory": (),
    "Vec2f.Swap": (orv.Vec2f(),),
    "Vec2f.Rotate": (orv.Angle(),),
    "PyAppLogger.write": ("row table\n",),
}

# Results the fixture fixes (others must only run without an error). The
# rows run in their table order with the generic arguments, so a getter
# reads what the setter before it stored.
EXPECT = {
    "orv.IsDebugMode": False, "orv.IsDebugUI": False, "orv.IsSurveyBuild": False, "orv.GetLang": "EN",
    "orv.GetEditionCode": "std", "orv.GetLanguage": "EN", "orv.GetPlatform": "win32",
    "orv.CheckpointExists": False, "orv.LoadCheckpoint": False, "orv.SaveImageByName": False,
    "orv.WidgetIntersection": False, "orv.GetTaskList": [],
    "scenery.GetTextureUid": "00000000-0000-0000-0000-000000000000",
    "CWidget.GetId": "knob", "CWidget.GetUid": "00000000-0000-0000-0000-000000000b02",
    "CWidget.GetWidth": 1.5, "CWidget.GetHeight": 1.5, "CWidget.GetRed": 1, "CWidget.GetAlpha": 1,
    "CWidget.GetX": 1.0, "CWidget.GetY": 2.0, "CWidget.GetScaleX": 1.5, "CWidget.GetVisible": True,
    "CWidget.GetClickable": True,
    "CScene.GetId": "loc/plain", "CScene.GetStoryline": "loc", "CScene.GetFlag": True, "CScene.GetString": "knob",
    "CScene.IsDragActive": False, "CScene.GetDragId": "",
    "CBezierPath.AddPointsF": None, "Vec2f.Length": 5.0, "Vec2f.Dot": 11.0,
    "CInventoryItem.GetName": "",
    "CUIScene.GetTaskTexts": [],
}


def rows_of(owner):
    """(label, callable, class or None) of the owner's rows in registration order."""
    out = []
    if isinstance(owner, type):
        for name, member in owner.__dict__.items():
            if name.startswith("__") or not callable(member) and not isinstance(member, property):
                continue
            out.append(("%s.%s" % (owner.__name__, name), member, owner))
    else:
        for name, member in owner.__dict__.items():
            if name.startswith("__") or isinstance(member, type):
                continue
            if callable(member):
                out.append(("%s.%s" % (owner.__name__, name), member, None))
    return out


def classes():
    for module in (orv, scenery):
        for name, member in module.__dict__.items():
            if isinstance(member, type) and not issubclass(member, int):
                yield member


def wrong_value(kind):
    """A value no row's converter takes for that type."""
    return 1.5 if kind in ("str", "list", "dict", "CWidget", "CScene", "CAnimatorBase") else "text"


def call(label, member, cls, fx, args):
    if isinstance(member, property):
        return member.fget(args[0])
    if isinstance(args, dict):
        return member(**args)
    return member(*args)


def valid_args(label, member, cls, fx):
    """The row's arguments with self first, or None when the fixture cannot call it."""
    own = ARGS.get(label, ...)
    if isinstance(own, dict):
        return own
    params, _ = signature(member) if not isinstance(member, property) else ([("self", "self")], None)
    if params is None:
        return None
    if own is None:
        return None
    if cls is not None:
        me = self_of(cls, fx)
        if me is None:
            return None
        if own is ...:
            return [me] + [value(kind, fx) for kind, _ in params[1:]]
        return [me] + list(own)
    if own is ...:
        return [value(kind, fx) for kind, _ in params]
    return own


def check_live(fx):
    failures = []

    def fail(text):
        failures.append(text)

    owners = [orv, scenery] + list(classes())
    called = 0
    for owner in owners:
        for label, member, cls in rows_of(owner):
            args = valid_args(label, member, cls, fx)
            # Only the rows of classes the fixture has no object of, and the
            # rows other tests call with their keyword arguments or engine
            # errors, go without a valid call.
            if args is None and label not in ARGS and (cls is None or self_of(cls, fx) is not None):
                fail("%s: no valid call" % label)
            called += args is not None
            # The valid call.
            if args is not None:
                try:
                    result = call(label, member, cls, fx, args)
                except Exception as e:
                    fail("%s: raised %s: %s" % (label, type(e).__name__, e))
                else:
                    if label in EXPECT and result != EXPECT[label]:
                        fail("%s: gave %r, not %r" % (label, result, EXPECT[label]))
            # One argument of the wrong type.
            if isinstance(member, property) or isinstance(args, dict):
                continue
            params, _ = signature(member)
            if params is None:
                continue
            typed = [i for i, (kind, _) in enumerate(params) if kind != "object"]
            base = list(args) if args is not None else [value(k, fx) if k in ("float", "int", "str", "bool") else None
                                                        for k, _ in params]
            if typed:
                i = typed[-1] if cls is None or len(typed) == 1 else typed[1]
                bad = list(base)
                bad[i] = wrong_value(params[i][0])
            else:
                bad = list(base) + [object()]
            try:
                member(*bad)
            except TypeError:
                pass
            except Exception as e:
                fail("%s with %r: raised %s, not TypeError" % (label, bad, type(e).__name__))
            else:
                fail("%s with %r: no TypeError" % (label, bad))

    if called < 270:
        fail("only %d rows called" % called)

    for (module, name), text in LAYER_ROWS.items():
        for layer in (10, -1):
            try:
                eval(text % layer)
            except ValueError as e:
                if "0 to 9" not in str(e):
                    fail("%s: %s" % (name, e))
            except Exception as e:
                fail("%s(%d): raised %s, not ValueError" % (name, layer, type(e).__name__))
            else:
                fail("%s(%d): no ValueError" % (name, layer))
    return failures


def check_stale(fx):
    """Every method of the widget, scene and animator classes on a detached object."""
    failures = []
    stale = {"CWidget": fx.knob, "CScene": fx.game, "CAnimatorBase": fx.path, "CBezierPath": fx.path}
    for cls in classes():
        holder = None
        for base in cls.__mro__:
            if base.__name__ in stale:
                holder = stale[base.__name__]
                break
        if holder is None:
            continue
        for label, member, _ in rows_of(cls):
            try:
                if isinstance(member, property):
                    member.fget(holder)
                else:
                    params, _ = signature(member)
                    member(holder, *[value(k, fx) if k in ("float", "int", "str", "bool") else None
                                     for k, _ in (params or [("self", "self")])[1:]])
            except RuntimeError as e:
                if "no longer exists" not in str(e):
                    failures.append("%s: %s" % (label, e))
            except Exception as e:
                failures.append("%s on a detached object: raised %s: %s" % (label, type(e).__name__, e))
            else:
                failures.append("%s on a detached object: no RuntimeError" % label)
    return failures


# The members of each class of "scenery", in the order scripts see them.
CLASS_MEMBERS = {
    "CWidget": "Position Size GetParent BringToFront SendToBack SetAngle GetAngle GetScreenAngle GetAngle360 "
               "SetWidth GetWidth GetScreenPos GetRenderBox SetHeight GetHeight GetSize SetColor GetColor SetRed "
               "GetRed SetGreen GetGreen SetBlue GetBlue SetAlpha GetAlpha SetAlphaF GetAlphaF SetBlending "
               "SetVisible GetVisible SetClickable GetClickable SetPositionXY SetPosition GetPosition GetX GetY "
               "SetX SetY SetScaleXY SetScale GetScale SetScaleX SetScaleY GetScaleX GetScaleY SetPivotXY "
               "SetPivot GetPivot GetCenter SetCursor SetRenderAfterUiTimer CenterPivot PointLocalToScreen "
               "PointScreenToLocal InvalidateMatrix GetTransformMatrix InScreenArea InScreenRect AddAnimatorById "
               "AddCustomAnimator GetAnimatorCount GetRenderAnimatorCount ClearAnimators ClearRenderAnimators "
               "ClearAnimatorsById ClearAnimatorsByAnimatedField SetTexture SetText SetTextByUid GetText GetId "
               "IsAnimated GetUid PlayVideo PlayVideoEx SetRenderAfterUi SetBilinearFlag SetClipWidget "
               "AddPointToClickArea ClearClickArea",
    "CTextWidget": "SetMaxWidth SetTextByUid SetAutoHeight SetAutoWidth SetMargins SetTextAlign SetShade "
                   "GetTextWidth GetTextHeight GetShade SetShadowColor",
    "CInventoryWidget": "ScrollLeft ScrollRight",
    "CTasklistWidget": "TaskDown TaskUp SetBilinearFlag ResetScrollPos",
    "Dependency": "",
    "CScene": "SceneType GetScriptObject GetId GetUid GetTime InsertWidget StartDragByWidgetId SetFlag GetFlag "
              "SetString GetString CallLater ClearAnimatorsScene ClearRenderAnimatorsScene SchedulerClear "
              "CallLaterParam PlayerClickSkip CopyAnimatorById GetWidgetUnderCursor IsDragActive GetDragId "
              "SetDragStart SetGripPosition GetStoryline AddAnimation TryShowTooltipForWidget SetDragDropMode "
              "SetDragDropByPivotMode SetDragDropModeDistance GetListWidgetId GetFirstWidget SetDragCorrection "
              "OnVictory OnSkipDown SetTimeAutoComplete SetTimeAutoCompleteWithSkip SetFlagUseAutoMiniGame "
              "SetFlagManualActivateMiniGame ManualMinigameActivate",
    "CUIScene": "GetTaskCount GetTaskText GetTaskTexts Hide_Skip",
    "CPocketScene": "ClosePocketLater",
    "CBaseGameScene": "SetHintMode SetHelpMode SetUIMode",
    "CHiddenScene": "GetFirstComplexHO GetFirstComplexHOKeyWidget GetFirstComplexHOLockWidget GetCompletedHOCount",
    "CCharacterDialogScene": "",
    "CBaseHiddenScene": "",
    "CAnimatorBase": "",
    "CBezierPath": "AddPointsV AddPointsF",
    "CPathAnimator": "",
    "CEnvelopeAnimator": "SetAmplEnd SetParamStart SetParamEnd SetStart SetDuration",
    "CDistortAnimator": "AddEmitter",
    "TMatrix3": "",
}
# Members this build does not offer (see the notes of the script modules).
NOT_BUILT = set()


def check_names():
    """Every class of "scenery" with its members in order; nothing more, nothing less."""
    failures = []
    seen = [name for name, member in scenery.__dict__.items()
            if not name.startswith("__") and isinstance(member, type) and not issubclass(member, int)]
    for name in seen:
        if name not in CLASS_MEMBERS:
            failures.append("class %s is not in the table" % name)
    for name, members in CLASS_MEMBERS.items():
        cls = getattr(scenery, name, None)
        if cls is None:
            failures.append("class %s is not in the module" % name)
            continue
        want = [m for m in members.split() if "%s.%s" % (name, m) not in NOT_BUILT]
        got = [m for m in cls.__dict__ if not m.startswith("__")]
        if got != want:
            failures.append("%s: members %s, not %s" % (name, got, want))
    return failures


def check_docs():
    """Every class and row of both modules has a docstring, and every row a
    Python signature that names its arguments (argN only for the object a
    constructor makes)."""
    failures = []
    internal = {"__module__", "__doc__", "__dict__", "__weakref__", "__instance_size__",
                "__safe_for_unpickling__", "__getinitargs__", "__getstate__", "__setstate__",
                "__reduce__", "__getstate_manages_dict__"}

    def check(label, name, member):
        if isinstance(member, property):
            if not (member.__doc__ or "").strip():
                failures.append("%s: no docstring" % label)
            return
        if type(member).__module__ != "Boost.Python":
            return
        lines = [line.strip() for line in (member.__doc__ or "").splitlines() if line.strip()]
        sigs = [line for line in lines if line.startswith(name + "(") and ") -> " in line]
        if not sigs:
            failures.append("%s: no Python signature" % label)
        if lines and lines[0].endswith("(tuple args, dict kwds) :"):
            # Keyword arguments only: the docstring names every keyword, then says what the row does.
            rest = lines[1:]
            if len(sigs) != 1 or "=" not in sigs[0] or len(rest) < 2:
                failures.append("%s: keywords or docstring missing" % label)
            return
        for sig in sigs:
            if not sig.endswith(" :"):
                failures.append("%s: no docstring for %s" % (label, sig))
            for i, (_, arg) in enumerate(PARAM.findall(sig)):
                if re.match(r"arg\d+$", arg) and not (name == "__init__" and i == 0):
                    failures.append("%s: argument %d has no name in %s" % (label, i + 1, sig))

    for module in (orv, scenery):
        for name, member in module.__dict__.items():
            if name.startswith("__"):
                continue
            if isinstance(member, type):
                if issubclass(member, int):
                    continue
                if not (member.__doc__ or "").strip():
                    failures.append("class %s: no docstring" % name)
                for key, value in member.__dict__.items():
                    if key not in internal:
                        check("%s.%s" % (name, key), key, value)
            else:
                check("%s.%s" % (module.__name__, name), name, member)
    return failures
