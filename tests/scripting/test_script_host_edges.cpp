// The Python host and the orv module at their edges: what a failed import
// leaves on standard error, the argument order of the scene-sound functions,
// and generated methods of classes whose module is not at hand.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "platform/Log.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"

namespace bp = boost::python;
using Orv::CScriptEngine;
using namespace OrvTest;

// Each test writes Python files into a temporary folder, runs the engine on them inside RunInChild
// and then reads the log that run left behind. What the engine returns is checked inside the child
// call, and what it reports is checked afterwards from the files. RunInChild has to give 0 before
// any log is looked at, so a failure in the first half ends the test there. Where order matters,
// FindLine starts from an earlier hit, which ties a message to its own entry.
TEST(ScriptHostEdges, FailedImportWritesItsLineToStandardError) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "started = True\n");
    base.Write("scripts/SCENE_X.py", "def broken(:\n    pass\n");
    const std::string errFile = base.Path() + "/stderr.txt";
    ASSERT_EQ(0, RunInChild([&] {
        // No message window is installed: the failure must not wait for anyone.
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Descriptor 2 now refers to the file, so text written to standard error lands there. The
        // file stays open through 2 after fd is closed.
        dup2(fd, 2);
        close(fd);
        WithEngine(base.Path(), [] {
            EXPECT_TRUE(CScriptEngine::ImportModule("SCENE_X").is_none());
            // The import has to use up its Python error: one left pending would surface in some
            // later, unrelated call.
            EXPECT_FALSE(PyErr_Occurred());
        });
    }));
    EXPECT_NE(std::string::npos, ReadWholeFile(errFile).find("Module import failed. Read log.\n")) << ReadWholeFile(errFile);
    const auto log = ReadAppLog(base.Path());
    const int entry = FindLine(log, "Script error in ImportModule_Original(SCENE_X)");
    ASSERT_GE(entry, 0) << DumpLog(log);
    const int syntax = FindLine(log, "SyntaxError: invalid syntax", entry);
    EXPECT_GT(syntax, entry) << DumpLog(log);
    const int box = FindLine(log, "Module import failed. Read log.", entry);
    // Asserted rather than expected, because box indexes the log on the next line.
    ASSERT_GT(box, syntax) << DumpLog(log);
    EXPECT_TRUE(log[box].error);
}

TEST(ScriptHostEdges, SceneSoundFunctionsTakeTheSceneUidFirst) {
    TTempFolder base;
    base.Write("scripts/pystartup.py",
               "import orv\n"
               "UID = '0000000a-0000-0000-0000-0000000000a1'\n");
    // The call with one argument must raise TypeError. If it went through, the script would raise
    // AssertionError, which its except clause doesn't catch.
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {
            // Sound is off here: playing does nothing, stopping still logs.
            CScriptEngine::ExecStartupScript("orv.SoundEventBySceneUid(UID, 'door_creak')\n"
                                             "orv.StopSoundBySceneUid(UID, 'door_creak')\n"
                                             "try:\n"
                                             "    orv.StopSoundBySceneUid(UID)\n"
                                             "    raise AssertionError('no error')\n"
                                             "except TypeError:\n"
                                             "    pass\n");
        });
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_GE(FindLine(log, "<<<STOP>>> SOUND_EVENT: 'door_creak'"), 0) << DumpLog(log);
    for (const TLogLine& l : log) {
        // With the two arguments swapped, the uid would stand where the sound's name belongs, so
        // no line may contain it.
        EXPECT_EQ(std::string::npos, l.text.find("0000000a-0000")) << DumpLog(log);
        EXPECT_FALSE(l.error) << DumpLog(log);
    }
}

