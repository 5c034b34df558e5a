/*
 * Finds the image for each of four expressions in a folder and keeps the paths in a table. Both
 * getters build the table when there is none and reuse it afterwards, so a changed folder shows up
 * only after createPathArray runs again.
 */
#include "data/resource/Face.h"

#include "data/FileUtil.h"
#include "data/Util.h"

namespace Morva::Common::Resource {

void Face::createPathArray() {
    auto table = std::make_unique<std::array<std::string, 4>>();
    isSingle = false;
    std::string first;
    bool anyFile = false;
    static constexpr const char* kEndings[4] = {"normal.png", "smile.png", "anger.png", "sorrow.png"};
    for (const std::string& file : Util::file.getFiles(path, "*.png", SearchOption::TopDirectoryOnly)) {
        if (!FileUtil::toLower(file).ends_with(".png")) continue;
        if (!anyFile) {
            first = file;
            anyFile = true;
        }
        // Only the ending counts, so "a_smile.png" and "b_smile.png" both claim slot 1 and the one
        // listed later wins.
        for (int i = 0; i < 4; ++i)
            if (FileUtil::toLower(file).ends_with(kEndings[i])) (*table)[i] = file;
    }
    const std::string normal = (*table)[0];
    if (!normal.empty()) {
        for (std::string& p : *table)
            if (p.empty()) p = normal;
    } else {
        table->fill(first);
        isSingle = true;
    }
    filePathArray = std::move(table);
}

const std::string& Face::getFacePath(FaceType type) {
    if (!filePathArray) createPathArray();
    // The mask keeps the index within the four slots.
    return (*filePathArray)[static_cast<std::size_t>(type) & 3];
}

std::vector<std::string> Face::getRelatedFiles() {
    if (!filePathArray) createPathArray();
    return {filePathArray->begin(), filePathArray->end()};
}

} // namespace Morva::Common::Resource
