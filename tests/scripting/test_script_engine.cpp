// The Python host with a real interpreter and real script files: every test
// body runs in a child process of its own (see ScriptTestUtil.h).
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <iterator>
#include <sstream>

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"

namespace bp = boost::python;
namespace fs = std::filesystem;
using Orv::CScriptEngine;
using namespace OrvTest;

namespace {

const char* const kStartup =
    "import sys\n"
    "started = True\n"
    "counter = 3\n";

int ExtractInt(const bp::object& o) { return bp::extract<int>(o)(); }

} // namespace

TEST(ScriptEngine, StartUpLogsAndExtendsThePathInOrder) {
    // A folder name outside ASCII, and an environment that must not reach
    // the embedded interpreter.
    TTempFolder base("Spiel-\xc3\xa4");
    base.Write("scripts/pystartup.py", "import scenery\nprint('hello from start-up')\n");
    const std::string folder = base.Path();
    ASSERT_EQ(0, RunInChild([&] {
        setenv("PYTHONPATH", "/nonexistent/pythonpath", 1);
        setenv("PYTHONHOME", "/nonexistent/pythonhome", 1);
        WithEngine(folder, [&] {
            bp::object sys = bp::import("sys");
            const int n = bp::len(sys.attr("path"));
            ASSERT_GE(n, 3);
            EXPECT_EQ(folder, bp::extract<std::string>(sys.attr("path")[n - 3])());
            EXPECT_EQ(folder + "/lib", bp::extract<std::string>(sys.attr("path")[n - 2])());
            EXPECT_EQ(folder + "/scripts", bp::extract<std::string>(sys.attr("path")[n - 1])());
            const std::string path = bp::extract<std::string>(bp::str(sys.attr("path")))();
            EXPECT_NE(std::string::npos, path.find("/usr/lib/python3.11")) << path;
            EXPECT_EQ(std::string::npos, path.find("nonexistent")) << path;
            EXPECT_EQ(std::string::npos, path.find(".pyenv")) << path;
            EXPECT_EQ("/usr", bp::extract<std::string>(sys.attr("prefix"))());
            EXPECT_FALSE(CScriptEngine::GetStartupModule().is_none());
        });
    }));

    const auto log = ReadAppLog(folder);
    const int start = FindLine(log, "Starting Python...");
    const int orv = FindLine(log, "[Script] Init python module Orv...", start);
    ASSERT_GE(start, 0) << DumpLog(log);
    ASSERT_GT(orv, start) << DumpLog(log);
    // The line after the module's is the path, ending with the three folders.
    const std::string tail = "'" + folder + "', '" + folder + "/lib', '" + folder + "/scripts']";
    ASSERT_LT(orv + 1, static_cast<int>(log.size()));
    const std::string& pathLine = log[orv + 1].text;
    EXPECT_EQ('[', pathLine.front());
    ASSERT_GE(pathLine.size(), tail.size());
    EXPECT_EQ(tail, pathLine.substr(pathLine.size() - tail.size())) << DumpLog(log);
    const int import = FindLine(log, "[Python] Importing module 'pystartup'", orv);
    const int scenery = FindLine(log, "[Script] Init python module SCENERY...", import);
    const int hello = FindLine(log, "hello from start-up", scenery);
    EXPECT_GT(import, orv) << DumpLog(log);
    EXPECT_GT(scenery, import) << DumpLog(log);
    EXPECT_GT(hello, scenery) << DumpLog(log);
    for (const TLogLine& l : log)
        EXPECT_FALSE(l.error) << l.text;
}

