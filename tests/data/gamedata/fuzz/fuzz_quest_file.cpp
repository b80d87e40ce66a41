// A quest file of arbitrary bytes: the XML reader, then the quest read from
// its root, then the quest's derived texts and its write-back.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "data/Quest.h"
#include "records/XmlError.h"
#include "resources/XmlReader.h"
#include "support/BytesPack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OrvTest::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18))
        return 0;
    OrvTest::ServeToEveryPath(data, size);
    Orv::CXmlReader reader("data/fuzz.xml", "Quest");
    if (reader.HasParseError())
        return 0;
    try {
        Orv::Quest::CQuest quest;
        quest.Read(reader.GetRoot());
        (void)quest.IsTaskVisible();
        (void)quest.GetDescription();
        Orv::Quest::CQuest copy(quest);
        pugi::xml_document out;
        pugi::xml_node e = out.append_child("Quest");
        copy.Write(e);
    } catch (const Orv::XXmlError&) {
        // A value outside its table is refused with an exception the loader reports.
    }
    return 0;
}
