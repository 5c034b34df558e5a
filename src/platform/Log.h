#pragma once
// The diagnostic log: every layer writes its console messages here.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
    static void write(LogLevel level, std::string_view message);

    // The host turns its own log off at start; errors are still written.
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Replaces the standard-error sink (tests capture messages this way); an empty sink restores it.
    static void setSink(Sink sink);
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
