/*
 * Sends a title, text, link and picture to the system's share call. ShareTexture and
 * ShareScreenShot differ only in whether they hand shareRoutine an image. The routine reads a
 * frame if it was given none, writes the JPEG to a fixed path under the data folder and then calls
 * Share with that path. A later share overwrites the file of an earlier one.
 */
#include "publisher/PlayforgeNativeShare.h"

#include "platform/Folders.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeHost.h"

#include <filesystem>
#include <fstream>

namespace com::varnok::playforge {

using namespace Morva::Platform;
namespace fs = std::filesystem;

void PlayforgeNativeShare::ShareTexture(const std::string& title, const std::string& text,
                                        const std::string& link, const Image& image) {
    Scheduler::main().start(
        shareRoutine(PlayforgeHost::dataFolder().string() + kFolder, title, text, link, image), object());
}

void PlayforgeNativeShare::ShareScreenShot(const std::string& title, const std::string& text,
                                           const std::string& link) {
    Scheduler::main().start(
        shareRoutine(PlayforgeHost::dataFolder().string() + kFolder, title, text, link, std::nullopt),
        object());
}

void PlayforgeNativeShare::Share(const std::string& title, const std::string& text, const std::string& link,
                                 const std::string& imagePath) {
    PFCoreUtils::SocialShare(title, text, link, imagePath);
}

// Every parameter is taken by value because the routine outlives the call that started it;
// references to the caller's strings could dangle after the first co_await.
Routine PlayforgeNativeShare::shareRoutine(std::string folder, std::string title, std::string text,
                                           std::string link, std::optional<Image> image) {
    std::error_code ec;
    // These overloads report through the error code instead of throwing. A folder that could not
    // be made shows up below as a failed write.
    if (!fs::exists(folder, ec)) {
        Log::info("create temp screenshot directory");
        fs::create_directories(folder, ec);
    }
    co_await endOfFrame();
    if (!image) {
        GraphicsDevice* device = GraphicsDevice::current();
        if (!device) {
            Log::error("share: there is no frame to capture");
            co_return;
        }
        image = device->readFrame();
    }
    const std::vector<std::uint8_t> jpeg = image->encodeJpeg();
    const std::string path = folder + kFileName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    // Closing flushes the buffer, so a full disk sets the stream's fail state before the check
    // below.
    out.close();
    if (jpeg.empty() || !out) {
        std::string why = whyFolderCannotBeWritten(folder);
        Log::error("share: cannot write \"" + path + "\"" + (why.empty() ? "" : " (" + why + ")"));
        co_return;
    }
    co_await endOfFrame();
    co_await seconds(0.2f);
    Share(title, text, link, path);
}

} // namespace com::varnok::playforge
