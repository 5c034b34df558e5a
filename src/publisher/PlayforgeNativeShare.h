#pragma once
// Shares a screenshot (the last drawn frame) or a given image with a text through the system share
// sheet: the image is written as "<data folder>/datas/screencapture.jpg" first.
#include "platform/Image.h"
#include "platform/Routine.h"
#include "publisher/SingletonScene.h"

#include <string>

namespace com::varnok::playforge {

class PlayforgeNativeShare : public SingletonScene<PlayforgeNativeShare> {
public:
    static constexpr const char* kFolder = "/datas";
    static constexpr const char* kFileName = "/screencapture.jpg";

    void ShareTexture(const std::string& title, const std::string& text, const std::string& link,
                      const Morva::Platform::Image& image);
    void ShareScreenShot(const std::string& title, const std::string& text, const std::string& link);
    void Share(const std::string& title, const std::string& text, const std::string& link,
               const std::string& imagePath);

private:
    // A null image takes the frame at the end of the current frame. Logs and ends when there is no frame
    // or the file cannot be written.
    Morva::Platform::Routine shareRoutine(std::string folder, std::string title, std::string text,
                                          std::string link, std::optional<Morva::Platform::Image> image);
};

} // namespace com::varnok::playforge
