// The start-up load of the whole database, the restoring of system resources, and the list
// of downloaded-content folders.
#include "data/Catalog.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/PathText.h"
#include "data/ResourceItem.h"
#include "data/Util.h"
#include "platform/Log.h"

#include <algorithm>

namespace Morva::Common {

using Platform::Log;
using Resource::ResourceItem;
using Rom::GameSettings;

namespace {

// Names the file being read in the messages of its records.
struct FileNameScope {
    // The name is cleared at the end, not put back, so these scopes must not be nested: an inner
    // one would leave the rest of the outer one without a name.
    explicit FileNameScope(const std::string& path) { BinaryReaderWrapper::currentFileName = path; }
    ~FileNameScope() { BinaryReaderWrapper::currentFileName.clear(); }
};

// Marks what is read during its lifetime with the given source mode. The destructor sets RES_USER
// whatever the mode was before, which is also the mode load(bool) starts with.
struct SourceModeScope {
    explicit SourceModeScope(Resource::ResourceSource mode) { ResourceItem::sCurrentSourceMode = mode; }
    ~SourceModeScope() { ResourceItem::sCurrentSourceMode = Resource::ResourceSource::RES_USER; }
};

} // namespace

// ---- The start-up load ----

void Catalog::loadFile(const std::string& path, OVERWRITE_RULES overwrite) {
    // The scope object sits inside the try block, so currentFileName is already cleared when the
    // handler runs; the message has to take the name from path.
    try {
        FileNameScope named(path);
        // The stream may end with this block although records can keep views into the file, since
        // load turns its bytes into a buffer the records share.
        MemoryStream stream = Util::file.getMappedFileStream(path);
        load(stream, overwrite);
    } catch (const std::exception& e) {
        // One damaged or missing file costs its own records, not the rest of the database.
        Log::error("The database file \"" + path + "\" could not be read: " + e.what());
    }
}

// Reads in a fixed order: the resource root, its map folder, the common folder, the battle maps
// beside it, and last rom.dat. Failures of single files go to the log through loadFile, so the
// result is 0 even when some could not be read.
int Catalog::load(bool autoAddNewResource) {
    currentProgress = 0;
    sInstance = this;
    BinaryReaderWrapper::init();
    ResourceItem::sCurrentSourceMode = Resource::ResourceSource::RES_USER;

    std::vector<std::string> files =
        Util::file.getFiles(sResourceDir, "*.lmr", SearchOption::TopDirectoryOnly);
    // The search above stays in the top directory, so the map folder has to be listed separately;
    // its files are appended and read after those of the root.
    if (Util::file.dirExists(sResourceDir + "map")) {
        auto maps = Util::file.getFiles(sResourceDir + "map\\", "*.lmr", SearchOption::TopDirectoryOnly);
        files.insert(files.end(), maps.begin(), maps.end());
    }
    // Only the files listed so far are counted, not those of the common folder. With 3 files the
    // maximum is 20 and the reported counts are 0, 1 and 2; the closing call with 1 of 1 is what
    // tells the listener that loading is over.
    maxProgress = static_cast<std::int32_t>(files.size()) + 17;

    for (const std::string& path : files) {
        loadFile(path, NEVER);
        reportProgress(path);
    }

    if (sCommonResourceDir) {
        {
            // Limited to this block so that the mode is back to RES_USER before rom.dat is read.
            SourceModeScope system(Resource::ResourceSource::RES_SYSTEM);
            for (const std::string& path :
                 Util::file.getFiles(*sCommonResourceDir, "*.lmr", SearchOption::TopDirectoryOnly))
                loadFile(path, NEVER);
        }
        // The 3D battle maps sit beside the common folder.
        // (Without its trailing separator first, or the ".." would only climb out of the empty
        // element that the separator leaves.)
        std::string common(PathText::trimTrailingSeparators(*sCommonResourceDir));
        // For "assets/resources/samples/common/" the joined text is
        // "assets/resources/samples/common\..\3dbattle", which means the 3dbattle folder inside
        // samples.
        std::string battleDir = FileUtil::removeRelativePathElement(common + "\\..\\3dbattle");
        if (Util::file.dirExists(battleDir)) {
            SourceModeScope system(Resource::ResourceSource::RES_SYSTEM);
            for (const std::string& path :
                 Util::file.getFiles(battleDir, "*.lmr", SearchOption::TopDirectoryOnly))
                loadFile(path, NEVER);
        }
    }

    // This path has no resource root in front, so it is looked up as a bare relative name.
    if (Util::file.exists("rom.dat")) loadFile("rom.dat", NEVER);

    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::NOT_USE,
                                            std::shared_ptr<const BinaryReaderWrapper::UserDictionary>());
    // autoAddNewResource is the editor's scan for new resource files; the game never asks for it.
    if (sProgressListener) sProgressListener(1, 1, "");
    return 0;
}

