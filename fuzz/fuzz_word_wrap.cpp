// The message window's word wrap and the drawing service's line cut on arbitrary UTF-8 at any
// width and scale: both end, lose no byte of the text (apart from its line breaks), and every
// line either fits or holds a single character.
#include "host/Graphics.h"
#include "host/TextDrawer.h"
#include "platform/Log.h"
#include "ui/MessageWindow.h"
#include "ui/TextUnits.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace Morva::Engine;

std::string withoutBreaks(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') continue;
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
        Graphics::Initialize("", false, false);
        return true;
    }();
    (void)ready;
    // Four bytes of width and scale, then at most 300 bytes of text (the wrap measures each
    // prefix of a line, so longer texts only slow the search down).
    if (size < 4) return 0;
    const int width = int(data[0]) * 4 + int(data[1] % 4) - 2;
    const float scale = 0.25f + float(data[2]) / 64.0f;
    const bool both = data[3] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 4), std::min<std::size_t>(size - 4, 300));
    const TextDrawer drawer(1);

    const std::vector<std::string> lines = MessageWindow::SplitStringInnerWidth(text, width, drawer);
    std::string joined;
    for (const std::string& line : lines) {
        if (drawer.MeasureString(line).x > float(width) && TextUnits::count(line) > 1) __builtin_trap();
        joined += line;
    }
    if (joined != withoutBreaks(text)) __builtin_trap();

    if (both) {
        std::string cut;
        for (const std::string& line : drawer.SplitString(text, width, scale)) {
            if (!(drawer.MeasureString(line).x * scale < float(width)) && TextUnits::count(line) > 1)
                __builtin_trap();
            cut += line;
        }
        if (cut != text) __builtin_trap();
    }
    return 0;
}
