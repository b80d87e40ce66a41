#pragma once
// The game's application: the engine's application with the game's own
// scene factory, quest loading and drag effect.
#include "app/Application.h"
#include "scripting/modules/ScriptModules.h"

class CApplicationMorva : public Orv::CApplication {
public:
    CApplicationMorva(const std::wstring& windowTitle, const std::string& productId,
                      const std::string& companyName, const char* commandLine)
        : Orv::CApplication(windowTitle, productId, companyName, commandLine) {
        SetScriptModules(Orv::Scripting::BuiltinModules());
        // The game's own classes join here, one row each: GetSceneClasses(),
        // GetWidgetClasses() and Orv::AnimatorKinds().
    }
    ~CApplicationMorva() override = default;

    // Loads the quest folder of "data/locations/KESTRA".
    void LoadQuests() override;
};
