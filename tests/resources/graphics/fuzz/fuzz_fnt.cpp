// The BMFont descriptor parser over arbitrary text, then measuring the same
// bytes as UTF-8 text with whatever glyphs and kerning pairs were read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/BitmapFont.h"
#include "resources/TextPrinter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orv::CBitmapFont font("$fuzz");
    try {
        font.ParseFontDef(text);
    } catch (const Orv::XFontLoadingError&) {
    }
    Orv::COneLineTextPrinter printer;
    printer.scale = 1.5f;
    (void)font.MeasureText(text, printer);
    return 0;
}
