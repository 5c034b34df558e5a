// Writes map records as seeds of the loaded map's fuzz target, from the sample maps that target
// reads them with:
//   write_map_seeds fuzz/seeds/fuzz_map_cells
// Each seed is one map record as the map's writer stores it.
#include "MapSample.h"
#include "data/BinaryWriter.h"
#include "data/MemoryStream.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_map_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    int n = 0;
    for (auto& map : Morva::Sample::sampleMaps()) {
        Morva::Common::MemoryStream out = Morva::Common::MemoryStream::forWriting();
        Morva::Common::BinaryWriter writer(out);
        map->save(writer);
        const std::vector<std::uint8_t> bytes = out.takeBuffer();
        std::ofstream file(dir + "/map-" + std::to_string(n++) + ".bin", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ok = ok && static_cast<bool>(file);
    }
    if (!ok) std::fprintf(stderr, "could not write the seeds into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
