#pragma once
// Recorded input: timed input events as text, one event a line, so that a run can be repeated.
//
//   FRAME key NAME down|up            a keyboard key by SDL's scancode name ("Return", "Left Shift")
//   FRAME pad BUTTON down|up          a game-controller button by SDL's name ("a", "dpup", "start")
//   FRAME pad AXIS VALUE              a game-controller axis ("leftx", "righty") set to -1..1
//   FRAME mouse X Y down|up|move      the left mouse button at X, Y (fractions 0..1 of the screen)
//   FRAME touch FINGER X Y down|up|move  a finger (a whole number) at X, Y
//
// FRAME is the frame (counted from 0) whose update first sees the event; frames do not go back.
// Blank lines and lines starting with '#' are ignored. Names and words are case-insensitive.
#include "platform/InputDevices.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

class InputRecording {
public:
    // The events of a recording, in order. Nothing when a line is malformed: `error` then says
    // "line N: ..." for the first such line.
    static std::optional<std::vector<InputEvent>> parse(std::string_view text, std::string& error);
    // The largest recording load reads. A replay holds every event of its file in memory, so a
    // bigger file, or one that is not a regular file (a FIFO, /dev/zero), is refused.
    static constexpr std::uint64_t maxFileBytes = std::uint64_t(64) << 20;
    // parse over a regular file of at most maxFileBytes, read and parsed a block at a time. A
    // file that cannot be read, is not a regular file or is over the limit is an error too.
    static std::optional<std::vector<InputEvent>> load(const std::string& path, std::string& error);
    // One event as a line of the format (no newline); parse gives the same event back.
    static std::string format(const InputEvent& event);
};

// Hands a recording's events out frame by frame.
class InputReplay {
public:
    explicit InputReplay(std::vector<InputEvent> events) : events_(std::move(events)) {}
    // The events of this frame and of any earlier frame not yet handed out.
    std::vector<InputEvent> take(std::uint64_t frame);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

// Writes events as they happen; each line is flushed, so a run that stops early keeps them.
class InputRecorder {
public:
    // False (with `error`) when the file cannot be written.
    bool open(const std::string& path, std::string& error);
    void add(const InputEvent& event);
    // A comment line with the number of frames the run drew, so that a replay can stop where
    // the recorded run did.
    void end(std::uint64_t frames);
    bool isOpen() const { return out_.is_open(); }

private:
    std::ofstream out_;
};

} // namespace Morva::Platform
