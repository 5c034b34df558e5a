/*
 * Builds four white PNGs in memory, mounts them as packaged files and registers records that point
 * at them. The constructor's order carries the set-up: the images are mounted and the resource
 * directory and file list are set before the records receive their paths. The base world is
 * constructed first, so its catalog is ready to take those records.
 */
#pragma once
// The scene world with packaged images for the picture tests: a picture resource of 200 x 100, a
// second one of 40 x 30, and a face folder with a normal (64 x 64) and a smiling (48 x 40) image;
// the drawing service is started.
#include "../data/PackagedFolder.h"
#include "support/SceneWorld.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/Face.h"
#include "data/resource/Sprite.h"
#include "host/Graphics.h"
#include "platform/Image.h"

#include <memory>
#include <string>

namespace Morva::Test {

struct PictureWorld : SceneWorld {
    PackagedFolder files;
    Common::Resource::Sprite* picture = nullptr;
    Common::Resource::Sprite* small = nullptr;
    Common::Resource::Face* face = nullptr;

    PictureWorld() {
        files.add("res/image/pic.png", png(200, 100));
        files.add("res/image/small.png", png(40, 30));
        files.add("res/face/hero/hero_normal.png", png(64, 64));
        files.add("res/face/hero/hero_smile.png", png(48, 40));
        files.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        // These entries repeat the four paths added above, with their folders; keep both lists in
        // step when adding an image.
        Common::FileUtil::initializeFromText("D\tres\nD\tres/image\nD\tres/face\nD\tres/face/hero\n"
                                             "F\tres/image/pic.png\tres/image/\n"
                                             "F\tres/image/small.png\tres/image/\n"
                                             "F\tres/face/hero/hero_normal.png\tres/face/hero/\n"
                                             "F\tres/face/hero/hero_smile.png\tres/face/hero/\n");
        Engine::Graphics::Initialize("", false, false);
        picture = add<Common::Resource::Sprite>(".\\res\\image\\pic.png");
        small = add<Common::Resource::Sprite>(".\\res\\image\\small.png");
        face = add<Common::Resource::Face>(".\\res\\face\\hero");
    }

    // The catalog takes ownership, so the raw pointer is read before the move empties `record`,
    // and it must not outlive the catalog's item.
    template <class T> T* add(const std::string& storedPath) {
        auto record = std::make_unique<T>();
        record->setPath(storedPath);
        T* raw = record.get();
        catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    }

    // Copying by iterator range keeps the zero bytes inside a PNG, where a C string would stop at
    // the first.
    static std::string png(int w, int h) {
        auto bytes = Platform::Image(w, h, {255, 255, 255, 255}).encodePng();
        return {bytes.begin(), bytes.end()};
    }
};

} // namespace Morva::Test
