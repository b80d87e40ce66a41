// The null device: accepts every call and plays nothing.
#include "sound/kit/KitInternal.h"

namespace Orv {
namespace Audio {
namespace {

// Implements the engine interface without any output: requests to play or register a sound return
// null, and updating, pausing and stopping do nothing. File factories are still kept, so their
// reference counts move as they would with a working device.
class CNullDevice : public ISoundEngine {
public:
    ~CNullDevice() override {
        for (IFileFactory* f : m_factories)
            f->drop();
    }
    const char* getDriverName() override { return "NULL"; }
    void addFileFactory(IFileFactory* factory) override {
        // Null is ignored; the reference taken here is balanced by the destructor's drop.
        if (factory) {
            factory->grab();
            m_factories.push_back(factory);
        }
    }
    ISoundSource* addSoundSourceFromFile(const char*, E_STREAM_MODE, bool) override { return nullptr; }
    ISound* play2D(const char*, bool, bool, bool, E_STREAM_MODE, bool) override { return nullptr; }
    void update() override {}
    void stopAllSounds() override {}
    void setAllSoundsPaused(bool) override {}
    void setWindowFocused(bool) override {}

private:
    std::vector<IFileFactory*> m_factories;
};

} // namespace

ISoundEngine* CreateNullDevice() { return new CNullDevice(); }

} // namespace Audio
} // namespace Orv
