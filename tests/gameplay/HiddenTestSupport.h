#pragma once
// The hidden-object tests' bench: a scene folder with a real hiddens.xml and
// widgets.xml in a temporary data tree, the scene's Python script, a real
// game data object over the tree, and a host of hidden-object states that
// records the completed scenes.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Scenery/scene/SceneTestSupport.h"
#include "Scenery/widget/WidgetSet.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/HiddenScene.h"
#include "platform/Random.h"
#include "support/TempFolder.h"

namespace HoTest {

using Orv::GuidT;

inline GuidT<Orv::GUID_HIDDENOBJECT> H(unsigned n) { return GuidT<Orv::GUID_HIDDENOBJECT>(0x40000000u, 0, 0, n); }
inline GuidT<Orv::GUID_WIDGET> W(unsigned n) { return GuidT<Orv::GUID_WIDGET>(0x30000000u, 0, 0, n); }
inline std::string HText(unsigned n) { return Orv::GuidToString(H(n)); }
inline std::string WText(unsigned n) { return Orv::GuidToString(W(n)); }

// One "Object" element of hiddens.xml.
struct TObject {
    unsigned n = 0;       // uid H(n), object widget W(n)
    std::string name;
    std::string type = "norm";
    bool complex = false;
    bool accessible = true;
    unsigned key = 0;     // key widget W(key), 0: none
    unsigned lock = 0;    // lock / zone widget W(lock), 0: none
    std::string pocket;   // pocket scene uid text
    std::string scripts;  // further attributes (s_taking="...")
};

// An object of the kind; a drag object locked with its key and lock, a
// click object locked with its lock (locks and keys: widgets 0 = none).
inline TObject MakeObject(unsigned n, const std::string& name, const std::string& type = "norm", unsigned key = 0,
                          unsigned lock = 0) {
    TObject o;
    o.n = n;
    o.name = name;
    o.type = type;
    o.accessible = type != "drag" && type != "click";
    o.key = key;
    o.lock = lock;
    return o;
}

// A saved state list: object n (in the order given) found / accessible as
// the tests say.
template <class TFound, class TAccessible>
Orv::IHiddenObjectHost::TStateList MakeStates(const std::vector<unsigned>& objects, TFound found,
                                               TAccessible accessible) {
    Orv::IHiddenObjectHost::TStateList list;
    for (unsigned n : objects) {
        Orv::CHiddenObjectIngame s;
        s.uid = H(n);
        s.found = found(n);
        s.accessible = accessible(n);
        list.push_back(s);
    }
    return list;
}

inline std::string ObjectXml(const TObject& o) {
    std::string s = "<Object uid=\"" + HText(o.n) + "\" w_uid=\"" + WText(o.n) + "\" _name=\"" + o.name +
                    "\" type=\"" + o.type + "\" complex=\"" + (o.complex ? "True" : "False") +
                    "\" accessible=\"" + (o.accessible ? "True" : "False") + "\"";
    if (o.key)
        s += " keywidget=\"" + WText(o.key) + "\"";
    if (o.lock)
        s += " lockwidget=\"" + WText(o.lock) + "\"";
    if (!o.pocket.empty())
        s += " pocketscene=\"" + o.pocket + "\"";
    return s + " " + o.scripts + "/>";
}

// A 20 x 20 widget W(n) at (x, y).
inline std::string WidgetXml(unsigned n, float x, float y, const std::string& subclass = "") {
    return "<Widget uid=\"" + WText(n) + "\" id=\"w" + std::to_string(n) + "\" xy=\"" + std::to_string(int(x)) + ";" +
           std::to_string(int(y)) + "\" size=\"20;20\" rgba=\"255;255;255;255\"" +
           (subclass.empty() ? "" : " subclass=\"" + subclass + "\"") + "/>";
}

// The scene folder data/locations/<folder>: scene.xml of type ho (extra
// attributes appended), hiddens.xml of the objects (none: no file), a widget
// for every object, key and lock, and the script class of the scene.
inline void WriteHoScene(const OrvTest::TTempFolder& base, const std::string& folder, const std::string& uid,
                         const std::vector<TObject>& objects, const std::string& sceneAttrs = "",
                         const std::string& scriptBody = "") {
    SceneTest::WriteSceneFile(base, folder, uid, "scenetype=\"ho\" " + sceneAttrs);
    std::string hiddens = "<Scene>";
    std::string widgets = "<Scene>";
    float x = 10.f;
    for (const TObject& o : objects) {
        hiddens += ObjectXml(o);
        for (unsigned w : {o.n, o.key, o.lock}) {
            if (w && widgets.find(WText(w)) == std::string::npos) {
                widgets += WidgetXml(w, x, 100.f);
                x += 30.f;
            }
        }
    }
    if (!objects.empty())
        base.Write("data/locations/" + folder + "/hiddens.xml", hiddens + "</Scene>");
    base.Write("data/locations/" + folder + "/widgets.xml", widgets + "</Scene>");
    std::string module = folder;
    for (char& c : module)
        c = c == '/' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    base.Write("scripts/" + module + ".py", SceneTest::RecordingScript(module, scriptBody));
}

// A host whose completed scenes the test reads.
class CHoHost : public Orv::IHiddenObjectHost {
public:
    CHoHost() { Orv::SetHiddenObjectHost(this); }
    ~CHoHost() override { Orv::SetHiddenObjectHost(nullptr); }
    void OnSceneCompleted(const GuidT<Orv::GUID_SCENE>& scene) override {
        completed.push_back(scene);
        IHiddenObjectHost::OnSceneCompleted(scene);
    }
    std::vector<GuidT<Orv::GUID_SCENE>> completed;
};

// The uids of a saved list, in order.
inline std::vector<unsigned> Uids(const Orv::IHiddenObjectHost::TStateList* list) {
    std::vector<unsigned> out;
    if (list)
        for (const Orv::CHiddenObjectIngame& s : *list)
            out.push_back(s.uid.d);
    return out;
}

} // namespace HoTest