// Compiled scripts are kept in the player's cache folder, never beside the
// game's scripts (an installed game's folder is not the player's), and a
// later start reads them from there rather than compiling again. Without a
// cache folder nothing is written and the log says so.
TEST(ScriptEngine, CompiledScriptsAreKeptInThePlayersCacheFolder) {
    TTempFolder base("cached");
    base.Write("scripts/pystartup.py", kStartup);
    const std::string folder = base.Path();
    const std::string cache = folder + "/cache";
    const fs::path kept = fs::path(cache) / "Brackwater" / "QuillmoorGame" / "scripts" /
                          fs::path(folder).relative_path() / "scripts";
    const auto start = [&](const std::string& cacheHome) {
        return RunInChild([&] {
            setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
            WithEngine(folder, [] { EXPECT_EQ(3, ExtractInt(CScriptEngine::GetStartupModule().attr("counter"))); });
        });
    };
    const auto compiled = [&]() -> fs::path {
        if (fs::is_directory(kept))
            for (const auto& e : fs::directory_iterator(kept))
                if (e.path().filename().string().rfind("pystartup.", 0) == 0 && e.path().extension() == ".pyc")
                    return e.path();
        return {};
    };

    ASSERT_EQ(0, start(cache));
    const fs::path pyc = compiled();
    ASSERT_FALSE(pyc.empty()) << "nothing under " << kept;
    EXPECT_FALSE(fs::exists(folder + "/scripts/__pycache__"));
    struct stat first{};
    ASSERT_EQ(0, stat(pyc.c_str(), &first));

    // The next start reads the kept copy: the file is not written again.
    ASSERT_EQ(0, start(cache));
    struct stat second{};
    ASSERT_EQ(0, stat(pyc.c_str(), &second));
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);
    EXPECT_EQ(first.st_mtim.tv_sec, second.st_mtim.tv_sec);

    // A file where the cache folder would be: the scripts still run, and
    // nothing compiled is written anywhere.
    fs::remove_all(cache);
    base.Write("blocked/Brackwater", "not a folder");
    ASSERT_EQ(0, start(folder + "/blocked"));
    EXPECT_FALSE(fs::exists(folder + "/scripts/__pycache__"));
    EXPECT_FALSE(fs::exists(cache));
    const auto log = ReadAppLog(folder);
    bool said = false;
    for (const TLogLine& l : log)
        said = said || l.text.rfind("Compiled scripts are not kept: ", 0) == 0;
    EXPECT_TRUE(said) << DumpLog(log);
}

// The scripts get the standard library and the engine's modules, and the
// interpreter starts without site: no site-packages folder on the path and
// none of their .pth hooks run (start-up does not pay for them).
TEST(ScriptEngine, ScriptsSeeTheStandardLibraryButNoSitePackages) {
    TTempFolder base("nosite");
    base.Write("scripts/pystartup.py",
               "import sys, json, os\n"
               "paths = [p for p in sys.path if p.endswith('-packages')]\n"
               "site_loaded = 'site' in sys.modules\n"
               "round_trip = json.loads(json.dumps({'a': [1, 2]}))['a'][1]\n");
    const std::string folder = base.Path();
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(folder, [&] {
            bp::object startup = CScriptEngine::GetStartupModule();
            ASSERT_FALSE(startup.is_none());
            EXPECT_EQ(0, bp::len(startup.attr("paths")))
                << bp::extract<std::string>(bp::str(startup.attr("paths")))();
            EXPECT_FALSE(bp::extract<bool>(startup.attr("site_loaded"))());
            EXPECT_EQ(2, ExtractInt(startup.attr("round_trip")));
        });
    }));
    for (const TLogLine& l : ReadAppLog(folder))
        EXPECT_FALSE(l.error) << l.text;
}

// A write that brings a line feed sends the whole buffer, trailing white
// space removed, as one log entry (inner line feeds stay in it); a write
// without one waits.
TEST(ScriptEngine, PrintedTextBecomesOneLogLinePerWriteWithALineFeed) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    base.Write("scripts/talker.py",
               "import sys\n"
               "print('first line')\n"
               "print('two\\nlines  ')\n"
               "sys.stdout.write('abc')\n"
               "sys.stdout.flush()\n"
               "sys.stdout.write('\\n')\n"
               "sys.stdout.write('x  \\n')\n"
               "sys.stderr.write('to stderr\\tand more \\t\\n')\n"
               "sys.stdout.write('held ')\n"
               "sys.stdout.write('one\\ntwo \\n\\nthree')\n"
               "print('pending', end='')\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] { EXPECT_FALSE(CScriptEngine::ImportModule("talker").is_none()); });
    }));
    const auto log = ReadAppLog(base.Path());
    int at = FindLine(log, "[Python] Importing module 'talker'");
    ASSERT_GE(at, 0) << DumpLog(log);
    // print() writes its text, then the line feed: one entry each (an empty
    // one after a text that brought its own line feed).
    for (const char* expected : {"first line", "two", "", "abc", "x", "to stderr\tand more", "held one"}) {
        ASSERT_LT(++at, static_cast<int>(log.size())) << DumpLog(log);
        EXPECT_EQ(expected, log[at].text) << DumpLog(log);
    }
    // Entries that hold line feeds keep them: the entry's later lines carry
    // no time stamp of their own.
    const std::string html = ReadWholeFile(base.Path() + "/AppLog.html");
    EXPECT_NE(std::string::npos, html.find(":  two\nlines\n")) << html;
    EXPECT_NE(std::string::npos, html.find(":  held one\ntwo \n\nthree")) << html;
    // A text without its line feed never reaches the log.
    EXPECT_EQ(-1, FindLine(log, "pending")) << DumpLog(log);
}

