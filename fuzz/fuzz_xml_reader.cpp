// Arbitrary bytes as a packaged XML file, walked the way the description readers walk it.
#include "data/XmlReader.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>

using namespace Morva::Common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (Morva::Platform::Log::setSink([](auto, auto) {}), true);
    (void)quiet;
    auto reader = XmlReader::fromBytes(std::vector<std::uint8_t>(data, data + size));
    if (!reader) return 0;
    for (int steps = 0; steps < 100000 && reader->read(); ++steps) {
        reader->nodeType();
        reader->name();
        reader->isEmptyElement();
        if (reader->nodeType() == XmlReader::NodeType::Element) reader->readString();
    }
    return 0;
}
