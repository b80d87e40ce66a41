// What became of loading a scene's folder: loaded, or the first part that
// could not be read. The scene's loader logs the details; the caller that
// decides what the player sees logs what it does about a failure.
//
//   TSceneLoadResult r = scene->Init(name, layer);
//   if (!r)
//       log << name << ": " << r.Describe();
#pragma once

#include <string>

#include "platform/PathTemplate.h"
#include "resources/ResourcePack.h"

namespace Orv {

enum class ESceneLoadCause {
    OK,
    // data/locations/<name> is not in the resource pack.
    MISSING_FOLDER,
    // scene.xml is missing, empty or not well formed.
    BAD_SCENE_INFO,
    // widgets.xml raised an XML error while its widgets were read.
    BAD_WIDGETS,
};

struct TSceneLoadResult {
    ESceneLoadCause cause = ESceneLoadCause::OK;

    TSceneLoadResult() = default;
    TSceneLoadResult(ESceneLoadCause c) : cause(c) {}
    explicit operator bool() const { return cause == ESceneLoadCause::OK; }

    const char* Describe() const {
        switch (cause) {
        case ESceneLoadCause::OK:
            return "loaded";
        case ESceneLoadCause::MISSING_FOLDER:
            return "scene folder not found";
        case ESceneLoadCause::BAD_SCENE_INFO:
            return "scene.xml could not be read";
        case ESceneLoadCause::BAD_WIDGETS:
            return "widgets.xml could not be read";
        }
        return "unknown cause";
    }
};

// The folder of a scene name: data/locations/<name>.
inline TPathTemplate SceneFolder(const std::string& name) { return TPathTemplate("data/locations") / name; }

// Whether the name leads to a scene at all, as everything that loads, keeps
// or asks for a scene looks it up (the scene's loader, the scene requests,
// the saved location): its folder (MISSING_FOLDER without it) with its
// scene.xml (BAD_SCENE_INFO without it). A location's own folder ("kestra",
// which holds its quests and strings) is no scene, and neither is a name no
// folder answers.
inline TSceneLoadResult FindScene(IResourcePack& pack, const std::string& name) {
    const TPathTemplate folder = SceneFolder(name);
    if (!pack.DirectoryExists(folder))
        return ESceneLoadCause::MISSING_FOLDER;
    if (!pack.FileExists(folder / "scene.xml"))
        return ESceneLoadCause::BAD_SCENE_INFO;
    return ESceneLoadCause::OK;
}

} // namespace Orv