TEST(ScriptEngine, ImportFailuresAreReportedAndPlayGoesOn) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    base.Write("scripts/broken.py", "x = 1\nraise ValueError('broken at import')\n");
    ASSERT_EQ(0, RunInChild([&] {
        std::vector<std::pair<std::string, std::string>> boxes;
        CScriptEngine::SetMessageBoxHandler(
            [&](const std::string& text, const std::string& caption) { boxes.emplace_back(text, caption); });
        WithEngine(base.Path(), [&] {
            EXPECT_TRUE(CScriptEngine::ImportModule("broken").is_none());
            EXPECT_TRUE(CScriptEngine::ImportModule("missing").is_none());
            ASSERT_EQ(2u, boxes.size());
            EXPECT_EQ("Module import failed. Read log.", boxes[0].first);
            EXPECT_EQ("Fatal error", boxes[0].second);
            // Nothing stays pending, and scripts still run.
            EXPECT_FALSE(PyErr_Occurred());
            EXPECT_EQ(2, ExtractInt(CScriptEngine::CallScript(CScriptEngine::GetStartupModule(), "1+1")));
        });
    }));
    const auto log = ReadAppLog(base.Path());
    const int import = FindLine(log, "[Python] Importing module 'broken'");
    const int entry = FindLine(log, "Script error in ImportModule_Original(broken)", import);
    ASSERT_GT(entry, import) << DumpLog(log);
    EXPECT_TRUE(log[entry].error);
    EXPECT_EQ("Traceback (most recent call last):", log[entry + 1].text) << DumpLog(log);
    const int last = FindLine(log, "ValueError: broken at import", entry);
    EXPECT_GT(last, entry + 1) << DumpLog(log);
    const int box = FindLine(log, "Module import failed. Read log.", last);
    ASSERT_GT(box, last) << DumpLog(log);
    EXPECT_TRUE(log[box].error);

    const int missing = FindLine(log, "Script error in ImportModule_Original(missing)", box);
    ASSERT_GT(missing, box) << DumpLog(log);
    EXPECT_EQ("Traceback (most recent call last):", log[missing + 1].text) << DumpLog(log);
    EXPECT_GT(FindLine(log, "ModuleNotFoundError: No module named 'scripts.missing'", missing), missing)
        << DumpLog(log);
}

TEST(ScriptEngine, MissingStartUpModuleLeavesNoneAndReportsItsUse) {
    TTempFolder base;
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {
            EXPECT_TRUE(CScriptEngine::GetStartupModule().is_none());
            CScriptEngine::ExecStartupScript("x = 1");
            EXPECT_FALSE(Orv::EvalBool("True"));
        });
    }));
    const auto log = ReadAppLog(base.Path());
    EXPECT_GE(FindLine(log, "Script error in ImportModule_Original(pystartup)"), 0) << DumpLog(log);
    EXPECT_GE(FindLine(log, "Script error in CScriptEngine.ExecScript: x = 1"), 0) << DumpLog(log);
    EXPECT_GE(FindLine(log, "Script error in CScriptEngine.CallScript: True"), 0) << DumpLog(log);
}

