/*
 * Reads packaged model files through the game's file access, imports them and keeps the successful
 * results in one process-wide table. A request tries that table first, then the file's bytes, then
 * the importer, which calls back for the pictures its materials name.
 */
#include "host/adapter/ModelResources.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"
#include "platform/Texture.h"

#include <map>

namespace BrisalGfx {

using Morva::Common::FileUtil;
using Morva::Platform::ModelAsset;

namespace {

std::map<std::string, std::shared_ptr<ModelAsset>>& cache() {
    static std::map<std::string, std::shared_ptr<ModelAsset>> table;
    return table;
}

// `resource` is a store name, below the resource root.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& resource) {
    const std::string path = FileUtil::GetFullPath(resource);
    FileUtil files;
    if (!files.exists(path)) return std::nullopt;
    try {
        auto stream = files.getFileStream(path);
        return std::vector<std::uint8_t>(stream.data(), stream.data() + stream.length());
    } catch (const Morva::Common::FileNotFound&) {
        return std::nullopt;
    }
}

std::string folderOf(const std::string& resource) {
    size_t slash = resource.rfind('/');
    // The slash stays, so "res/hero/hero" gives "res/hero/" and a file name can be appended
    // directly; a name without a slash gives an empty folder.
    return slash == std::string::npos ? std::string() : resource.substr(0, slash + 1);
}

} // namespace

std::shared_ptr<ModelAsset> ModelResources::find(const std::string& resource) {
    auto& table = cache();
    if (auto it = table.find(resource); it != table.end()) return it->second;
    auto bytes = readFile(resource + MODEL_EXTENSION);
    if (!bytes) return nullptr;
    ModelAsset::Options options;
    const std::string folder = folderOf(resource);
    // A material's picture sits beside the model or in its "texture" folder.
    options.textures = [folder](const std::string& file) -> std::shared_ptr<Morva::Platform::Texture> {
        // Without a graphics device the model is still imported, only without its pictures.
        if (!Morva::Platform::GraphicsDevice::current()) return nullptr;
        const std::string lower = FileUtil::toLower(file);
        for (const std::string& path : {folder + lower, folder + "texture/" + lower})
            if (auto b = readFile(path)) return Morva::Platform::Texture::fromEncoded(*b);
        return nullptr;
    };
    auto asset = ModelAsset::import(*bytes, "fbx", resource, options);
    // Failures are not kept, so the next request for that name reads the file again.
    if (asset) table.emplace(resource, asset);
    return asset;
}

void ModelResources::clear() {
    // Assets still held elsewhere live on through their shared pointers; the next find imports a
    // new copy.
    cache().clear();
}

} // namespace BrisalGfx
