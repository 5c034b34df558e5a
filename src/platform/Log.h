#pragma once
// The diagnostic log: every layer writes its console messages here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

enum class LogLevel { Info, Warning, Error, Debug };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
    // Step-by-step traces for a developer (written as info is: not while the log is off).
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void write(LogLevel level, std::string_view message);
    // A message that data can repeat once for each of its records (a wrong line in every command of
    // a script), grouped by kind: while a LogRepeatLimit lives on this thread, only its first
    // LogRepeatLimit::kShown of each kind are written and the rest counted. Without one it is written.
    static void repeatable(LogLevel level, std::string_view kind, std::string_view message);

    // The host turns its own log off at start; errors are still written.
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Replaces the standard-error sink (tests capture messages this way); an empty sink restores it.
    static void setSink(Sink sink);
};

// Bounds the repeatable messages of one load, so that the size of the log does not grow with the
// data: its end writes, for each kind that had more than kShown, one line with the count not shown.
// An inner limit counts on its own, and the outer one goes on after it.
class LogRepeatLimit {
public:
    static constexpr int kShown = 10;

    // where names what is loaded in the summary lines (none when empty).
    explicit LogRepeatLimit(std::string where = {});
    ~LogRepeatLimit();
    LogRepeatLimit(const LogRepeatLimit&) = delete;
    LogRepeatLimit& operator=(const LogRepeatLimit&) = delete;

private:
    friend class Log;
    struct Kind {
        std::string name;
        LogLevel level;
        std::uint64_t count;
    };
    // Whether a message of the kind is to be written; counts it either way.
    bool admit(LogLevel level, std::string_view kind);

    std::string where_;
    std::vector<Kind> kinds_;
    LogRepeatLimit* outer_;
};

// Captures every message while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    bool contains(std::string_view text) const;

private:
    std::vector<std::string> messages_;
};

} // namespace Morva::Platform
