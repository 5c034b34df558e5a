#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace Morva::Platform {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}
bool& enabledFlag() {
    static bool enabled = true;
    return enabled;
}

} // namespace

void Log::write(LogLevel level, std::string_view message) {
    std::lock_guard lock(logMutex());
    if (!enabledFlag() && level != LogLevel::Error) return;
    if (auto& sink = currentSink()) {
        sink(level, message);
        return;
    }
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    std::fprintf(stderr, "[morva %s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void Log::setEnabled(bool enabled) {
    std::lock_guard lock(logMutex());
    enabledFlag() = enabled;
}

bool Log::isEnabled() {
    std::lock_guard lock(logMutex());
    return enabledFlag();
}

void Log::setSink(Sink sink) {
    std::lock_guard lock(logMutex());
    currentSink() = std::move(sink);
}

LogCapture::LogCapture() {
    Log::setSink([this](LogLevel, std::string_view m) { messages_.emplace_back(m); });
}

LogCapture::~LogCapture() {
    Log::setSink({});
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& m : messages_)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

} // namespace Morva::Platform
