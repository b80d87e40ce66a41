/*
 * Checks how the data records move between XML attributes and typed fields, and what two classes
 * built on them add. A typical test feeds a literal element through ReadFrom, compares fields,
 * then uses WrittenNames to pin which attributes Write emits and in what order. RoundTrip closes
 * the circle by reading a written element into a new record. Bad enum values are expected to throw
 * XXmlError part way, so those tests also look at what was already read or written. The last two
 * tests cover hook ownership in CHiddenObjectTemplate and its title lookup, which is state shared
 * by the whole class and so must be reset.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/HiddenObjectTemplate.h"
#include "data/InventoryItem.h"
#include "data/records/DragDrop.h"
#include "data/records/EffectBase.h"
#include "data/records/HiddenObject.h"
#include "data/records/Item.h"
#include "data/records/NavLink.h"
#include "data/records/Scene.h"

using namespace Generated;
using Orv::GuidT;

namespace {

// Text form of a GUID whose four 32-bit words are 1, 2, 3, 4. The middle groups are 16-bit halves:
// 0000-0002 makes word two, while 0000 and the leading 0003 of the last group make word three,
// leaving 00000004 as word four.
const char* const kG1 = "00000001-0000-0002-0000-000300000004";
// The form in which a null GUID is written. Unset uid fields still appear in the output, so tests
// compare against this text, not against a missing attribute.
const char* const kZero = "00000000-0000-0000-0000-000000000000";

// Names of the attributes of an element, joined by ",".
std::string Names(const pugi::xml_node& e) {
    std::string out;
    // The comma goes in only once out has text, so there is no leading separator and an element
    // without attributes gives "". Attributes are visited in document order, which makes every
    // comparison with this string a check of write order as well.
    for (pugi::xml_attribute a : e.attributes())
        out += (out.empty() ? "" : ",") + std::string(a.name());
    return out;
}

// Reads a record from the first element of xml.
template <class R>
R ReadFrom(const std::string& xml) {
    pugi::xml_document doc;
    // A parse failure is reported with the offending text but does not stop the function. Read
    // then gets whatever first_child returns, so a typo in a literal can also show up as later
    // field mismatches.
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    R r;
    r.Read(doc.first_child());
    // The document dies with this call, so callers can look only at the record. A test that needs
    // the element itself, or the state of a record after Read throws, has to build its own
    // document.
    return r;
}

// Writes a record into a fresh element; the attribute names in order.
template <class R>
std::string WrittenNames(const R& r, pugi::xml_document& doc) {
    // The element is left in the caller's document so that attribute values can be checked
    // afterwards with doc.child("Out"). That call finds the first child of the name, so pass a
    // fresh document for each record, or the values seen belong to the earlier one.
    pugi::xml_node e = doc.append_child("Out");
    r.Write(e);
    return Names(e);
}

// For callers that need only the names; the document is dropped on return.
template <class R>
std::string WrittenNames(const R& r) {
    pugi::xml_document doc;
    return WrittenNames(r, doc);
}

// A record written and read back equals (field by field, through check) the original.
template <class R>
R RoundTrip(const R& r) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Out");
    r.Write(e);
    // Reads from the same in-memory element that was just written. The values pass through
    // attribute text, but no XML is printed or parsed, so escaping is not exercised. Nothing is
    // compared here; the caller checks the fields it cares about.
    R back;
    back.Read(e);
    return back;
}

} // namespace

// --- MScene ------------------------------------------------------------------

TEST(SceneRecord, BareElementReadsDefaults) {
    MScene s = ReadFrom<MScene>("<Scene/>");
    EXPECT_TRUE(s.uid.IsNull());
    EXPECT_TRUE(s._parentuid.IsNull());
    EXPECT_TRUE(s.prev_ho_scene_uid.IsNull());
    EXPECT_EQ(s.music, "");
    EXPECT_EQ(s.skipcomics, ComicsMode_auto);
    EXPECT_EQ(s.hint, HintMode_auto);
    EXPECT_EQ(s.strategy, StrategyMode_auto);
    EXPECT_EQ(s.scenetype, SceneType_none);
    EXPECT_EQ(s.pk_effect, PocketEffectType_popup);
    EXPECT_EQ(s.frmsize, TVec2(0.f, 0.f));
    EXPECT_FALSE(s.pk_closebtn);
    EXPECT_TRUE(s.lframe && s.rframe && s.tframe && s.bframe);
    // The default for an absent order is -1, while an empty order attribute reads as 0, as the
    // table in the next test shows. Absent and empty are different inputs.
    EXPECT_EQ(s.order, -1);
    EXPECT_FALSE(s.dragdropmode);
    EXPECT_FALSE(s.dragdropbypivotmode);
    EXPECT_EQ(s.dragdropmodedistance, 20.f);
    // GUIDs, enums and vectors are written even at their defaults. Strings, flags, order and the
    // drag distance are left out while they hold the defaults checked above, which is why lframe
    // (true) and order (-1) are missing from this list.
    EXPECT_EQ(WrittenNames(s), "uid,skipcomics,hint,skip,help,inventory,strategy,scenetype,frmsize,"
                               "pk_effect,pk_zoom_start,pk_origin,_parentuid,prev_ho_scene_uid");
}

// Enum names match by exact case, and an unknown name falls back to the default without an error:
// 'True' gives auto and 'Pocket' gives none. An empty number or flag gives 0 or false, even where
// the default is -1 or true. A vector with one number, '10.5', gets 0 for the second, and a
// malformed GUID reads as null.
TEST(SceneRecord, ValueTable) {
    struct TCase {
        std::string attrs;
        std::function<void(const MScene&)> check;
    };
    const std::vector<TCase> cases = {
        {"skipcomics='True'", [](const MScene& s) { EXPECT_EQ(s.skipcomics, ComicsMode_auto); }},
        {"skipcomics='false' hint='true' help='false'", [](const MScene& s) {
             EXPECT_EQ(s.skipcomics, ComicsMode_false);
             EXPECT_EQ(s.hint, HintMode_true);
             EXPECT_EQ(s.help, HelpMode_false);
         }},
        {"scenetype='pocket'", [](const MScene& s) { EXPECT_EQ(s.scenetype, SceneType_pocket); }},
        {"scenetype='Pocket'", [](const MScene& s) { EXPECT_EQ(s.scenetype, SceneType_none); }},
        {"scenetype='notype'", [](const MScene& s) { EXPECT_EQ(s.scenetype, 14); }},
        {"pk_effect='zoom_d'", [](const MScene& s) { EXPECT_EQ(s.pk_effect, PocketEffectType_zoom_d); }},
        {"order=''", [](const MScene& s) { EXPECT_EQ(s.order, 0); }},
        {"lframe=''", [](const MScene& s) { EXPECT_FALSE(s.lframe); }},
        {"frmsize='640;480' pk_origin='10.5'", [](const MScene& s) {
             EXPECT_EQ(s.frmsize, TVec2(640.f, 480.f));
             EXPECT_EQ(s.pk_origin, TVec2(10.5f, 0.f));
         }},
        {"dragdropmodedistance='35.5' dragdropmode='yes'", [](const MScene& s) {
             EXPECT_EQ(s.dragdropmodedistance, 35.5f);
             EXPECT_TRUE(s.dragdropmode);
         }},
        {"uid='bad'", [](const MScene& s) { EXPECT_TRUE(s.uid.IsNull()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.attrs);
        // The row's text is pasted into the tag as it stands, hence the single quotes in the
        // table. The trace set up above names the failing row, since the checks run inside
        // lambdas.
        c.check(ReadFrom<MScene>("<Scene " + c.attrs + "/>"));
    }
}

TEST(SceneRecord, AttrChildrenAndFullRoundTrip) {
    // Fields may also come from Attr children, where id names the field and the text is its value.
    // When both forms are present the attribute wins: music stays "a" although the child says "b",
    // while _title and order exist only as children and are taken from there.
    MScene s = ReadFrom<MScene>(std::string("<Scene uid='") + kG1 +
                                "' music='a'><Attr id='_title'>Hall</Attr><Attr id='music'>b</Attr>"
                                "<Attr id='order'>4</Attr></Scene>");
    EXPECT_EQ(s.music, "a");
    EXPECT_EQ(s._title, "Hall");
    EXPECT_EQ(s.order, 4);

    // Gives each field that is omitted at its default some other value, so that Write has to emit
    // the complete list. The frame flags therefore become false, because true is their default.
    MScene full;
    full.uid = GuidT<Orv::GUID_SCENE>(1, 2, 3, 4);
    full.music = "theme";
    full.skipcomics = ComicsMode_true;
    full.inventory = InventoryMode_false;
    full.scenetype = SceneType_cardinal_ho;
    full.frmsize = TVec2(1.5f, 2.f);
    full.pk_effect = PocketEffectType_zoom;
    full.pk_closebtn = true;
    full.lframe = full.rframe = full.tframe = full.bframe = false;
    full.order = 7;
    full._title = "t";
    full._doc = "d";
    full._readablename = "r";
    full._parentuid = GuidT<Orv::GUID_SCENE>(5, 6, 7, 8);
    full._parent = "p";
    full.dragdropmode = full.dragdropbypivotmode = true;
    // Zero is a real setting here, not "unset". It differs from the default of 20, so it must be
    // written, and it must come back as 0 and not as 20.
    full.dragdropmodedistance = 0.f;
    full.prev_ho_scene_uid = GuidT<Orv::GUID_SCENE>(9, 9, 9, 9);
    EXPECT_EQ(WrittenNames(full),
              "uid,music,skipcomics,hint,skip,help,inventory,strategy,scenetype,frmsize,pk_effect,"
              "pk_zoom_start,pk_origin,pk_closebtn,lframe,rframe,tframe,bframe,order,_title,_doc,"
              "_readablename,_parentuid,_parent,dragdropmode,dragdropbypivotmode,"
              "dragdropmodedistance,prev_ho_scene_uid");
    MScene back = RoundTrip(full);
    EXPECT_EQ(back.uid, full.uid);
    EXPECT_EQ(back.music, "theme");
    EXPECT_EQ(back.inventory, InventoryMode_false);
    EXPECT_EQ(back.scenetype, SceneType_cardinal_ho);
    EXPECT_EQ(back.pk_effect, PocketEffectType_zoom);
    EXPECT_EQ(back.frmsize, full.frmsize);
    EXPECT_FALSE(back.bframe);
    EXPECT_EQ(back.order, 7);
    EXPECT_EQ(back._parent, "p");
    EXPECT_EQ(back.dragdropmodedistance, 0.f);
    EXPECT_EQ(back.prev_ho_scene_uid, full.prev_ho_scene_uid);
}

TEST(SceneRecord, WrittenAfterReadingUidAndType) {
    MScene s = ReadFrom<MScene>(std::string("<Scene uid='") + kG1 + "' scenetype='ho'/>");
    pugi::xml_document doc;
    EXPECT_EQ(WrittenNames(s, doc),
              "uid,skipcomics,hint,skip,help,inventory,strategy,scenetype,frmsize,pk_effect,"
              "pk_zoom_start,pk_origin,_parentuid,prev_ho_scene_uid");
    pugi::xml_node out = doc.child("Out");
    // Checks the text of the values, not only the names: enums go out as the lower-case words that
    // Read accepts, and a vector as two numbers joined by ";", so (0, 0) becomes "0;0".
    EXPECT_STREQ(out.attribute("uid").value(), kG1);
    EXPECT_STREQ(out.attribute("scenetype").value(), "ho");
    EXPECT_STREQ(out.attribute("hint").value(), "auto");
    EXPECT_STREQ(out.attribute("frmsize").value(), "0;0");
}

TEST(SceneRecord, BadEnumOnWriteKeepsEarlierAttributes) {
    MScene s;
    s.music = "m";
    // Value 14 has a name ('notype' in the table above), but 15 has none, so Write cannot turn it
    // into text and throws.
    s.scenetype = static_cast<SceneType>(15);
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Out");
    try {
        s.Write(e);
        FAIL() << "no throw";
    } catch (const Orv::XXmlError& err) {
        EXPECT_EQ(err.m_message, "Bad value for 'SceneType'");
    }
    // Write adds attributes one at a time and does not undo them on a throw. The list ends at
    // strategy, the attribute just before scenetype, so a caller that catches the error is left
    // with a partly filled element.
    EXPECT_EQ(Names(e), "uid,music,skipcomics,hint,skip,help,inventory,strategy");

    // Covers the remaining enums of the record. The -1 for hint checks that values below the range
    // are refused too. Each row starts from a new record, so the only bad field is the one its
    // setter changed, and the message must name that enum.
    const struct { std::function<void(MScene&)> set; const char* message; } enums[] = {
        {[](MScene& r) { r.skipcomics = static_cast<ComicsMode>(3); }, "Bad value for 'ComicsMode'"},
        {[](MScene& r) { r.hint = static_cast<HintMode>(-1); }, "Bad value for 'HintMode'"},
        {[](MScene& r) { r.skip = static_cast<SkipMode>(3); }, "Bad value for 'SkipMode'"},
        {[](MScene& r) { r.help = static_cast<HelpMode>(3); }, "Bad value for 'HelpMode'"},
        {[](MScene& r) { r.inventory = static_cast<InventoryMode>(3); }, "Bad value for 'InventoryMode'"},
        {[](MScene& r) { r.strategy = static_cast<StrategyMode>(3); }, "Bad value for 'StrategyMode'"},
        {[](MScene& r) { r.pk_effect = static_cast<PocketEffectType>(4); }, "Bad value for 'PocketEffectType'"},
    };
    for (const auto& c : enums) {
        MScene r;
        c.set(r);
        pugi::xml_document d;
        try {
            r.Write(d.append_child("Out"));
            // ADD_FAILURE lets the loop go on to the next row, where FAIL would leave the test at
            // once.
            ADD_FAILURE() << "no throw for " << c.message;
        } catch (const Orv::XXmlError& err) {
            EXPECT_EQ(err.m_message, c.message);
        }
    }
}

// --- MEffectBase ---------------------------------------------------------------

TEST(EffectRecord, RequiredAnimatorType) {
    // Unlike the scene enums, animatortype has no fallback on reading. An absent and an empty
    // attribute give the same "missing" message, while a name in the wrong case is reported as a
    // bad value with its text quoted.
    struct TCase { std::string attrs; const char* message; };
    const TCase cases[] = {
        {"", "Missing required attribute 'animatortype' for property '_AnimatorType'"},
        {"animatortype=''", "Missing required attribute 'animatortype' for property '_AnimatorType'"},
        {"animatortype='Envelope'", "Bad value 'Envelope' for property '_AnimatorType'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.attrs);
        pugi::xml_document doc;
        doc.load_string(("<Animator _name='n' attn='2' animatorfield='alpha' envelope='sin' _doc='d' "
                         "_tags='a b' " + c.attrs + "/>").c_str());
        // Declared outside the try block so that its half-read state can still be inspected after
        // the throw.
        MEffectBase r;
        try {
            r.Read(doc.first_child());
            ADD_FAILURE() << "no throw";
        } catch (const Orv::XXmlError& err) {
            EXPECT_EQ(err.m_message, c.message);
        }
        // The fields before animatortype were read; those after were not.
        EXPECT_EQ(r._name, "n");
        EXPECT_EQ(r.attn, 2.f);
        // The XML lists animatorfield, envelope, _doc and _tags ahead of animatortype, yet they
        // keep their defaults. Read follows the record's own field order, not the order in the
        // document, and the throw stops it at animatortype.
        EXPECT_EQ(r.animatorfield, AnimatorField_badvalue);
        EXPECT_EQ(r.envelope, EnvelopeType_linear);
        EXPECT_EQ(r._doc, "");
        EXPECT_TRUE(r._tags.empty());
    }
    // This word is itself one of the accepted names, so it reads as an ordinary value and does not
    // throw.
    MEffectBase bad = ReadFrom<MEffectBase>("<Animator animatortype='bad_animator_type'/>");
    EXPECT_EQ(bad.animatortype, _AnimatorType_bad_animator_type);
}

TEST(EffectRecord, ValueTable) {
    struct TCase {
        std::string attrs;
        std::function<void(const MEffectBase&)> check;
    };
    // The rows show the lenient fields: a wrongly cased animatorfield becomes badvalue instead of
    // throwing, and an empty a_end gives 0 although its default is 1. '1500ms' reads as 1500, with
    // the trailing letters ignored. Tags may be separated by a space or by ";".
    const std::vector<TCase> cases = {
        {"", [](const MEffectBase& r) {
             EXPECT_EQ(r.a_end, 1.f);
             EXPECT_EQ(r.p_end, 1.f);
             EXPECT_EQ(r.envelope, EnvelopeType_linear);
             EXPECT_EQ(r.animatortype, _AnimatorType_script);
         }},
        {"animatorfield='Alpha'", [](const MEffectBase& r) { EXPECT_EQ(r.animatorfield, AnimatorField_badvalue); }},
        {"animatorfield='blue' envelope='oscil'", [](const MEffectBase& r) {
             EXPECT_EQ(r.animatorfield, AnimatorField_blue);
             EXPECT_EQ(r.envelope, EnvelopeType_oscil);
         }},
        {"a_end='' p_end=''", [](const MEffectBase& r) {
             EXPECT_EQ(r.a_end, 0.f);
             EXPECT_EQ(r.p_end, 0.f);
         }},
        {"starttime='1500ms' duration=''", [](const MEffectBase& r) {
             EXPECT_EQ(r.starttime, 1500u);
             EXPECT_EQ(r.duration, 0u);
         }},
        {"_tags='a b'", [](const MEffectBase& r) { EXPECT_EQ(r._tags, (TTags{"a", "b"})); }},
        {"_tags='a;b'", [](const MEffectBase& r) { EXPECT_EQ(r._tags, (TTags{"a", "b"})); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.attrs);
        // The required animatortype is put in front of each row; without it Read would throw
        // before the row's own check could run.
        c.check(ReadFrom<MEffectBase>("<Animator animatortype='script' " + c.attrs + "/>"));
    }
}

TEST(EffectRecord, WriteBack) {
    MEffectBase r = ReadFrom<MEffectBase>(std::string("<Animator uid='") + kG1 + "' scene_uid='" +
                                          kG1 + "' animatortype='envelope'/>");
    // The three GUIDs and three enums are written regardless of value: next was never set and
    // still appears. Numbers, flags, strings and tags at their defaults are left out.
    EXPECT_EQ(WrittenNames(r), "uid,scene_uid,next,animatortype,animatorfield,envelope");

    r._name = "n";
    r.starttime = 1;
    r.duration = 2;
    r.speed = 3.f;
    r.a_start = 4.f;
    r.a_end = 5.f;
    r.p_start = 6.f;
    r.p_end = 7.f;
    r.auto_p_s = r.r_before = true;
    r.attn = 8.f;
    r.starty = 9.f;
    r.animatorfield = AnimatorField_scale_y;
    r.envelope = EnvelopeType_user;
    r._doc = "doc";
    // Given as b, a but written as "a;b" below, so the output does not depend on the order in
    // which tags were listed.
    r._tags = {"b", "a"};
    pugi::xml_document doc;
    EXPECT_EQ(WrittenNames(r, doc),
              "uid,scene_uid,_name,starttime,duration,speed,next,a_start,a_end,p_start,p_end,"
              "auto_p_s,r_before,attn,starty,animatortype,animatorfield,envelope,_doc,_tags");
    EXPECT_STREQ(doc.child("Out").attribute("_tags").value(), "a;b");
    MEffectBase back = RoundTrip(r);
    EXPECT_EQ(back._tags, (TTags{"a", "b"})); // the joined form reads back as two tags
    EXPECT_EQ(back.animatorfield, AnimatorField_scale_y);
    EXPECT_EQ(back.p_end, 7.f);
    EXPECT_TRUE(back.r_before);

    const struct { std::function<void(MEffectBase&)> set; const char* message; } enums[] = {
        {[](MEffectBase& e) { e.animatortype = static_cast<_AnimatorType>(6); }, "Bad value for '_AnimatorType'"},
        {[](MEffectBase& e) { e.animatorfield = static_cast<AnimatorField>(13); }, "Bad value for 'AnimatorField'"},
        {[](MEffectBase& e) { e.envelope = static_cast<EnvelopeType>(6); }, "Bad value for 'EnvelopeType'"},
    };
    for (const auto& c : enums) {
        MEffectBase e;
        c.set(e);
        pugi::xml_document d;
        try {
            e.Write(d.append_child("Out"));
            ADD_FAILURE() << "no throw for " << c.message;
        } catch (const Orv::XXmlError& err) {
            EXPECT_EQ(err.m_message, c.message);
        }
    }
}

// --- MNavLink --------------------------------------------------------------------

TEST(NavLinkRecord, ReadAndWrite) {
    MNavLink bare = ReadFrom<MNavLink>("<Edge/>");
    EXPECT_TRUE(bare.uid.IsNull() && bare.startuid.IsNull() && bare.startw.IsNull() &&
                bare.enduid.IsNull() && bare.endw.IsNull());
    EXPECT_TRUE(bare.allowreverse);
    EXPECT_TRUE(bare.autoresize);
    // Joining the six strings checks them in one go, since the sum is empty only if each part is.
    EXPECT_EQ(bare.id + bare.exprguid + bare.startid + bare.endid + bare.pass_sound_forward +
                  bare.pass_sound_backward,
              "");

    // The default is true, so these rows show that an explicit empty value turns the flag off,
    // while leaving the attribute out keeps it on. Both spellings of false are accepted, unlike
    // the enum words, which are case sensitive.
    const struct { const char* value; bool expected; } flags[] = {
        {"False", false}, {"false", false}, {"0", false}, {"", false}, {"True", true}, {"on", true},
    };
    for (const auto& f : flags)
        EXPECT_EQ(ReadFrom<MNavLink>(std::string("<Edge allowreverse='") + f.value + "'/>").allowreverse,
                  f.expected)
            << f.value;

    // Despite its name, exprguid is kept as plain text: braces and surrounding spaces survive, and
    // a value that is no GUID is not an error.
    MNavLink expr = ReadFrom<MNavLink>("<Edge exprguid=' {not-a-guid} '/>");
    EXPECT_EQ(expr.exprguid, " {not-a-guid} ");

    MNavLink few = ReadFrom<MNavLink>(std::string("<Edge startuid='") + kG1 + "' startw='" + kG1 +
                                      "' enduid='" + kG1 + "'/>");
    // The two flags are missing because they are true, their default. The next record sets both to
    // false with '0' and 'no', and there they do appear.
    EXPECT_EQ(WrittenNames(few), "uid,startuid,startw,enduid,endw");

    MNavLink full = ReadFrom<MNavLink>(
        "<Edge id='i' exprguid='e' startid='s' endid='d' allowreverse='0' autoresize='no' "
        "pass_sound_forward='f'><Attr id='pass_sound_backward'>b</Attr></Edge>");
    EXPECT_EQ(full.pass_sound_backward, "b");
    EXPECT_EQ(WrittenNames(full),
              "uid,id,exprguid,startid,startuid,startw,endid,enduid,endw,allowreverse,autoresize,"
              "pass_sound_forward,pass_sound_backward");
    MNavLink back = RoundTrip(full);
    EXPECT_FALSE(back.allowreverse);
    EXPECT_FALSE(back.autoresize);
    EXPECT_EQ(back.startid, "s");
}

// --- drag and drop -------------------------------------------------------------

TEST(DragDropRecords, WidgetRule) {
    MDragDropWidgetInfo bare = ReadFrom<MDragDropWidgetInfo>("<DragDrop/>");
    EXPECT_FALSE(bare.dropclickable);
    pugi::xml_document doc;
    // dropclickable defaults to false here, so it is left out until it is true; the full record
    // below writes it as "True" although it was read from '1'.
    EXPECT_EQ(WrittenNames(bare, doc), "uid,draguid,dropuid");
    EXPECT_STREQ(doc.child("Out").attribute("dropuid").value(), kZero);

    for (const char* t : {"true", "on", "yes", "y", "1"})
        EXPECT_TRUE(ReadFrom<MDragDropWidgetInfo>(std::string("<DragDrop dropclickable='") + t + "'/>")
                        .dropclickable)
            << t;
    EXPECT_FALSE(ReadFrom<MDragDropWidgetInfo>("<DragDrop dropclickable='False'/>").dropclickable);

    MDragDropWidgetInfo full = ReadFrom<MDragDropWidgetInfo>(
        std::string("<DragDrop uid='") + kG1 + "' draguid='" + kG1 +
        "' name='n' dropclickable='1' s_drop='a' s_drag='b' s_cancel='c'>"
        "<Attr id='s_baddrop'>print(1)</Attr></DragDrop>");
    EXPECT_EQ(full.s_baddrop, "print(1)");
    // A second document is needed because child("Out") would otherwise return the element written
    // for the bare record.
    pugi::xml_document d2;
    EXPECT_EQ(WrittenNames(full, d2),
              "uid,draguid,dropuid,name,dropclickable,s_drop,s_drag,s_cancel,s_baddrop");
    EXPECT_STREQ(d2.child("Out").attribute("dropclickable").value(), "True");
    MDragDropWidgetInfo back = RoundTrip(full);
    EXPECT_EQ(back.uid, full.uid);
    EXPECT_EQ(back.s_drag, "b");
}

TEST(DragDropRecords, InventoryRule) {
    MDragDropInventoryInfo r = ReadFrom<MDragDropInventoryInfo>(
        std::string("<ItemDrop uid='") + kG1 + "' draguid='" + kG1 +
        "' dropclickable='True' s_drag='x' s_drop='d' s_cancel='c' s_baddrop='b' name='n'/>");
    EXPECT_EQ(r.draguid, (GuidT<Orv::GUID_INVENTORY_ITEM>(1, 2, 3, 4)));
    // The input carries dropclickable and s_drag, but neither comes out again: this record does
    // not write them, unlike the widget record above. The order is also the record's own, with
    // name ahead of the scripts although the input had it last.
    EXPECT_EQ(WrittenNames(r), "uid,draguid,dropuid,name,s_drop,s_cancel,s_baddrop");
    EXPECT_EQ(WrittenNames(ReadFrom<MDragDropInventoryInfo>("<ItemDrop/>")), "uid,draguid,dropuid");
}

// --- MItem ---------------------------------------------------------------------

TEST(ItemRecord, ReadAndWrite) {
    MItem only = ReadFrom<MItem>(std::string("<Item uid='") + kG1 + "'/>");
    EXPECT_TRUE(only.consume);
    EXPECT_EQ(only.type, ItemType_norm);
    EXPECT_EQ(only.magic_slot, 0);
    EXPECT_TRUE(only.tex.IsNull());
    EXPECT_EQ(only.msg_tex_xy, TVec2(0.f, 0.f));
    pugi::xml_document doc;
    EXPECT_EQ(WrittenNames(only, doc), "uid,tex,msg_tex,msg_sh_tex,msg_tex_xy,msg_sh_tex_xy,type");
    EXPECT_STREQ(doc.child("Out").attribute("type").value(), "norm");

    // Unknown type names, whether wrongly cased or spelled with a hyphen, fall back to norm; only
    // 'compo_drop' with the underscore matches. Negative numbers are kept, both in magic_slot and
    // in vectors.
    const struct { const char* attrs; std::function<void(const MItem&)> check; } cases[] = {
        {"consume='False'", [](const MItem& r) { EXPECT_FALSE(r.consume); }},
        {"type='Group'", [](const MItem& r) { EXPECT_EQ(r.type, ItemType_norm); }},
        {"type='compo-drop'", [](const MItem& r) { EXPECT_EQ(r.type, ItemType_norm); }},
        {"type='compo_drop'", [](const MItem& r) { EXPECT_EQ(r.type, ItemType_compo_drop); }},
        {"type='magic' magic_slot='-3'", [](const MItem& r) {
             EXPECT_EQ(r.type, ItemType_magic);
             EXPECT_EQ(r.magic_slot, -3);
         }},
        {"msg_tex_xy='12;-4'", [](const MItem& r) { EXPECT_EQ(r.msg_tex_xy, TVec2(12.f, -4.f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        c.check(ReadFrom<MItem>(std::string("<Item ") + c.attrs + "/>"));
    }

    MItem consumeFalse = ReadFrom<MItem>("<Item consume='False' magic_slot='-3'/>");
    pugi::xml_document d2;
    EXPECT_EQ(WrittenNames(consumeFalse, d2),
              "uid,tex,msg_tex,msg_sh_tex,msg_tex_xy,msg_sh_tex_xy,consume,type,magic_slot");
    EXPECT_STREQ(d2.child("Out").attribute("consume").value(), "False");
    EXPECT_STREQ(d2.child("Out").attribute("magic_slot").value(), "-3");
    // An explicit 'True' is not remembered as having been given: it equals the default, so consume
    // is omitted. Reading and writing a file can thus drop attributes without changing their
    // meaning.
    EXPECT_EQ(WrittenNames(ReadFrom<MItem>("<Item consume='True'/>")),
              "uid,tex,msg_tex,msg_sh_tex,msg_tex_xy,msg_sh_tex_xy,type");

    MItem full = ReadFrom<MItem>(
        "<Item Id='key' DragIcon='i' sl='s' plural='1' multiquest='y' type='compo'>"
        "<Attr id='tex'>1-2-3-4-5</Attr></Item>");
    // Short groups are accepted and placed by position. Groups 2 and 3 are the halves of the
    // second word, 0x20003; group 4 is the high half of the third word, 0x40000; and 5 lands in
    // the fourth.
    EXPECT_EQ(full.tex, (GuidT<Orv::GUID_TEXTURE>(1, 0x20003, 0x40000, 5)));
    EXPECT_EQ(WrittenNames(full), "uid,Id,DragIcon,tex,msg_tex,msg_sh_tex,msg_tex_xy,msg_sh_tex_xy,sl,"
                                  "plural,multiquest,type");
    MItem back = RoundTrip(full);
    EXPECT_EQ(back.Id, "key");
    EXPECT_TRUE(back.plural && back.multiquest);
    EXPECT_EQ(back.type, ItemType_compo);

    MItem bad;
    bad.type = static_cast<ItemType>(5);
    pugi::xml_document d3;
    pugi::xml_node e = d3.append_child("Out");
    try {
        bad.Write(e);
        FAIL() << "no throw";
    } catch (const Orv::XXmlError& err) {
        EXPECT_EQ(err.m_message, "Bad value for 'ItemType'");
    }
    // type comes after the textures and positions, so those are already in the element when the
    // throw happens.
    EXPECT_EQ(Names(e), "uid,tex,msg_tex,msg_sh_tex,msg_tex_xy,msg_sh_tex_xy");

    Orv::CInventoryItem item;
    item.Read(pugi::xml_document().first_child()); // a null element reads the defaults
    item.Id = "name";
    item.tex = GuidT<Orv::GUID_TEXTURE>(1, 2, 3, 4);
    EXPECT_EQ(item.GetName(), "name");
    // The item hands out its ids as text: words 1, 2, 3, 4 format to kG1, and the uid, which was
    // not set, formats to the all-zero string.
    EXPECT_EQ(item.GetTextureUid(), kG1);
    EXPECT_EQ(item.GetUid(), kZero);
}

// --- MHiddenObject -------------------------------------------------------------

TEST(HiddenObjectRecord, ReadAndWrite) {
    MHiddenObject only = ReadFrom<MHiddenObject>(std::string("<Object uid='") + kG1 + "'/>");
    EXPECT_EQ(only.type, HiddenObjectType_norm);
    EXPECT_EQ(only.difficulty, HiddenObjectDifficulty_both);
    EXPECT_FALSE(only.complex || only.accessible || only.found);
    pugi::xml_document doc;
    EXPECT_EQ(WrittenNames(only, doc), "uid,w_uid,keywidget,lockwidget,pocketscene,type,difficulty");
    EXPECT_STREQ(doc.child("Out").attribute("type").value(), "norm");
    EXPECT_STREQ(doc.child("Out").attribute("difficulty").value(), "both");

    // An unknown or empty difficulty reads as both, the default, and not as norm, which is a
    // separate value. An unknown type, on the other hand, does read as norm.
    const struct { const char* attrs; std::function<void(const MHiddenObject&)> check; } cases[] = {
        {"difficulty='Challenge'", [](const MHiddenObject& r) { EXPECT_EQ(r.difficulty, HiddenObjectDifficulty_both); }},
        {"difficulty='challenge'", [](const MHiddenObject& r) { EXPECT_EQ(r.difficulty, HiddenObjectDifficulty_challenge); }},
        {"difficulty=''", [](const MHiddenObject& r) { EXPECT_EQ(r.difficulty, HiddenObjectDifficulty_both); }},
        {"difficulty='norm'", [](const MHiddenObject& r) { EXPECT_EQ(r.difficulty, HiddenObjectDifficulty_norm); }},
        {"type='Drag'", [](const MHiddenObject& r) { EXPECT_EQ(r.type, HiddenObjectType_norm); }},
        {"type='click'", [](const MHiddenObject& r) { EXPECT_EQ(r.type, HiddenObjectType_click); }},
        {"found='1'", [](const MHiddenObject& r) { EXPECT_TRUE(r.found); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        c.check(ReadFrom<MHiddenObject>(std::string("<Object ") + c.attrs + "/>"));
    }

    MHiddenObject found = ReadFrom<MHiddenObject>("<Object found='1'/>");
    pugi::xml_document d2;
    WrittenNames(found, d2);
    EXPECT_STREQ(d2.child("Out").attribute("found").value(), "True");

    MHiddenObject full = ReadFrom<MHiddenObject>(
        "<Object _name='vase' complex='1' accessible='1' type='pocket' difficulty='challenge' "
        "s_drag='1' s_drop='2' s_baddrop='3' s_clickonce='4' s_after='5' s_taking_after='6'>"
        "<Attr id='s_taking'>7</Attr></Object>");
    EXPECT_EQ(WrittenNames(full),
              "uid,w_uid,_name,complex,accessible,keywidget,lockwidget,pocketscene,s_drag,s_drop,"
              "s_baddrop,s_clickonce,s_after,s_taking_after,s_taking,type,difficulty");
    MHiddenObject back = RoundTrip(full);
    EXPECT_EQ(back._name, "vase");
    EXPECT_EQ(back.s_taking, "7");
    EXPECT_EQ(back.type, HiddenObjectType_pocket);
    EXPECT_EQ(back.difficulty, HiddenObjectDifficulty_challenge);

    // The messages say 'Type' and 'Difficulty', not the C++ enum names. The before column shows
    // the write order: type is written ahead of difficulty, so a bad difficulty leaves type in the
    // element, while a bad type stops before both.
    const struct { std::function<void(MHiddenObject&)> set; const char* message; const char* before; } bads[] = {
        {[](MHiddenObject& r) { r.type = static_cast<EHiddenObjectType>(4); }, "Bad value for 'Type'",
         "uid,w_uid,keywidget,lockwidget,pocketscene"},
        {[](MHiddenObject& r) { r.difficulty = static_cast<EHiddenObjectDifficulty>(3); },
         "Bad value for 'Difficulty'", "uid,w_uid,keywidget,lockwidget,pocketscene,type"},
    };
    for (const auto& c : bads) {
        MHiddenObject r;
        c.set(r);
        pugi::xml_document d;
        pugi::xml_node e = d.append_child("Out");
        try {
            r.Write(e);
            ADD_FAILURE() << "no throw";
        } catch (const Orv::XXmlError& err) {
            EXPECT_EQ(err.m_message, c.message);
        }
        EXPECT_EQ(Names(e), c.before);
    }
}

namespace {
// Deleter for the hook pointers: boost::shared_ptr calls it when the last owner lets go, and it
// records the id instead of freeing anything, since the pointers refer to a static array. The
// vector must outlive all the pointers.
struct TReleaseCounter {
    std::vector<int>* order;
    int id;
    void operator()(void*) const { order->push_back(id); }
};
} // namespace

TEST(HiddenObjectTemplate, HooksAreReleasedOnceLastToFirst) {
    // Declared outside the inner block because the deleters write to it while the templates are
    // being destroyed at the closing brace.
    std::vector<int> released;
    {
        Orv::CHiddenObjectTemplate t;
        for (int i = 0; i < Orv::CHiddenObjectTemplate::HOOK_COUNT; ++i) {
            // Only supplies non-null addresses, one per hook, so it needs at least HOOK_COUNT
            // elements.
            static int dummy[7];
            t.GetHook(static_cast<Orv::CHiddenObjectTemplate::EHook>(i)).object =
                boost::shared_ptr<void>(&dummy[i], TReleaseCounter{&released, i});
        }
        Orv::CHiddenObjectTemplate copy(t); // a second holder of every hook object
        EXPECT_TRUE(released.empty());
    }
    // copy is destroyed first, being declared last, and releases nothing because t still shares
    // the objects. Destroying t then runs the deleters from hook 6 down to hook 0. Seven entries,
    // not fourteen, show that copying shares the hook objects.
    EXPECT_EQ(released, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    Orv::CHiddenObjectTemplate fresh;
    EXPECT_EQ(fresh.GetHook(Orv::CHiddenObjectTemplate::HOOK_TAKING).name, "");
    EXPECT_FALSE(fresh.GetHook(Orv::CHiddenObjectTemplate::HOOK_TAKING).object);
    EXPECT_EQ(fresh.GetTitle(), nullptr);
}

TEST(HiddenObjectTemplate, ReadLooksUpTheTitle) {
    // The lookup belongs to the class, not to an instance, so it is cleared first to make the
    // result independent of earlier tests. Reading without a lookup still fills uid and leaves the
    // title null.
    Orv::CHiddenObjectTemplate::SetTitleLookup(nullptr);
    Orv::CHiddenObjectTemplate none = ReadFrom<Orv::CHiddenObjectTemplate>(
        std::string("<Object uid='") + kG1 + "'/>");
    EXPECT_EQ(none.GetTitle(), nullptr);
    EXPECT_EQ(none.uid, (GuidT<Orv::GUID_HIDDENOBJECT>(1, 2, 3, 4)));

    static int entry = 0;
    std::vector<std::string> asked;
    Orv::CHiddenObjectTemplate::SetTitleLookup(
        [&asked](const GuidT<Orv::GUID_STRING>& g, const std::string& code) -> Orv::TIntlText* {
            asked.push_back(Orv::GuidToString(g) + "/" + code);
            return g == GuidT<Orv::GUID_STRING>(1, 2, 3, 4) ? reinterpret_cast<Orv::TIntlText*>(&entry)
                                                             : nullptr;
        });
    Orv::CHiddenObjectTemplate titled = ReadFrom<Orv::CHiddenObjectTemplate>(
        std::string("<Object uid='") + kG1 + "'/>");
    Orv::CHiddenObjectTemplate untitled = ReadFrom<Orv::CHiddenObjectTemplate>("<Object/>");
    // Must be reset before the test ends, since the lambda holds a reference to the local asked.
    // The title found earlier stays in the record, as the next check shows.
    Orv::CHiddenObjectTemplate::SetTitleLookup(nullptr);
    EXPECT_EQ(titled.GetTitle(), reinterpret_cast<Orv::TIntlText*>(&entry));
    EXPECT_EQ(untitled.GetTitle(), nullptr);
    // Read asks once per record, passing the object's own uid as a string GUID with the code
    // "TITLE". A null uid is not skipped: the element without a uid still causes a request with
    // the all-zero GUID.
    EXPECT_EQ(asked, (std::vector<std::string>{std::string(kG1) + "/TITLE", std::string(kZero) + "/TITLE"}));
}
