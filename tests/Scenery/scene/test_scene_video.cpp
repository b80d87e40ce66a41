// Videos started by a real scene script: PlayVideoEx reports its end to the
// script once, PlayVideo ends silently, and a broken clip raises in Python.
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Scenery/animator/VideoClips.h"
#include "platform/Log.h"

using namespace OrvTest;
using namespace SceneTest;

// Runs one scene whose script starts a named video on one widget and an unnamed one on another,
// then tries a broken clip twice. The first failure is caught in Python and the second is not, so
// both the exception and the scene's own error report are covered. The body then updates and draws
// until the clips are over, and the results are read from the script's events and from the log.
TEST(SceneVideo, PlayVideoExReportsItsEndOncePlayVideoEndsSilentlyAndABrokenClipRaises) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "");
    WriteSceneFile(base, "LOC/SCREEN", "0000000a-0000-0000-0000-000000000002", "scenetype=\"none\"");
    base.Write("data/locations/LOC/SCREEN/widgets.xml",
               "<Scene>"
               "<Widget uid=\"00000000-0000-0000-0000-0000000000a1\" id=\"screen\" xy=\"0;0\" size=\"32;16\""
               " rgba=\"255;255;255;255\" vis=\"True\"/>"
               "<Widget uid=\"00000000-0000-0000-0000-0000000000a2\" id=\"quiet\" xy=\"0;20\" size=\"32;16\""
               " rgba=\"255;255;255;255\" vis=\"True\"/>"
               "</Scene>");
    VideoTest::MakeClip(base.Path() + "/data/video/clip.ogv", {"--frames", "3", "--width", "32", "--height", "16"});
    // The cut clip ends before its codec headers are found, so opening it fails.
    VideoTest::MakeClip(base.Path() + "/data/video/broken.ogv",
                        {"--frames", "3", "--width", "32", "--height", "16", "--cut", "100"});
    // "players 1" is noted after the caught failure: the broken clip adds no player, and the count
    // is what one running clip gives. The last PlayVideo is left uncaught so that the error leaves
    // SCENE_SETUP.
    base.Write("scripts/LOC_SCREEN.py",
               RecordingScript("LOC_SCREEN",
                               "    def SCENE_SETUP(self):\n"
                               "        import scenery\n"
                               "        scenery.QueryWidget(self.layer, 'screen').PlayVideoEx('screen_end', 'clip')\n"
                               "        quiet = scenery.QueryWidget(self.layer, 'quiet')\n"
                               "        quiet.PlayVideo('clip')\n"
                               "        try:\n"
                               "            quiet.PlayVideo('broken')\n"
                               "        except RuntimeError as e:\n"
                               "            EVENTS.append('raised %s' % e)\n"
                               "        EVENTS.append('players %d' % quiet.GetRenderAnimatorCount())\n"
                               "        quiet.PlayVideo('broken')\n"
                               "    def FINISH_ANIMATION(self, name):\n"
                               "        EVENTS.append('finished %s' % name)\n"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        Orv::CBaseScene scene;
        // The script looks its widgets up by layer, so the scene is put on its layer before it
        // loads.
        app.layers[Orv::SCENE] = &scene;
        scene.Init("LOC/SCREEN", Orv::SCENE);
        scene.OnSceneLoad();
        // Twenty rounds for a clip of three frames leave time for an end reported twice to show up
        // in the events.
        for (int frame = 0; frame < 20; ++frame) {
            scene.Update(40);
            scene.Render();
        }
        // AFTER_SCENE_SETUP still runs although SCENE_SETUP ended with an error.
        EXPECT_EQ("init 0,raised End of file while searching for codec headers,players 1,AFTER_SCENE_SETUP,"
                  "finished screen_end",
                  Events(scene));
        scene.OnSceneUnLoad();
        // The application outlives this local scene, so the layer must not keep pointing to it.
        app.layers[Orv::SCENE] = nullptr;
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_EQ(1, CountLines(log, "stop anim with name screen_end")) << DumpLog(log);
    // The end of PlayVideo must not be logged as an animation with an empty name.
    EXPECT_EQ(0, CountLines(log, "stop anim with name ")) << DumpLog(log);
    EXPECT_EQ(1, CountLines(log, "Script error in Scene.OnSceneLoad")) << DumpLog(log);
    // One line for each attempt, whether or not the script caught the exception.
    EXPECT_EQ(2, CountLines(log, "VideoPlayer: End of file while searching for codec headers: data/video/broken.ogv"))
        << DumpLog(log);
}
