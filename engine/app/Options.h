#pragma once
// The settings as scripts see them (bound as "OPT_..." by the orv module).
#include <string>
#include <utility>

namespace Orv {

bool OPT_GetCustomCursor();
bool OPT_GetFullScreen();
bool OPT_GetWideScreen();
float OPT_GetMusicVolume();
float OPT_GetEffectsVolume();
float OPT_GetEnvironmentVolume();
void OPT_SetCustomCursor(bool on);
// Sets the option; restarts the game in that mode when the mode can be used,
// else shows the resolution message.
void OPT_SetFullScreen(bool on);
// Sets the option and recomputes the widescreen margins.
void OPT_SetWideScreen(bool on);
// Each sets its volume through CAppConfig::SetVolume (0 to 1; a NaN keeps
// the volume) and hands the sound device the volume now held.
void OPT_SetMusicVolume(float v);
void OPT_SetEffectsVolume(float v);
void OPT_SetEnvironmentVolume(float v);
// (horizontal margin, vertical margin), recomputed first.
std::pair<int, int> OPT_GetWideScreenMargin();
// The portrait flag.
bool OPT_GetWindowScreenMode();

std::string GetConfigPlayer();
// Sets "last_player" (no save); a name CSavedGame::AcceptPlayerName
// refuses is not set.
void ChangeConfigPlayer(const std::string& name);
bool GetConfigLoadErrorFlag();
void ResetConfigLoadErrorFlag();

} // namespace Orv
