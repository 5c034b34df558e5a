/*
 * Reads and writes input recordings as text, one event per line, with blank lines and lines
 * starting with # skipped. parse and load both feed a LineParser, which splits a line into words,
 * has parseLine turn them into an event and refuses a frame lower than the one before; the first
 * bad line ends the reading. InputReplay then hands the events out by frame, relying on that
 * order. InputRecorder writes its lines with format, in the syntax parseLine reads.
 */
#include "platform/InputRecording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Morva::Platform {
namespace {

using D = InputEvent::Device;
using S = InputEvent::State;

// tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The results are views into line and last no longer than its text. A carriage return counts as
// space, so files with CRLF line ends read the same.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be used up: "12" passes, while "12x", "+12" and an empty word fail. A frame,
// being unsigned, also refuses "-1".
template <typename T> bool number(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool fraction(std::string_view text, float& value) {
    return number(text, value) && value >= 0.0f && value <= 1.0f;
}

std::optional<S> state(std::string_view word, bool withMove) {
    const std::string w = lower(word);
    if (w == "down") return S::Down;
    if (w == "up") return S::Up;
    if (withMove && w == "move") return S::Move;
    return std::nullopt;
}

// Axis would come out as "move" too, so format writes a pad axis as its value instead of calling
// this.
std::string stateName(S s) {
    switch (s) {
    case S::Down:
        return "down";
    case S::Up:
        return "up";
    default:
        return "move";
    }
}

// Nine significant digits are enough to read any finite float back exactly; 0.1f is written as
// 0.100000001.
std::string real(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// One line's event, or an error message.
std::optional<InputEvent> parseLine(const std::vector<std::string_view>& w, std::string& error) {
    InputEvent e;
    if (w.size() < 3) {
        error = "an event needs a frame, a device and what happened";
        return std::nullopt;
    }
    if (!number(w[0], e.frame)) {
        error = "\"" + std::string(w[0]) + "\" is not a frame number";
        return std::nullopt;
    }
    const std::string device = lower(w[1]);
    if (device == "key") {
        e.device = D::Key;
        // The state is taken from the end because a key's name may hold spaces: in "12 key Left
        // Shift down" the words between the device and the state join to "Left Shift".
        auto s = state(w.back(), false);
        if (!s || w.size() < 4) {
            error = "a key event is \"FRAME key NAME down|up\"";
            return std::nullopt;
        }
        std::string name;
        for (size_t i = 2; i + 1 < w.size(); ++i)
            name += (name.empty() ? "" : " ") + std::string(w[i]);
        const SDL_Scancode code = InputDevices::scancodeFromName(name);
        if (code == SDL_SCANCODE_UNKNOWN) {
            error = "unknown key \"" + name + "\"";
            return std::nullopt;
        }
        // Stores SDL's own spelling, so "left shift" in a file gives the same event as "Left
        // Shift".
        e.name = InputDevices::scancodeName(code);
        e.state = *s;
        return e;
    }
    if (device == "pad") {
        e.device = D::Pad;
        if (w.size() != 4) {
            error = "a pad event is \"FRAME pad BUTTON down|up\" or \"FRAME pad AXIS VALUE\"";
            return std::nullopt;
        }
        const std::string name = lower(w[2]);
        e.name = name;
        // The name decides what the last word must be: after "leftx" a value, after "a" the word
        // down or up.
        if (SDL_GameControllerGetAxisFromString(name.c_str()) != SDL_CONTROLLER_AXIS_INVALID) {
            e.state = S::Axis;
            if (!number(w[3], e.x) || e.x < -1.0f || e.x > 1.0f) {
                error = "an axis value runs from -1 to 1, not \"" + std::string(w[3]) + "\"";
                return std::nullopt;
            }
            return e;
        }
        if (SDL_GameControllerGetButtonFromString(name.c_str()) == SDL_CONTROLLER_BUTTON_INVALID) {
            error = "unknown pad button or axis \"" + std::string(w[2]) + "\"";
            return std::nullopt;
        }
        auto s = state(w[3], false);
        if (!s) {
            error = "a pad button is \"down\" or \"up\", not \"" + std::string(w[3]) + "\"";
            return std::nullopt;
        }
        e.state = *s;
        return e;
    }
    if (device == "mouse" || device == "touch") {
        const bool touch = device == "touch";
        e.device = touch ? D::Touch : D::Mouse;
        e.name = touch ? "" : "left";
        const size_t at = touch ? 3 : 2;
        // With a wrong word count s stays empty, and the test below then stops before it indexes
        // words that are not there.
        std::optional<S> s = w.size() == at + 3 ? state(w[at + 2], true) : std::nullopt;
        if (!s || (touch && !number(w[2], e.finger)) || !fraction(w[at], e.x) || !fraction(w[at + 1], e.y)) {
            error = touch
                        ? "a touch event is \"FRAME touch FINGER X Y down|up|move\" with X and Y from 0 to 1"
                        : "a mouse event is \"FRAME mouse X Y down|up|move\" with X and Y from 0 to 1";
            return std::nullopt;
        }
        e.state = *s;
        return e;
    }
    error = "unknown device \"" + std::string(w[1]) + "\" (key, pad, mouse or touch)";
    return std::nullopt;
}

// The lines of a recording, one at a time, into its events.
class LineParser {
public:
    // False (with "line N: ..." in `error`) for a malformed line or a frame that goes back.
    bool line(std::string_view line, std::string& error) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the text.
        ++lineNumber_;
        const auto w = words(line);
        if (w.empty() || w[0].starts_with('#')) return true;
        std::string message;
        std::optional<InputEvent> event = parseLine(w, message);
        // Equal frames are allowed, as several events can fall in one frame. Dropping the event
        // sends a step back through the same error path as a malformed line.
        if (event && !events.empty() && event->frame < events.back().frame)
            message = "frame " + std::to_string(event->frame) + " comes after frame " +
                      std::to_string(events.back().frame),
            event.reset();
        if (!event) {
            error = "line " + std::to_string(lineNumber_) + ": " + message;
            return false;
        }
        events.push_back(std::move(*event));
        return true;
    }

    std::vector<InputEvent> events;

private:
    size_t lineNumber_ = 0;
};

} // namespace

std::optional<std::vector<InputEvent>> InputRecording::parse(std::string_view text, std::string& error) {
    LineParser parser;
    size_t pos = 0;
    // Text ending in a newline yields one last empty line, which the parser skips. Empty text
    // likewise gives an empty list, not an error.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!parser.line(text.substr(pos, end - pos), error)) return std::nullopt;
        pos = end + 1;
    }
    // A member is not moved implicitly on return, so without std::move the whole list would be
    // copied.
    return std::move(parser.events);
}