TEST(ScriptEngine, EvaluateAndExecuteInAModuleNamespace) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    base.Write("scripts/scene_a.py", "value = 40\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {
            const bp::object startup = CScriptEngine::GetStartupModule();
            EXPECT_EQ(2, ExtractInt(CScriptEngine::CallScript(startup, "1+1")));
            EXPECT_TRUE(CScriptEngine::CallScript(startup, "").is_none());
            EXPECT_TRUE(CScriptEngine::CallScript(bp::object(), "").is_none());

            const bp::object scene = CScriptEngine::ImportModule("scene_a");
            EXPECT_EQ(42, ExtractInt(CScriptEngine::CallScript(scene, "value + 2")));
            CScriptEngine::ExecScript(scene, "value = value * 2\nother = 'x'");
            EXPECT_EQ(80, ExtractInt(bp::object(scene.attr("value"))));
            CScriptEngine::ExecScript(scene, "");

            CScriptEngine::ExecStartupScript("counter += 1");
            EXPECT_EQ(4, ExtractInt(bp::object(startup.attr("counter"))));
            EXPECT_TRUE(Orv::EvalBool("counter == 4"));
            EXPECT_FALSE(Orv::EvalBool("counter == 5"));
            EXPECT_FALSE(Orv::EvalBool(""));

            // Failures: reported, None or nothing, and the game goes on.
            EXPECT_TRUE(CScriptEngine::CallScript(startup, "1/0").is_none());
            CScriptEngine::ExecStartupScript("raise RuntimeError('bad command')");
            CScriptEngine::ExecStartupScript("import sys; sys.exit(3)");
            EXPECT_FALSE(Orv::EvalBool("no_such_name"));
            EXPECT_FALSE(PyErr_Occurred());
            EXPECT_TRUE(Orv::EvalBool("started"));
        });
    }));
    const auto log = ReadAppLog(base.Path());
    struct {
        const char* entry;
        const char* last;
    } cases[] = {
        {"Script error in CScriptEngine.CallScript: 1/0", "ZeroDivisionError: division by zero"},
        {"Script error in CScriptEngine.ExecScript: raise RuntimeError('bad command')",
         "RuntimeError: bad command"},
        {"Script error in CScriptEngine.CallScript: no_such_name",
         "NameError: name 'no_such_name' is not defined"},
        // A script's sys.exit is an error like any other; the process goes on.
        {"Script error in CScriptEngine.ExecScript: import sys; sys.exit(3)", "SystemExit: 3"},
    };
    for (const auto& c : cases) {
        const int at = FindLine(log, c.entry);
        ASSERT_GE(at, 0) << c.entry << "\n" << DumpLog(log);
        EXPECT_TRUE(log[at].error);
        EXPECT_EQ("Traceback (most recent call last):", log[at + 1].text) << DumpLog(log);
        EXPECT_GT(FindLine(log, c.last, at), at + 1) << DumpLog(log);
    }
    int errors = 0;
    for (const TLogLine& l : log)
        errors += l.error;
    EXPECT_EQ(static_cast<int>(std::size(cases)), errors) << DumpLog(log);
}

