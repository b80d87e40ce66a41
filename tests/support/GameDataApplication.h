#pragma once
// The application stand-in with a real game data object of its own over a
// loose-file data tree (needs the data library).
#include <memory>
#include <string>

#include "data/GameData.h"
#include "support/FakeApplication.h"

namespace OrvTest {

class CGameDataApplication : public CFakeApplication {
public:
    // The game data is made once the stand-in is g_Application, and goes
    // before it stops being it.
    explicit CGameDataApplication(const std::string& base) : CFakeApplication(base) {
        m_data.reset(new Orv::CGameData());
        gameData = m_data.get();
    }
    ~CGameDataApplication() override {
        gameData = nullptr;
        m_data.reset();
    }
    Orv::CGameData& Data() { return *m_data; }

private:
    std::unique_ptr<Orv::CGameData> m_data;
};

} // namespace OrvTest
