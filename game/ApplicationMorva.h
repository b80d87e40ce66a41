#pragma once
// The game's application: the engine's application with the game's own
// scene factory, quest loading and drag effect.
#include "app/Application.h"
#include "bindings/ScriptModules.h"

class CApplicationMorva : public Orv::CApplication {
public:
    CApplicationMorva(const std::wstring& windowTitle, const std::string& productId,
                      const std::string& companyName, const char* commandLine)
        : Orv::CApplication(windowTitle, productId, companyName, commandLine) {
        SetScriptModules(Orv::Scripting::BuiltinModules());
        AddGameClasses();
    }
    ~CApplicationMorva() override = default;

    // Loads the quest folder of "data/locations/KESTRA".
    void LoadQuests() override;
    // The halo effects over an item widget.
    void OnBeginDragEffect(Orv::IWidget* widget) override;
    // The item's own effect, then the engine's drag.
    void BeginDrag(Orv::IWidget* widget, float x, float y, const Orv::TDragDropInventoryInfoPtr& record) override;

private:
    // The game's rows of the class tables.
    void AddGameClasses();
};