TEST(ScriptEngine, ClassMemberSource) {
    struct {
        const char* args;
        const char* body;
        const char* source;
    } cases[] = {
        {"", "", "def OnClick(self):\n    \n    pass\n"},
        {"x, y", "", "def OnClick(self, x, y):\n    \n    pass\n"},
        {"", "return 1", "def OnClick(self):\n    return 1\n"},
        {"x, y", "print(x)\nreturn 1", "def OnClick(self, x, y):\n    print(x)\n    return 1\n"},
        {"**kwargs", "a = 1\n\nreturn a\n", "def OnClick(self, **kwargs):\n    a = 1\n    \n    return a\n    \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.source, CScriptEngine::MakeClassMemberSource("OnClick", c.args, c.body))
            << c.args << " / " << c.body;
}

TEST(ScriptEngine, GeneratedMembersSeeTheirClassAndModule) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    base.Write("scripts/SCENE_A.py",
               "import orv\n"
               "level = 1\n"
               "def helper(n):\n"
               "    return n * 10\n"
               "class SCENE_A:\n"
               "    LIMIT = 5\n"
               "    def __init__(self, layer):\n"
               "        self.layer = layer\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {
            bp::object module = CScriptEngine::ImportModule("SCENE_A");
            const bp::object cls = module.attr("SCENE_A");
            const bp::object fn = CScriptEngine::GenerateClassMember(
                cls, "WIDGETCLICK_0011", "x, y=2",
                "total = helper(x) + y + self.layer + LIMIT + level\n"
                "return total if orv.SCENELAYER.POPUPS == 8 else -1");
            ASSERT_FALSE(fn.is_none());
            EXPECT_FALSE(PyObject_HasAttrString(cls.ptr(), "WIDGETCLICK_0011"));
            const bp::object instance = cls(3);
            // 10 + 2 + 3 + 5 + 1
            EXPECT_EQ(21, ExtractInt(fn(instance, 1)));
            // Module names are looked up when the method runs.
            module.attr("level") = 100;
            EXPECT_EQ(120, ExtractInt(fn(instance, 1)));

            const bp::object empty = CScriptEngine::GenerateClassMember(cls, "HO_TAKING_00", "**kwargs", "");
            ASSERT_FALSE(empty.is_none());
            EXPECT_TRUE(empty(instance).is_none());

            // An unknown name still ends as a NameError in the method.
            const bp::object unknown = CScriptEngine::GenerateClassMember(cls, "Unknown", "", "return nothing_here");
            ASSERT_FALSE(unknown.is_none());
            EXPECT_THROW(unknown(instance), bp::error_already_set);
            CScriptEngine::ReportError("Test.Unknown");

            EXPECT_TRUE(CScriptEngine::GenerateClassMember(cls, "OnBad", "", "return (").is_none());
            EXPECT_TRUE(CScriptEngine::GenerateClassMember(bp::object(), "OnNone", "", "pass").is_none());
            EXPECT_FALSE(PyErr_Occurred());
        });
    }));
    const auto log = ReadAppLog(base.Path());
    const int unknown = FindLine(log, "Script error in Test.Unknown");
    ASSERT_GE(unknown, 0) << DumpLog(log);
    EXPECT_GT(FindLine(log, "NameError: name 'nothing_here' is not defined", unknown), unknown) << DumpLog(log);
    const int bad = FindLine(log, "Script error in ScriptEngine.GenerateClassMember:OnBad");
    ASSERT_GE(bad, 0) << DumpLog(log);
    EXPECT_TRUE(log[bad].error);
    EXPECT_GE(FindLine(log, "Script error in ScriptEngine.GenerateClassMember:OnNone", bad), bad) << DumpLog(log);
}

TEST(ScriptEngine, ReportErrorWithoutAPendingErrorDoesNothing) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] { CScriptEngine::ReportError("Nothing.Pending"); });
    }));
    EXPECT_EQ(-1, FindLine(ReadAppLog(base.Path()), "Script error in Nothing.Pending"));
}

TEST(ScriptEngine, BuiltInModulesFromAScript) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    base.Write("scripts/modules.py",
               "import orv, scenery\n"
               "layers = dict((name, int(getattr(orv.SCENELAYER, name))) for name in\n"
               "    ('SCENE', 'COMMON_ANIM', 'CHARACTER_DIALOG', 'POCKET', 'SUBPOCKET',\n"
               "     'TUTORIAL', 'UI', 'DIALOG', 'POPUPS', 'CURSOR'))\n"
               "difficulty = [int(orv.DIFFICULTY.NORMAL), int(orv.DIFFICULTY.CHALLENGE),\n"
               "              int(orv.DIFFICULTY.EXTREME)]\n"
               "popups = orv.SCENELAYER.POPUPS == 8\n"
               "logger = orv.PyAppLogger()\n"
               "logger.write('direct ')\n"
               "logger.write('write\\n')\n"
               "logger.flush()\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {
            const bp::object m = CScriptEngine::ImportModule("modules");
            ASSERT_FALSE(m.is_none());
            EXPECT_TRUE(bp::extract<bool>(m.attr("popups"))());
            const std::pair<const char*, int> layers[] = {
                {"SCENE", 0}, {"COMMON_ANIM", 1}, {"POCKET", 2}, {"SUBPOCKET", 3}, {"CHARACTER_DIALOG", 4},
                {"UI", 5}, {"TUTORIAL", 6}, {"DIALOG", 7}, {"POPUPS", 8}, {"CURSOR", 9}};
            for (const auto& [name, value] : layers)
                EXPECT_EQ(value, ExtractInt(m.attr("layers")[name])) << name;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(i, ExtractInt(m.attr("difficulty")[i]));
            // The streams are PyAppLogger objects.
            EXPECT_TRUE(Orv::EvalBool("type(sys.stdout).__name__ == 'PyAppLogger'"));
            EXPECT_TRUE(Orv::EvalBool("type(sys.stderr).__name__ == 'PyAppLogger'"));
        });
    }));
    EXPECT_GE(FindLine(ReadAppLog(base.Path()), "direct write"), 0);
}

