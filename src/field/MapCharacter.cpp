#include "field/MapCharacter.h"

#include "data/FileUtil.h"
#include "host/Graphics.h"
#include "host/ModifiedModel.h"

namespace Morva::Engine {

void MapCharacter::setDirection(int dir, bool /*immediate*/, bool /*force*/) {
    if (dir >= DIR_UP && dir <= DIR_RIGHT) mDirection = dir;
}

std::string MapCharacter::motionNameOf(const std::string& file) {
    Common::FileUtil files;
    const std::string name = files.getFileName(file);
    const size_t underscore = name.rfind('_');
    const size_t dot = name.rfind('.');
    const size_t from = underscore == std::string::npos ? 0 : underscore + 1;
    const size_t to = dot == std::string::npos || dot < from ? name.size() : dot;
    return name.substr(from, to - from);
}

bool MapCharacter::motionLoops(const std::string& file) {
    Common::FileUtil files;
    return files.getFileName(file).find("_o_") == std::string::npos;
}

std::string MapCharacter::loadMotion(const std::string& file, ModifiedModelInstance* mdl,
                                     std::vector<std::shared_ptr<ModifiedModelInstance>>& list) {
    Common::FileUtil files;
    if (!files.exists(file)) return {};
    const std::string name = motionNameOf(file);
    if (auto motion = Graphics::LoadModel(file)) {
        list.push_back(motion);
        if (mdl && mdl->inst) mdl->inst->addMotion(name, *motion->modifiedModel->model, motionLoops(file));
    }
    return name;
}

std::vector<std::string>
MapCharacter::loadSeparatedMotions(const std::string& path, ModifiedModelInstance* mdl,
                                   std::vector<std::shared_ptr<ModifiedModelInstance>>& list) {
    std::vector<std::string> names;
    Common::FileUtil files;
    const std::string folder = files.getDirName(Common::FileUtil::GetFullPath(path)) + "/motion";
    if (!mdl || !files.dirExists(folder)) return names;
    for (const std::string& file : files.getFiles(folder + "/"))
        names.push_back(loadMotion(file, mdl, list));
    return names;
}

} // namespace Morva::Engine
