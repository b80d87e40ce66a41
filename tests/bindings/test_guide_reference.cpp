// The strategy guide's reference in a real interpreter: the click expression
// carries the reference as a string literal made by repr, so any text reaches
// orv.OS_OpenUrlFromFile unchanged and runs nothing; the function opens only
// files below the working folder, through a recording stand-in xdg-open.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include "Scenery/scene/SceneTestSupport.h"
#include "Scenery/widget/StrategyGuideWidget.h"
#include "scripting/ScriptTestUtil.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"

namespace bp = boost::python;
using namespace OrvTest;
using namespace SceneTest;

namespace {

// The addresses the stand-in was started with, one a line.
std::string Recorded(const std::string& base) {
    Orv::OS::WaitForStartedPrograms();
    return ReadWholeFile(base + "/record");
}

// Puts a stand-in xdg-open first on PATH (in the child) that appends its
// arguments, one a line, to base/record.
void InstallStandIn(const TTempFolder& base) {
    base.Write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + base.Path() +
                                   "/record\"\n");
    chmod((base.Path() + "/bin/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (base.Path() + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

} // namespace

TEST(GuideReference, ReferenceTextReachesTheFunctionUnchangedAndRunsNothing) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "import orv, scenery\nfrom orv import OS_OpenUrlFromFile\n"
                                       "seen = []\n");
    const std::string hostile = "x\"); open(\"pwned\", \"w\"); (\"";
    const std::string quotes = "a'b\\\"c\\n\\";
    ASSERT_EQ(0, RunInChild([&] {
        InstallStandIn(base);
        WithInterpreter(base.Path(), [&] {
            for (const std::string& text : {hostile, quotes, std::string("caf\xc3\xa9 \xe2\x82\xac.url")}) {
                std::string expression;
                ASSERT_TRUE(Orv::stratguide::MakeOpenReferenceExpression(text, expression)) << text;
                // The same literal handed to a recorder instead of the function.
                std::string recorder = expression;
                recorder.replace(0, std::string("OS_OpenUrlFromFile").size(), "seen.append");
                EXPECT_FALSE(Orv::EvalBool(recorder));
                bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
                EXPECT_EQ(text, bp::extract<std::string>(bp::eval("seen[-1]", ns, ns))());
                // The real function: no such file, one log line naming the text.
                EXPECT_FALSE(Orv::EvalBool(expression));
            }
            // Not UTF-8: no expression at all.
            std::string expression = "unchanged";
            EXPECT_FALSE(Orv::stratguide::MakeOpenReferenceExpression("bad \xff\xfe text", expression));
            EXPECT_EQ(expression, "unchanged");
            EXPECT_FALSE(PyErr_Occurred());
        });
    }));
    EXPECT_FALSE(std::filesystem::exists(base.Path() + "/pwned"));
    EXPECT_EQ(Recorded(base.Path()), "");
    const auto log = ReadAppLog(base.Path());
    EXPECT_GE(FindLine(log, "OpenUrlFromFile: no file '" + hostile + "' in " + base.Path()), 0) << DumpLog(log);
    EXPECT_GE(FindLine(log, "OpenUrlFromFile: no file '" + quotes + "' in " + base.Path()), 0) << DumpLog(log);
    EXPECT_EQ(CountContaining(log, "Script error"), 0) << DumpLog(log);
}

TEST(GuideReference, OpenUrlFromFileOpensOnlyFilesBelowTheWorkingFolder) {
    TTempFolder base;
    TTempFolder outside("outside");
    base.Write("scripts/pystartup.py", "import orv, scenery\n");
    base.Write("Data/Quillmoor.url", "https://example.org/quillmoor\n");
    base.Write("Data/mail.url", "mailto:someone@example.org\n");
    outside.Write("far.url", "https://example.org/far\n");
    std::filesystem::create_directories(base.Path() + "/links");
    std::filesystem::create_symlink(outside.Path() + "/far.url", base.Path() + "/links/far.url");
    struct Case {
        std::string name;
        std::string recorded;  // what the stand-in got ("" : not started)
        std::string logPart;   // an error line holding this ("" : none)
    } cases[] = {
        {"data/quillmoor.url", "https://example.org/quillmoor\n", ""},
        {"DATA/QUILLMOOR.URL", "https://example.org/quillmoor\n", ""},
        {"data/mail.url", "", ""},
        {"/etc/passwd", "", "OpenUrlFromFile: refused the file name '/etc/passwd'"},
        {"../outside/far.url", "", "OpenUrlFromFile: refused the file name '../outside/far.url'"},
        {"data/../data/quillmoor.url", "", "OpenUrlFromFile: refused the file name 'data/../data/quillmoor.url'"},
        {"data\\..\\data\\quillmoor.url", "", "OpenUrlFromFile: refused the file name"},
        {std::string("data/quill\x01moor.url"), "", "OpenUrlFromFile: refused the file name 'data/quill\\x01moor.url'"},
        {"", "", "OpenUrlFromFile: refused the file name ''"},
        {"links/far.url", "", "OpenUrlFromFile: no file 'links/far.url' in "},
        {"data/none.url", "", "OpenUrlFromFile: no file 'data/none.url' in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(base.Path() + "/record");
        std::filesystem::remove(base.Path() + "/AppLog.html");
        ASSERT_EQ(0, RunInChild([&] {
            InstallStandIn(base);
            WithInterpreter(base.Path(), [&] {
                bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
                ns["name"] = bp::object(bp::handle<>(PyBytes_FromStringAndSize(c.name.data(), Py_ssize_t(c.name.size()))));
                bp::exec("orv.OS_OpenUrlFromFile(name.decode('utf-8'))", ns, ns);
                Orv::OS::WaitForStartedPrograms();
            });
        }));
        EXPECT_EQ(Recorded(base.Path()), c.recorded);
        const auto log = ReadAppLog(base.Path());
        if (!c.logPart.empty())
            EXPECT_EQ(CountContaining(log, c.logPart), 1) << DumpLog(log);
        else
            EXPECT_EQ(CountContaining(log, "OpenUrlFromFile:"), 0) << DumpLog(log);
    }
}

TEST(GuideReference, OpenUrlFromFileWantsAText) {
    TTempFolder base;
    base.Write("scripts/pystartup.py", "import orv, scenery\n");
    ASSERT_EQ(0, RunInChild([&] {
        WithInterpreter(base.Path(), [&] {
            bp::object ns = Orv::CScriptEngine::GetStartupModule().attr("__dict__");
            bp::exec("try:\n    orv.OS_OpenUrlFromFile(5)\n    kind = 'none'\nexcept TypeError:\n    kind = 'TypeError'\n"
                     "try:\n    orv.OS_OpenUrlFromFile()\n    kind2 = 'none'\nexcept TypeError:\n    kind2 = 'TypeError'\n",
                     ns, ns);
            EXPECT_EQ("TypeError", bp::extract<std::string>(ns["kind"])());
            EXPECT_EQ("TypeError", bp::extract<std::string>(ns["kind2"])());
        });
    }));
}
