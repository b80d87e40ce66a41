// The strategy guide's loader over arbitrary guide.xml bytes, then a walk
// through every chapter and page as the widget's navigation would make it.
#include <cstddef>
#include <cstdint>

#include "Scenery/widget/StrategyGuide.h"
#include "support/BytesPack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OrvTest::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 21))
        return 0;
    OrvTest::ServeToEveryPath(data, size);
    Orv::stratguide::CStrategyGuide book;
    book.Load(300.f);
    const int chapters = int(book.GetChapters().size());
    for (int c = chapters - 1; c >= 0; --c) {
        book.SetChapter(c);
        auto chapter = book.GetCurrentChapter();
        for (size_t p = 0; p < chapter->pages.size(); ++p) {
            chapter->SetPage(int(p));
            for (const auto& para : chapter->pages[p]->paragraphs)
                if (para.link < -1 || para.link >= chapters)
                    __builtin_trap();  // a link must name a chapter of the book
        }
    }
    return 0;
}