std::optional<std::vector<InputEvent>> InputRecording::load(const std::string& path, std::string& error) {
    // Not blocking: opening a FIFO with no writer must not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every way out below, the error returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info = {};
    // Asks about the open descriptor rather than the path, so the file checked is the one that is
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "\"" + path + "\" is not a regular file; a recording is read from a file";
        return std::nullopt;
    }
    const auto overLimit = [&] {
        error = "\"" + path + "\" is larger than a recording may be (" + std::to_string(maxFileBytes >> 20) +
                " MiB)";
        return std::nullopt;
    };
    if (static_cast<std::uint64_t>(info.st_size) > maxFileBytes) return overLimit();

    LineParser parser;
    std::string message;
    std::string pending; // the start of a line whose end is in a later block
    std::vector<char> block(64 * 1024);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            // A signal came before any data was read, so the read is simply tried again.
            if (errno == EINTR) continue;
            error = "cannot read \"" + path + "\": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same limit.
        total += static_cast<std::uint64_t>(got);
        if (total > maxFileBytes) return overLimit();
        std::string_view data(block.data(), static_cast<size_t>(got));
        for (size_t end; (end = data.find('\n')) != std::string_view::npos; data.remove_prefix(end + 1)) {
            bool ok = true;
            // A line that lies whole in the block is parsed in place. Otherwise its parts are
            // joined first: "12 key Re" at the end of one block and "turn down" at the start of
            // the next make "12 key Return down".
            if (pending.empty()) {
                ok = parser.line(data.substr(0, end), message);
            } else {
                pending.append(data.substr(0, end));
                ok = parser.line(pending, message);
                pending.clear();
            }
            if (!ok) {
                error = path + ": " + message;
                return std::nullopt;
            }
        }
        // Keeps what follows the last newline; a very long line can gather here over several
        // blocks.
        pending.append(data);
    }
    // The last line may lack a newline. If nothing is left over, this is a blank line and passes.
    if (!parser.line(pending, message)) {
        error = path + ": " + message;
        return std::nullopt;
    }
    return std::move(parser.events);
}

// Returns the line without its newline, which the recorder adds.
std::string InputRecording::format(const InputEvent& e) {
    std::string line = std::to_string(e.frame);
    switch (e.device) {
    case D::Key:
        return line + " key " + e.name + " " + stateName(e.state);
    case D::Pad:
        return line + " pad " + e.name + " " + (e.state == S::Axis ? real(e.x) : stateName(e.state));
    case D::Mouse:
        return line + " mouse " + real(e.x) + " " + real(e.y) + " " + stateName(e.state);
    case D::Touch:
        return line + " touch " + std::to_string(e.finger) + " " + real(e.x) + " " + real(e.y) + " " +
               stateName(e.state);
    }
    return line;
}

std::vector<InputEvent> InputReplay::take(std::uint64_t frame) {
    std::vector<InputEvent> out;
    // Taking earlier frames as well means a skipped frame loses nothing. With events at frames 3,
    // 5 and 5, take(4) returns the first and take(5) the other two; next_ only moves forward, so
    // no event comes out twice.
    while (next_ < events_.size() && events_[next_].frame <= frame)
        out.push_back(events_[next_++]);
    return out;
}

bool InputRecorder::open(const std::string& path, std::string& error) {
    // Truncates, so an earlier recording at this path is lost.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    out_ << "# morva input recording: FRAME DEVICE WHAT STATE\n";
    out_.flush();
    return true;
}

void InputRecorder::add(const InputEvent& event) {
    // Without an open file this does nothing, so it can be called whether or not a recording is
    // being made.
    if (!out_.is_open()) return;
    out_ << InputRecording::format(event) << '\n';
    // Flushed after each event so that a run that crashes still leaves its input up to that point
    // in the file.
    out_.flush();
}

void InputRecorder::end(std::uint64_t frames) {
    if (!out_.is_open()) return;
    // The events alone do not show how long the run went on after the last input, so the length is
    // noted. The leading # makes the parser skip it.
    out_ << "# the run ended after " << frames << " frames: --frames " << frames << " replays it to its end\n";
    out_.flush();
}

} // namespace Morva::Platform
