/*
 * Sends messages to an installed sink or, without one, to stderr, under one mutex that also guards
 * the settings. Repeatable messages first pass the calling thread's innermost repeat limit, which
 * counts them by kind and reports how many it held back when it ends. A capture installs itself as
 * the sink and collects message texts for searching.
 */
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
LogRepeatLimit*& currentRepeatLimit() {
    thread_local LogRepeatLimit* limit = nullptr;
    return limit;
}

} // namespace

void Log::write(LogLevel level, std::string_view message) {
    std::lock_guard lock(logMutex());
    if (!enabledFlag() && level != LogLevel::Error) return;
    // The sink runs with the mutex held, and std::mutex is not recursive, so a sink must not log
    // or change the settings itself.
    if (auto& sink = currentSink()) {
        sink(level, message);
        return;
    }
    const char* tag = level == LogLevel::Info      ? "info"
                      : level == LogLevel::Warning ? "warning"
                      : level == LogLevel::Debug   ? "debug"
                                                   : "error";
    std::fprintf(stderr, "[morva %s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void Log::repeatable(LogLevel level, std::string_view kind, std::string_view message) {
    if (LogRepeatLimit* limit = currentRepeatLimit(); limit && !limit->admit(level, kind)) return;
    write(level, message);
}

// Limits nest as a stack per thread: each must end on the thread that made it, in reverse order of
// creation.
LogRepeatLimit::LogRepeatLimit(std::string where) : where_(std::move(where)), outer_(currentRepeatLimit()) {
    currentRepeatLimit() = this;
}

LogRepeatLimit::~LogRepeatLimit() {
    currentRepeatLimit() = outer_;
    for (const Kind& kind : kinds_) {
        if (kind.count <= static_cast<std::uint64_t>(kShown)) continue;
        // Calls write directly, so an outer limit cannot hold the summary back; a kind counted
        // kShown + 2 times reports 2.
        Log::write(kind.level, kind.name + ": " + std::to_string(kind.count - kShown) +
                                   " more like this not shown" + (where_.empty() ? "" : " (" + where_ + ")"));
    }
}

// Kinds match by name alone, so the summary uses the level of a kind's first message.
bool LogRepeatLimit::admit(LogLevel level, std::string_view kind) {
    // Few kinds ever repeat in one load: a list is searched faster than a map is built.
    for (Kind& k : kinds_)
        if (k.name == kind) return ++k.count <= static_cast<std::uint64_t>(kShown);
    kinds_.push_back(Kind{std::string(kind), level, 1});
    return true;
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
    // Leaves no sink installed, so later messages go to stderr.
    Log::setSink({});
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& m : messages_)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

} // namespace Morva::Platform
