// The DDS reader over arbitrary file bytes: the plain decoder, and the loader
// as the video driver runs it (null driver, memory stream).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <irrlicht.h>

#include "resources/DdsLoader.h"
#include "resources/MemoryStream.h"

namespace {
irr::video::IVideoDriver* Driver() {
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_NULL;
        p.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(p);
    }();
    return device ? device->getVideoDriver() : nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> argb;
    std::string error;
    if (irr::video::nativedds::DecodeDDS(data, size, w, h, argb, error) && argb.size() != size_t(w) * h)
        __builtin_trap();

    irr::video::IVideoDriver* driver = Driver();
    if (!driver || size > 0x7FFFFFFF)
        return 0;
    // The loader's image has the header's size (a file of a format it does
    // not decode gives one too, without a picture).
    irr::video::nativedds::TDdsHeader header;
    const bool readable = irr::video::nativedds::ReadDdsHeader(data, size, header, error);
    irr::video::nativedds::CImageLoaderNativeDDS loader(driver);
    auto* stream = Orv::Internal::CIrrcompatibleMemoryStream::CreateFromData(data, int32_t(size));
    (void)loader.isALoadableFileFormat(stream);
    stream->seek(0);
    if (irr::video::IImage* img = loader.loadImage(stream)) {
        if (!readable || img->getDimension().Width != header.width || img->getDimension().Height != header.height)
            __builtin_trap();
        img->drop();
    }
    stream->drop();
    return 0;
}
