#pragma once
// A read-only Irrlicht file over an owned byte buffer, so resources from the
// packs load like files. Irrlicht picks its image loader from the name's
// extension, so the name carries the resource path.
//
//   irr::io::IReadFile* f = Orv::Internal::CIrrcompatibleMemoryStream::CreateFromResource(path);
//   if (f) { driver->createImageFromFile(f); f->drop(); }
#include <cstdint>
#include <string>

#include <irrlicht.h>

#include "platform/PathTemplate.h"
#include "resources/ResourcePack.h"

namespace Orv {
namespace Internal {

class CIrrcompatibleMemoryStream : public irr::io::IReadFile {
public:
    explicit CIrrcompatibleMemoryStream(const std::string& name);
    ~CIrrcompatibleMemoryStream() override;

    irr::s32 read(void* buffer, irr::u32 sizeToRead) override;
    // Stays inside the data: a target at or past the end leaves the position on
    // the last byte (0 for an empty stream), a negative target on 0; both answer false.
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const irr::io::path& getFileName() const override;

    // Null when the application's pack has no such file; the caller owns the
    // stream (reference count 1: drop() it). A file that fails to read gives size 0.
    static CIrrcompatibleMemoryStream* CreateFromResource(const TPathTemplate& path);
    // A stream named "\from_data" over a copy of length bytes.
    static CIrrcompatibleMemoryStream* CreateFromData(const void* bytes, int32_t length);

private:
    irr::io::path m_name;
    int32_t m_position = 0;
    TResourceBuffer m_data;
    int32_t m_size = 0;
};

} // namespace Internal
} // namespace Orv
