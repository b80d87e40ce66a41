#pragma once
// The one Python interpreter of a test program that runs scripts in-process
// (it can start only once per process). Any test that needs it calls
// Start(): the first call starts the script engine in a temporary base
// folder of its own, so a test works the same alone
// (--gtest_filter, or CTest's one-process-per-test runs) and among the
// others. The interpreter is finalised after the last test of the program;
// a test releases every Python object it made before it ends.
//
//   OrvTest::CProcessInterpreter::Start();
//   OrvTest::CProcessInterpreter::WriteScript("scripts/my_scene.py", "class MY_SCENE: ...");
//   boost::python::object m = Orv::CScriptEngine::ImportModule("my_scene");
//
// Needs the scripting library (and GoogleTest).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <boost/python.hpp>

#include "scripting/ScriptEngine.h"

namespace OrvTest {

class CProcessInterpreter {
public:
    // Starts the interpreter unless it runs; answers the base folder (empty
    // when someone else's engine runs it).
    static const std::filesystem::path& Start() {
        if (!Orv::CScriptEngine::IsRunning()) {
            namespace fs = std::filesystem;
            Folder() = fs::temp_directory_path() / ("orv-interpreter-" + std::to_string(getpid()));
            fs::remove_all(Folder());
            fs::create_directories(Folder() / "scripts");
            std::ofstream(Folder() / "scripts" / "pystartup.py") << "# start-up module of the test program\n";
            Engine().reset(new Orv::CScriptEngine(Folder().string()));
        }
        return Folder();
    }
    // Writes text to the base folder's relative path (folders made on the
    // way) and drops the import system's directory caches, so a module
    // written after start-up imports.
    static void WriteScript(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = Start() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        boost::python::import("importlib").attr("invalidate_caches")();
    }

    // Finalises the interpreter this helper started; run after the last test.
    static void Stop() {
        if (!Engine())
            return;
        Engine()->Finalize();
        Engine().reset();
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
        Folder().clear();
    }

private:
    static std::unique_ptr<Orv::CScriptEngine>& Engine() {
        static std::unique_ptr<Orv::CScriptEngine> engine;
        return engine;
    }
    static std::filesystem::path& Folder() {
        static std::filesystem::path folder;
        return folder;
    }
};

// Stops the interpreter when the program's tests are over.
class CProcessInterpreterEnvironment : public ::testing::Environment {
public:
    void TearDown() override { CProcessInterpreter::Stop(); }
};

inline ::testing::Environment* const g_processInterpreterEnvironment =
    ::testing::AddGlobalTestEnvironment(new CProcessInterpreterEnvironment);

} // namespace OrvTest
