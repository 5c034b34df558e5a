#pragma once
// Helpers for the database tests: hand-built container files and a mounted game folder. The
// record kinds are in support/TestRecords.h.
#include "PackagedFolder.h"
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/ResourceItem.h"
#include "data/RomItem.h"
#include "data/Util.h"
#include "platform/AssetStore.h"
#include "support/TestRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Test {

// The records' names, in list order.
template <class T> std::vector<std::string> names(const std::vector<T*>& list) {
    std::vector<std::string> out;
    for (const T* r : list)
        out.push_back(r->name);
    return out;
}

inline std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Builds container files by hand, for the damaged and unusual layouts writers never make.
class RawDatabase {
public:
    explicit RawDatabase(std::int16_t version = 9, bool tag = true) {
        w_.WriteBytes(tag ? "MORVA" : "LUMOX", 5);
        // With an empty missing-resource list, so the system chunk reads to its end unlogged.
        w_.WriteInt32(10);
        w_.WriteInt16(Catalog::SIGNATURE_ROOT);
        w_.WriteInt16(version);
        w_.WriteInt32(0);
        w_.WriteInt32(0);
    }
    // A file whose system chunk claims len0 bytes and holds the given payload.
    RawDatabase(std::int32_t len0, const std::vector<std::uint8_t>& systemPayload) {
        w_.WriteBytes("MORVA", 5);
        w_.WriteInt32(len0);
        w_.WriteInt16(Catalog::SIGNATURE_ROOT);
        w_.WriteBytes(systemPayload);
    }
    // A record chunk with its true length.
    RawDatabase& chunk(std::int16_t signature, Common::Rom::RomItem& record) {
        BinaryWriter payload;
        record.save(payload);
        return chunk(signature, payload.stream().buffer());
    }
    RawDatabase& chunk(std::int16_t signature, const std::vector<std::uint8_t>& payload) {
        return chunk(signature, payload, static_cast<std::int32_t>(payload.size()));
    }
    RawDatabase& chunk(std::int16_t signature, const std::vector<std::uint8_t>& payload,
                       std::int32_t claimed) {
        w_.WriteInt32(claimed);
        w_.WriteInt16(signature);
        w_.WriteBytes(payload);
        return *this;
    }
    RawDatabase& raw(const std::vector<std::uint8_t>& bytes) {
        w_.WriteBytes(bytes);
        return *this;
    }
    MemoryStream stream() { return MemoryStream(w_.stream().buffer()); }
    std::vector<std::uint8_t> bytes() { return w_.stream().buffer(); }

private:
    BinaryWriter w_;
};

// A throw-away game folder mounted as the asset store, with the resource root at the store
// root and an "assets" index listing what was added.
class GameFolder {
public:
    GameFolder() {
        savedRoot_ = Catalog::sResourceDir;
        savedCommon_ = Catalog::sCommonResourceDir;
        savedDlc_ = Catalog::sDlcDir;
        Catalog::sResourceDir = "assets/resources/";
        Catalog::sCommonResourceDir = "assets/resources/samples/common/";
        Catalog::sDlcDir = "assets/resources/samples/";
    }
    ~GameFolder() {
        Platform::AssetStore::unmount();
        Common::FileUtil::initializeFromText({});
        Catalog::sResourceDir = savedRoot_;
        Catalog::sCommonResourceDir = savedCommon_;
        Catalog::sDlcDir = savedDlc_;
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // A file at a lower-case path below the resource root, listed in the index. XML files are
    // stored without their extension, as the store names them.
    void file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::string stored = path;
        if (stored.ends_with(".xml")) stored.resize(stored.size() - 4);
        folder_.add(stored, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        auto slash = path.rfind('/');
        index_ += "F\t" + path + "\t" + (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "\n";
    }
    void file(const std::string& path, std::string_view text) {
        file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void folder(const std::string& path) { index_ += "D\t" + path + "\n"; }

    // Writes the index, mounts the folder and builds the file index.
    void mount() {
        folder_.add("assets", index_);
        folder_.mount();
        Common::FileUtil::initialize();
    }

private:
    PackagedFolder folder_;
    std::string index_;
    std::string savedRoot_;
    std::optional<std::string> savedCommon_;
    std::string savedDlc_;
};

} // namespace Morva::Test