TEST(ScriptEngine, HostWithoutModulesStillLogsWhatScriptsPrint) {
    // The host alone, as the libraries below the modules run it: no "orv",
    // and the log streams still work.
    TTempFolder base;
    base.Write("scripts/pystartup.py", "import sys\nprint('host alone')\n");
    ASSERT_EQ(0, RunInChild([&] {
        PrepareChild(base.Path());
        {
            CScriptEngine engine;
            EXPECT_TRUE(Orv::EvalBool("type(sys.stdout).__name__ == 'PyAppLogger'"));
            EXPECT_TRUE(Orv::EvalBool("'orv' not in sys.modules"));
            engine.Finalize();
        }
        Orv::DestroyLogFiles();
    }));
    EXPECT_GE(FindLine(ReadAppLog(base.Path()), "host alone"), 0);
}

TEST(ScriptEngine, ShutDownReleasesScriptObjectsCleanly) {
    // Scripts keep objects (instances, closures, cycles, a finaliser that
    // prints); the host holds generated functions and modules; then the
    // owner releases its handles and the interpreter is finalised. The child
    // leaves through exit(), where LeakSanitizer checks in sanitizer builds.
    TTempFolder base;
    base.Write("scripts/pystartup.py",
               "import os\n"
               "class Keeper:\n"
               "    def __del__(self, _open=open, _path=os.path.abspath('released.txt')):\n"
               "        with _open(_path, 'a') as f:\n"
               "            f.write('released\\n')\n"
               "kept = [Keeper()]\n"
               "cycle = {}\n"
               "cycle['self'] = cycle\n"
               "callbacks = [lambda: kept]\n");
    base.Write("scripts/SCENE_B.py", "class SCENE_B:\n    def __init__(self, layer):\n        self.layer = layer\n");
    ASSERT_EQ(0, RunInChild([&] {
        PrepareChild(base.Path());
        {
            CScriptEngine engine(Orv::Scripting::BuiltinModules());
            bp::object module = CScriptEngine::ImportModule("SCENE_B");
            bp::object instance = module.attr("SCENE_B")(0);
            bp::object method = CScriptEngine::GenerateClassMember(module.attr("SCENE_B"), "OnX", "", "return self");
            EXPECT_FALSE(method(instance).is_none());
            CScriptEngine::ExecStartupScript("kept.append(Keeper())");
            // The owner lets go of its Python objects first.
            method = bp::object();
            instance = bp::object();
            module = bp::object();
        } // the destructor finalises
        EXPECT_FALSE(CScriptEngine::IsRunning());
        // After finalisation the operations do nothing and touch nothing.
        CScriptEngine::ReportError("After.Finalize");
        CScriptEngine::ExecStartupScript("x = 1");
        EXPECT_TRUE(CScriptEngine::CallScript(bp::object(), "1").is_none());
        Orv::DestroyLogFiles();
    }));
    // Both objects the scripts kept were released by the finalisation.
    std::ifstream released(base.Path() + "/released.txt");
    std::stringstream text;
    text << released.rdbuf();
    EXPECT_EQ("released\nreleased\n", text.str());
    const auto log = ReadAppLog(base.Path());
    for (const TLogLine& l : log)
        EXPECT_FALSE(l.error) << l.text;
}