// The count goes up after the call, so the first file is reported as 0. Without a listener the
// counter does not move at all.
void Catalog::reportProgress(const std::string& path) {
    if (!sProgressListener) return;
    sProgressListener(currentProgress, maxProgress,
                      path + "(" + std::to_string(currentProgress) + "/" + std::to_string(maxProgress) + ")");
    ++currentProgress;
}

// Reads one file of the common folder again, in system mode and with the EQUAL_TO_IGNOREITEM rule
// where the start-up load uses NEVER. Does nothing when no common folder is set.
void Catalog::restoreSystemResources(const std::string& fileName) {
    if (!sCommonResourceDir) return;
    SourceModeScope system(Resource::ResourceSource::RES_SYSTEM);
    // Joined without a separator, so sCommonResourceDir must end with one.
    std::string path = *sCommonResourceDir + fileName;
    try {
        FileNameScope named(path);
        MemoryStream stream = Util::file.getMappedFileStream(path);
        load(stream, EQUAL_TO_IGNOREITEM);
    } catch (const std::exception& e) {
        Log::error("The system resources \"" + path + "\" could not be restored: " + e.what());
    }
}

void Catalog::SetCurrentDirectory(const std::string&) {
    throw NotImplemented();
}

// ---- Downloaded content ----

void Catalog::createDlcList(bool jpPreferred) {
    // The list is rebuilt from nothing on each call, so folders that have gone do not linger.
    sDlcDictionary.clear();
    for (const std::string& folder : Util::file.getDirectories(sDlcDir)) {
        // A view into folder, cut down to the last path element: "dlc/basic" becomes "basic". The
        // comparison below is with the whole name and minds case.
        std::string_view leaf = folder;
        if (auto slash = PathText::lastSeparator(leaf); slash != std::string_view::npos)
            leaf.remove_prefix(slash + 1);
        if (leaf == "basic" || leaf == "common") continue;

        auto infoPath = Util::getDLCInfoPath(folder, jpPreferred);
        if (!infoPath) continue;

        // Starts with a value, so only a guid element whose text does not parse empties it and
        // drops the folder. If an element occurs more than once, the last one counts.
        std::optional<Guid> guid = Guid{};
        std::optional<std::string> title;
        try {
            auto xml = Util::file.getXmlReader(*infoPath);
            if (!xml) continue;
            while (xml->read()) {
                if (xml->nodeType() != XmlReader::NodeType::Element) continue;
                std::string element = xml->name();
                if (element == "guid") {
                    std::string text = xml->readString();
                    guid = Guid::Parse(text);
                    if (!guid) Log::warning("\"" + *infoPath + "\": \"" + text + "\" is not a GUID");
                } else if (element == "title") {
                    title = xml->readString();
                }
            }
        } catch (const std::exception& e) {
            Log::error("\"" + *infoPath + "\" could not be read: " + e.what());
            continue;
        }
        if (!guid) continue;

        // These values stand when the folder has no settings file or reading it throws before they
        // are replaced.
        bool allowExport = true;
        std::optional<std::vector<Guid>> disallowed;
        std::string settingsPath = folder + "/" + "GameSettings.lmr";
        if (Util::file.exists(settingsPath)) {
            try {
                // A separate catalog takes the records, so the folder's contents do not mix with
                // the loaded database. It ends with this block, which is why the settings are
                // taken out into the outer variables.
                Catalog scratch;
                FileNameScope named(settingsPath);
                MemoryStream stream = Util::file.getMappedFileStream(settingsPath);
                scratch.load(stream, NEVER);
                GameSettings* settings = scratch.getGameSettings();
                allowExport = settings->allowExport;
                disallowed = settings->notAllowExportResources;
            } catch (const std::exception& e) {
                Log::error("\"" + settingsPath + "\" could not be read: " + e.what());
            }
        }

        // A folder without a title is left out, and of several folders with the same GUID the
        // first one listed wins.
        if (!title || sDlcDictionary.contains(*guid)) continue;
        sDlcDictionary.tryAdd(*guid, DlcInfo{*guid, folder, *title, allowExport, std::move(disallowed)});
    }
}

// Follows the order of the game's own dlcList and needs createDlcList to have run. GUIDs without a
// known folder and repeats are left out: for A, B, A with B not found, the result is just A.
std::vector<DlcInfo> Catalog::getUsingDlcInfoList() {
    std::vector<DlcInfo> list;
    for (const Guid& guid : getGameSettings()->dlcList) {
        const DlcInfo* info = sDlcDictionary.find(guid);
        if (info && std::find(list.begin(), list.end(), *info) == list.end()) list.push_back(*info);
    }
    return list;
}

} // namespace Morva::Common
