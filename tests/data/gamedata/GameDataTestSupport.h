#pragma once
// Fixtures of the game-data tests: a temporary data tree, an application that
// hands out a loose-file pack over it and a real game data object, and a
// capture of the application log (which goes to standard output while no log
// file is open).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "data/GameData.h"
#include "support/GameDataApplication.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace GameDataTest {

// A temporary data tree.
class TDataTree : public OrvTest::CTempDir {
public:
    TDataTree() : OrvTest::CTempDir("orv-gamedata") {}

    // data/locations/<location>/<scene>/scene.xml with that uid.
    void WriteScene(const std::string& location, const std::string& scene, const std::string& uid) const {
        Write("data/locations/" + location + "/" + scene + "/scene.xml",
              "<Scene uid=\"" + uid + "\" scenetype=\"ho\"/>");
    }
};

// The application the loaders reach through g_Application, with a real game
// data object over the tree.
using OrvTest::CGameDataApplication;
using OrvTest::CStdoutLogCapture;

// Texture GUIDs of the texture-list tests, in GUID order.
inline const char* const kT1 = "22222222-0000-0000-0000-000000000001";
inline const char* const kT2 = "22222222-0000-0000-0000-000000000002";
inline const char* const kT3 = "22222222-0000-0000-0000-000000000003";
inline const char* const kT4 = "22222222-0000-0000-0000-000000000004";
inline const char* const kT5 = "22222222-0000-0000-0000-000000000005";

inline Orv::GuidT<Orv::GUID_TEXTURE> T(const char* text) { return Orv::StringToGuid<Orv::GUID_TEXTURE>(text); }

// A texture list's element for uid and file, with extra attributes.
inline std::string Tex(const char* uid, const std::string& file, const std::string& extra = "") {
    return "<Texture uid=\"" + std::string(uid) + "\" file=\"" + file + "\"" + (extra.empty() ? "" : " " + extra) +
           "/>";
}

// Index of the first line that begins with prefix, or -1.
inline int FindLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

// The names of an element's attributes in order.
inline std::vector<std::string> AttributeNames(const pugi::xml_node& e) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        names.push_back(a.name());
    return names;
}

// Parses one element from text (kept alive by doc).
inline pugi::xml_node ParseElement(pugi::xml_document& doc, const std::string& text) {
    doc.load_string(text.c_str());
    return doc.first_child();
}

// Stands in for the application's load steps; an unset step does nothing.
struct TStepHost : Orv::IGameDataHost {
    std::function<void(Orv::TGlobalAnimatorStorage&, const Orv::TPathTemplate&)> animators;
    std::function<void()> quests;
    std::function<void()> thumbnail;
    void LoadAnimatorFile(Orv::TGlobalAnimatorStorage& store, const Orv::TPathTemplate& folder) override {
        if (animators)
            animators(store, folder);
    }
    void LoadQuests() override {
        if (quests)
            quests();
    }
    void CreateThumbnail() override {
        if (thumbnail)
            thumbnail();
    }
};

} // namespace GameDataTest
