#pragma once
// Pieces shared by the kit's own sources.
#include <vector>

#include "sound/kit/AudioKit.h"

namespace Orv {
namespace Audio {

ISoundEngine* CreateNullDevice();
// Null when OpenAL cannot open the device.
ISoundEngine* CreateOpenALDevice(int options, const char* deviceID);
ISoundDeviceList* CreateOpenALDeviceList();

} // namespace Audio
} // namespace Orv