TEST(ScriptHostEdges, GeneratedMembersOfClassesWithoutAModule) {
    // Classes made at run time: one in the start-up module, one that claims a
    // module nobody imported. Builtins and the class's own names always work.
    TTempFolder base;
    // type() takes __module__ from the module that calls it, so Made belongs to the start-up
    // module, while Lost overrides it with a name that was never imported.
    base.Write("scripts/pystartup.py",
               "BONUS = 7\n"
               "Made = type('Made', (), {'BASE': 30})\n"
               "Lost = type('Lost', (), {'BASE': 1, '__module__': 'not_imported'})\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {
            const bp::object startup = CScriptEngine::GetStartupModule();
            const bp::object made = startup.attr("Made");
            const bp::object lost = startup.attr("Lost");
            const bp::object fromMade =
                CScriptEngine::GenerateClassMember(made, "Sum", "items", "return BASE + BONUS + len(items)");
            ASSERT_FALSE(fromMade.is_none());
            // BASE 30 comes from the class, BONUS 7 from the start-up module and 2 from the
            // tuple's length: 39.
            EXPECT_EQ(39, bp::extract<int>(fromMade(made(), bp::make_tuple(1, 2)))());

            const bp::object fromLost = CScriptEngine::GenerateClassMember(lost, "Count", "items", "return BASE + len(items)");
            ASSERT_FALSE(fromLost.is_none());
            EXPECT_EQ(3, bp::extract<int>(fromLost(lost(), bp::make_tuple(1, 2)))());
            // Generating succeeds although BONUS can't be found, because Python looks a global
            // name up only when the body runs.
            const bp::object unknown = CScriptEngine::GenerateClassMember(lost, "Extra", "", "return BONUS");
            ASSERT_FALSE(unknown.is_none());
            EXPECT_THROW(unknown(lost()), bp::error_already_set);
            // EXPECT_THROW swallows the C++ exception but leaves Python's error set; ReportError
            // turns it into the log entry looked for below.
            CScriptEngine::ReportError("Test.Lost");
        });
    }));
    const auto log = ReadAppLog(base.Path());
    const int at = FindLine(log, "Script error in Test.Lost");
    ASSERT_GE(at, 0) << DumpLog(log);
    EXPECT_GT(FindLine(log, "NameError: name 'BONUS' is not defined", at), at) << DumpLog(log);
}

TEST(ScriptHostEdges, GameFolderWhoseNameIsNotUtf8) {
    // Folder names are bytes: one that is not UTF-8 still reaches sys.path
    // (the way Python itself names such files) and the scripts load from it.
    TTempFolder base("game-\xff\xfe");
    TTempFolder logs;
    base.Write("scripts/pystartup.py", "import os\nhere = os.getcwd()\nprint('started in', here)\n");
    const std::string folder = base.Path();
    ASSERT_EQ(0, RunInChild([&] {
        Orv::CreateLogFiles(logs.Path(), "AppLog.html", "QuestLog.html");
        // The engine is given no folder, so the working directory must be set before it is
        // constructed.
        ASSERT_EQ(0, chdir(folder.c_str()));
        {
            CScriptEngine engine(Orv::Scripting::BuiltinModules());
            ASSERT_FALSE(CScriptEngine::GetStartupModule().is_none());
            EXPECT_TRUE(Orv::EvalBool("os.fsencode(here) == os.fsencode(os.getcwd())"));
            {
                // These objects sit in a block of their own so that their references are released
                // before Finalize.
                bp::object path = bp::import("sys").attr("path");
                bp::object fsencode = bp::import("os").attr("fsencode");
                const int n = bp::len(path);
                ASSERT_GE(n, 3);
                const char* const tails[] = {"", "/lib", "/scripts"};
                for (int i = 0; i < 3; ++i) {
                    // The last three entries are compared in order: with n = 5, indexes 2, 3 and
                    // 4. The check on n keeps the index from going negative.
                    const bp::object raw = fsencode(bp::object(path[n - 3 + i]));
                    EXPECT_EQ(folder + tails[i], std::string(PyBytes_AsString(raw.ptr()), bp::len(raw)));
                }
            }
            engine.Finalize();
        }
        // The engine's scope has closed by now, so the logs outlive its destructor.
        Orv::DestroyLogFiles();
    }));
    const auto log = ReadAppLog(logs.Path());
    EXPECT_GE(FindLine(log, "[Python] Importing module 'pystartup'"), 0) << DumpLog(log);
    // Printed, the name comes back as the bytes it is.
    EXPECT_GE(FindLine(log, "started in " + folder), 0) << DumpLog(log);
    for (const TLogLine& l : log)
        EXPECT_FALSE(l.error) << DumpLog(log);
}

TEST(ScriptHostEdges, PrintedLoneSurrogatesAreEscaped) {
    TTempFolder base;
    base.Write("scripts/pystartup.py",
               "print('odd \\ud800 text')\n"
               "raise ValueError('bad \\udfff value')\n");
    // The body is empty because starting the engine already runs the script; its exception must
    // still leave the result at 0.
    ASSERT_EQ(0, RunInChild([&] { WithEngine(base.Path(), [] {}); }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_GE(FindLine(log, "odd \\ud800 text"), 0) << DumpLog(log);
    const int entry = FindLine(log, "Script error in ImportModule_Original(pystartup)");
    ASSERT_GE(entry, 0) << DumpLog(log);
    EXPECT_GT(FindLine(log, "ValueError: bad \\udfff value", entry), entry) << DumpLog(log);
}
