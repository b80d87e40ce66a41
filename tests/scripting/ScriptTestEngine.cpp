// WithEngine: the script host with the game's built-in modules (apart from
// the other helpers, which tests of the lower libraries share).
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "scripting/ScriptEngine.h"
#include "bindings/ScriptModules.h"

namespace OrvTest {

void WithEngine(const std::string& folder, const std::function<void()>& body) {
    PrepareChild(folder);
    {
        Orv::CScriptEngine engine(Orv::Scripting::BuiltinModules());
        ASSERT_TRUE(Orv::CScriptEngine::IsRunning());
        body();
        engine.Finalize();
        EXPECT_FALSE(Orv::CScriptEngine::IsRunning());
    }
    Orv::DestroyLogFiles();
}

} // namespace OrvTest
