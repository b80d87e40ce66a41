#pragma once
// Serves the audio kit's files from the application's resource pack, so
// sounds come from loose files or the archive like every other resource.
#include <cstdint>
#include <memory>
#include <string>

#include "sound/kit/AudioKit.h"

namespace Orv {

class IResourcePack;

// The name the factory serves a file under: "\" becomes "/", then every
// "/./" becomes "/" in one left-to-right pass.
std::string NormaliseSoundFileName(const std::string& name);

class CResourcePackFileFactory : public Audio::IFileFactory {
public:
    // A new reader holding the whole resource, or null when the pack lacks it.
    Audio::IFileReader* createFileReader(const char* fileName) override;
};

namespace Internal {

// A reader over a whole resource held in memory.
class CReadFile : public Audio::IFileReader {
public:
    // Reads the resource's bytes from pack (null: the application's pack).
    explicit CReadFile(const std::string& name, IResourcePack* pack = nullptr);
    ~CReadFile() override;

    int32_t read(void* buffer, uint32_t sizeToRead) override;
    // Targets 0 to the size (the end included) are accepted; outside them the
    // position is put back inside and the answer is false.
    bool seek(int32_t finalPos, bool relativeMovement = false) override;
    int32_t getSize() override;
    int32_t getPos() override;
    // A fresh copy of the name, valid until the next call or the reader's end.
    const char* getFileName() override;

private:
    std::string m_name;
    std::unique_ptr<char[]> m_nameCopy;
    std::string m_data;
    int32_t m_position = 0;
};

} // namespace Internal
} // namespace Orv
