#pragma once
// The --dump-state file: the game's state text, written after the run's last frame. It may only
// replace a regular file the run may write (or be made new in a folder that exists), so that a
// mistyped path never writes into a device, a FIFO or through a link to one.
#include <optional>
#include <string>

namespace Morva::App {

// Before the run: the path to write at the end when `path` is a regular file that can be opened
// for writing, or names no file in an existing folder the run may write into. A symbolic link
// to such a file gives the file it leads to, so that the end follows no link. Nothing, with
// the reason in `error`, otherwise: a missing folder, a directory, a FIFO, a device or socket
// (or a link to one), a link that leads nowhere, a file that cannot be written.
std::optional<std::string> checkDumpFile(const std::string& path, std::string& error);

// After the run: replaces the file's content with `text`. A link at the path is not followed
// (it may have been put there after the check), and anything but a regular file is left as it
// is. False with the reason in `error` when nothing or not all of it was written.
bool writeDumpFile(const std::string& path, const std::string& text, std::string& error);

} // namespace Morva::App