namespace {

// Script code that runs and returns every way a frame can: a call, an
// exception caught in the script, a generator left at a yield, an object's
// __del__, and last an exception that leaves the code for the host.
const char* const kCodeThatReturns =
    "def fails():\n"
    "    raise ValueError('no')\n"
    "try:\n"
    "    fails()\n"
    "except ValueError:\n"
    "    pass\n"
    "def numbers():\n"
    "    yield 1\n"
    "    yield 2\n"
    "left_at_a_yield = numbers()\n"
    "next(left_at_a_yield)\n"
    "class Goes:\n"
    "    def __del__(self):\n"
    "        pass\n"
    "Goes()\n"
    "raise KeyError('to the host')\n";

// An audit hook that refuses every profile hook.
const char* const kRefusingAuditHook =
    "import sys\n"
    "def refuse(event, args):\n"
    "    if event == 'sys.setprofile':\n"
    "        raise RuntimeError('no profile hook')\n"
    "sys.addaudithook(refuse)\n";

} // namespace

// In the close's own work, with a close signal held, the interpreter tells
// the signals' grace when a script's code runs: code that does not return
// is ended by the signal at the grace; code that returned, whichever way,
// leaves the work after it, longer than the grace, to go on to its end.
// Where a script's audit hook keeps the interpreter from telling, all of
// the close counts as a script's code.
TEST(ScriptEngine, InTheCloseTheGraceBoundsAScriptsCodeWhileItRuns) {
    const struct {
        const char* name;
        const char* before;  // run before the close
        const char* code;    // run in the close
        int status;
    } cases[] = {
        {"code that returns", "", kCodeThatReturns, 0},
        {"code that never returns", "", "while True:\n    pass\n", 128 + SIGTERM},
        {"code that returns, the hook refused", kRefusingAuditHook, kCodeThatReturns, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder base;
        base.Write("scripts/pystartup.py", "");
        EXPECT_EQ(c.status, RunInChild([&] {
            Orv::OS::InstallCloseSignals(1);
            Orv::OS::NoteClosing();
            Orv::OS::HoldCloseSignals();
            WithEngine(base.Path(), [&] {
                bp::dict before;
                bp::exec(c.before, before, before);
                CScriptEngine::WatchScriptCodeInClose();
                raise(SIGTERM);  // held
                bp::dict space;
                try {
                    bp::exec(c.code, space, space);
                } catch (const bp::error_already_set&) {
                    PyErr_Clear();
                }
                // The close's own work, twice as long as the grace.
                struct timespec t {2, 0};
                while (nanosleep(&t, &t) != 0) {
                }
            });
        }));
    }
}

TEST(ScriptEngine, CannotStartTwiceInOneProcess) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", kStartup);
    ASSERT_EQ(0, RunInChild([&] {
        WithEngine(base.Path(), [] {});
        Orv::CreateLogFiles(base.Path() + "/", "Second.html", "SecondQuest.html");
        EXPECT_THROW(CScriptEngine engine(Orv::Scripting::BuiltinModules()), std::logic_error);
        EXPECT_FALSE(CScriptEngine::IsRunning());
        Orv::DestroyLogFiles();
    }));
}

TEST(ScriptEngine, AnimatorGuidsFromText) {
    using Orv::GUID_ANIMATOR;
    using Orv::StringToGuid;
    struct {
        const char* text;
        uint32_t a, b, c, d;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {"   ", 0, 0, 0, 0},
        {"0123abcd-4567-ef01-89ab-23456789cdef", 0x0123abcd, 0x4567ef01, 0x89ab2345, 0x6789cdef},
        {"0123ABCD-4567-EF01-89AB-23456789CDEF and more", 0x0123abcd, 0x4567ef01, 0x89ab2345, 0x6789cdef},
        {"1-2-3-4", 0, 0, 0, 0},
        {"1-2-3-4-5-6", 0, 0, 0, 0},
        {"1-2-3-4-5", 1, 0x20003, 0x40000, 5},
    };
    for (const auto& c : cases) {
        const auto g = StringToGuid<GUID_ANIMATOR>(c.text);
        EXPECT_EQ(c.a, g.a) << c.text;
        EXPECT_EQ(c.b, g.b) << c.text;
        EXPECT_EQ(c.c, g.c) << c.text;
        EXPECT_EQ(c.d, g.d) << c.text;
    }
}
