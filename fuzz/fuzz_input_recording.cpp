// The recorded-input reader on arbitrary text: it never fails hard, and what it accepts writes
// back to lines that it reads again as the same number of events.
#include "platform/InputRecording.h"
#include "platform/Log.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Morva::Platform::InputRecording;
    static const bool quiet = [] {
        Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    std::string error;
    const auto events = InputRecording::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!events) return 0;
    std::string again;
    for (const auto& event : *events) again += InputRecording::format(event) + "\n";
    const auto reread = InputRecording::parse(again, error);
    if (!reread || reread->size() != events->size()) __builtin_trap();
    return 0;
}
