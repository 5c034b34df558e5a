#pragma once
// What the targets that read records into a small game of their own share:
//   gameFolder = tempGameFolder("map");       // once: made now, removed when the process exits
//   loadLeniently(record, data, size);        // a damaged record keeps what it read
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

#include "data/BinaryReader.h"

namespace MorvaFuzz {

// A fresh folder under the temporary directory, named for the target and the process, so
// that targets run side by side never share one.
inline std::filesystem::path tempGameFolder(std::string_view target) {
    static std::filesystem::path folder;
    folder = std::filesystem::temp_directory_path() /
             ("morva-fuzz-" + std::string(target) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

// Loads a record from arbitrary bytes; what the reader throws on ends the load, and the code
// under test must take the record as far as it was read.
template <class Record> void loadLeniently(Record& record, const std::uint8_t* data, std::size_t size) {
    try {
        Morva::Common::BinaryReader reader(std::span<const std::uint8_t>(data, size));
        record.load(reader);
    } catch (const std::exception&) {
    }
}

} // namespace MorvaFuzz
