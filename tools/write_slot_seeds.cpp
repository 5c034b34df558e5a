// Writes save slots as seeds of the save slots' fuzz target, from the sample database that
// target reads them with:
//   write_slot_seeds fuzz/seeds/fuzz_save_slot
// Each seed is a slot's text or its raw bytes (the target tries every input both ways).
#include "SaveSlotSample.h"
#include "platform/Base64.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Morva::Common::GameData::GameDataManager;

bool write(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(out);
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_slot_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    Morva::Common::Catalog catalog;
    Morva::Sample::fillSlotDatabase(catalog);
    GameDataManager fresh;
    fresh.inititalize(catalog);
    const std::vector<std::uint8_t> newGame = GameDataManager::writeSlotBytes(fresh);
    const std::vector<std::uint8_t> full =
        GameDataManager::writeSlotBytes(*Morva::Sample::fullState(catalog));
    std::vector<std::uint8_t> version0 = newGame;
    version0[8] = 0;
    std::vector<std::uint8_t> truncated(full.begin(),
                                        full.begin() + static_cast<std::ptrdiff_t>(full.size() / 3));

    bool ok = write(dir + "/new-game.txt", Morva::Platform::Base64::encode(newGame)) &&
              write(dir + "/full.txt", Morva::Platform::Base64::encode(full)) &&
              write(dir + "/full.bin", asText(full)) && write(dir + "/version0.bin", asText(version0)) &&
              write(dir + "/truncated.bin", asText(truncated)) &&
              write(dir + "/bad-padding.txt", Morva::Platform::Base64::encode(newGame) + "=");
    if (!ok) std::fprintf(stderr, "could not write the seeds into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
