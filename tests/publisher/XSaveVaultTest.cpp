/*
 * Checks a key-value save store that writes one image to a file and keeps a Base64 copy of it in a
 * separate key-value store. The tests set values, save, call unload to drop what is in memory, and
 * read again, so that the next access has to load. A load takes the file if its label, length, CRC
 * and JSON hold up, otherwise the copy, otherwise it starts empty. Helpers build images byte by
 * byte, which lets a test damage one part and leave the rest correct.
 */
#include "PublisherFixture.h"

#include "platform/Log.h"

#include <zlib.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::AppLifecycle;
using Morva::Platform::LogCapture;
using Morva::Platform::Vec3;

using XSaveVaultTest = PublisherTest;

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01.
std::vector<std::uint8_t> le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Lays out 8 bytes of label, 4 of CRC, 4 of length and then the JSON, which therefore starts at
// offset 16. The CRC and length are taken as given and not computed, so a test can pass wrong
// ones.
std::vector<std::uint8_t> image(std::string_view magic, std::uint32_t crc, std::int32_t length,
                                std::string_view json) {
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    for (auto b : le32(crc))
        out.push_back(b);
    for (auto b : le32(static_cast<std::uint32_t>(length)))
        out.push_back(b);
    out.insert(out.end(), json.begin(), json.end());
    return out;
}

// The checksum covers the JSON alone, so damage to the label or the length has to be caught by
// separate checks.
std::uint32_t zcrc(std::string_view s) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST_F(XSaveVaultTest, TheFileHoldsMagicCrcLengthAndCompactJsonInMemberOrder) {
    XSaveVault::SetString("Name", "Ada");
    XSaveVault::SetFloat("vol", 0.1f);
    XSaveVault::SetInt("APPSTART_TIMES", 3);
    XSaveVault::SetBool("rated", true);
    XSaveVault::SetVector2("pos", {1.5f, -2});
    XSaveVault::SetVector3("cam", {0, 1, 2.25f});
    XSaveVault::Save();

    // The text is compared byte for byte, so the order of the pools and the number format count as
    // well: 0.1f is written as 0.1, and a whole float keeps its decimal, as in -2.0.
    const std::string json =
        R"({"strPool":{"Name":{"Key":"Name","Value":"Ada"}},"floatPool":{"vol":{"Key":"vol","Value":0.1}},)"
        R"("intPool":{"APPSTART_TIMES":{"Key":"APPSTART_TIMES","Value":3}},)"
        R"("boolPool":{"rated":{"Key":"rated","Value":true}},)"
        R"("vector2Pool":{"pos":{"Key":"pos","ValueX":1.5,"ValueY":-2.0}},)"
        R"("vector3Pool":{"cam":{"Key":"cam","ValueX":0.0,"ValueY":1.0,"ValueZ":2.25}},"IsLoaded":false})";
    const auto expected = image("SAVEDATA", zcrc(json), static_cast<std::int32_t>(json.size()), json);
    EXPECT_EQ(readBytes(saveFile()), expected);
    // The copy is the same image in Base64.
    EXPECT_EQ(PFCoreUtils::Encrypter::decodeBytes(backupText()), expected);

    // Without this the getters would answer from memory and prove nothing about the file. The keys
    // are then read in another case than they were written.
    XSaveVault::unload();
    EXPECT_EQ(XSaveVault::GetString("name"), "Ada");
    EXPECT_EQ(XSaveVault::GetFloat("VOL"), 0.1f);
    EXPECT_EQ(XSaveVault::GetInt("appstart_times"), 3);
    EXPECT_EQ(XSaveVault::saveModel().GetBool("rated"), true);
    EXPECT_EQ(XSaveVault::GetVector2("pos"), (Vector2{1.5f, -2}));
    EXPECT_EQ(XSaveVault::GetVector3("cam").z, 2.25f);
}

TEST_F(XSaveVaultTest, WithoutFileAndCopyTheStoreStartsEmptyAndTheFirstSaveWritesBoth) {
    EXPECT_EQ(XSaveVault::GetInt("APPSTART_TIMES", 0), 0);
    EXPECT_EQ(XSaveVault::GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(XSaveVault::HasKey("APPSTART_TIMES"));
    // An empty store that was never changed is still written by the first save of a run.
    XSaveVault::Save();
    EXPECT_TRUE(fs::exists(saveFile()));
    EXPECT_FALSE(backupText().empty());
}

// The store as saved by an earlier run: "kept" = 7 in the file and in the copy.
class DamagedFileTest : public XSaveVaultTest {
protected:
    void SetUp() override {
        XSaveVaultTest::SetUp();
        XSaveVault::SetInt("kept", 7);
        XSaveVault::Save();
        good = readBytes(saveFile());
        // Leaves the values only on disk, so a test can alter the file or the copy before the
        // first access loads them.
        XSaveVault::unload();
    }
    std::vector<std::uint8_t> good;
};

TEST_F(DamagedFileTest, AShortMislabelledOrDamagedFileGivesTheCopyAndTheNextSaveMendsBoth) {
    // Skips the 16 bytes of header, leaving the JSON from which the damaged images are rebuilt.
    const std::string json(good.begin() + 16, good.end());
    const std::uint32_t crc = zcrc(json);
    const auto n = static_cast<std::int32_t>(json.size());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    // Each file fails for one reason. 15 bytes is one short of a header, and the two labels differ
    // in the first and in the second half. The replaced JSON byte turns floatPool into floatXool,
    // which only the CRC can reveal. Both a length of n + 1 and a file cut by one byte announce
    // more JSON than there is.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"15 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 15)},
        {"first label", image("SAVXDATA", crc, n, json)},
        {"second label", image("SAVEDATX", crc, n, json)},
        {"CRC", image("SAVEDATA", crc ^ 1, n, json)},
        {"one JSON byte", image("SAVEDATA", crc, n, std::string(json).replace(20, 1, "X"))},
        {"negative length", image("SAVEDATA", crc, -1, json)},
        {"length past the end", image("SAVEDATA", crc, n + 1, json)},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(saveFile(), c.file);
        XSaveVault::unload();
        EXPECT_EQ(XSaveVault::GetInt("kept"), 7);
        // The first save of the run rewrites the file and the copy.
        XSaveVault::Save();
        // Nothing was set since the load, so this shows that a load from the copy does not count
        // as already saved.
        EXPECT_EQ(PFCoreUtils::Encrypter::decodeBytes(backupText()), readBytes(saveFile()));
        XSaveVault::unload();
        EXPECT_EQ(XSaveVault::GetInt("kept"), 7);
    }
}

TEST_F(DamagedFileTest, WithoutAUsableCopyADamagedFileGivesAnEmptyStore) {
    // Offset 20 is the fifth byte of the JSON, the r of strPool, which becomes R. The text would
    // still parse, so the CRC has to reject it.
    good[20] ^= 0x20;
    // The last copy is sound Base64 but holds the same damaged image, so the copy must pass the
    // same checks as the file.
    const std::string copies[] = {"", "JTdCJTdE", "not base64!", PFCoreUtils::Encrypter::encodeBytes(good)};
    for (const std::string& copy : copies) {
        SCOPED_TRACE(copy);
        writeBytes(saveFile(), good);
        store->set("xsavevault.sav_bkdata", copy);
        XSaveVault::unload();
        EXPECT_FALSE(XSaveVault::HasKey("kept"));
    }
    // No copy at all: the default text decodes to too few bytes.
    store->remove("xsavevault.sav_bkdata");
    XSaveVault::unload();
    EXPECT_FALSE(XSaveVault::HasKey("kept"));
}

// A file whose check passes but whose JSON does not parse is as damaged as one whose check fails.
TEST_F(DamagedFileTest, JsonThatDoesNotParseUnderAGoodCrcIsLoggedAndGivesTheCopy) {
    // In turn: a string where a number belongs, a text that breaks off, an array instead of an
    // object, and no text at all. Each gets a matching CRC and length, so the failure can only
    // come from reading the JSON.
    const char* texts[] = {
        R"({"intPool":{"kept":{"Key":"kept","Value":"seven"}}})",
        R"({"intPool":{"kept":)",
        R"(["intPool"])",
        "",
    };
    for (const std::string json : texts) {
        SCOPED_TRACE(json);
        writeBytes(saveFile(), image("SAVEDATA", zcrc(json), static_cast<std::int32_t>(json.size()), json));
        XSaveVault::unload();
        {
            LogCapture log;
            EXPECT_EQ(XSaveVault::GetInt("kept"), 7);
            EXPECT_TRUE(log.contains("[XSaveVault] cannot load"));
            EXPECT_TRUE(log.contains("the backup copy is used"));
        }
        // The first save of the run mends the file.
        XSaveVault::Save();
        XSaveVault::unload();
        LogCapture log;
        EXPECT_EQ(XSaveVault::GetInt("kept"), 7);
        // A silent load shows that the value now comes from the mended file, since falling back to
        // the copy would have been logged.
        EXPECT_TRUE(log.messages().empty());
    }
}

TEST_F(XSaveVaultTest, SavesWithoutChangeOrWithEqualJsonWriteNothing) {
    // Counts calls of the completion callback, which separates a save that is skipped outright
    // from one that completes without writing.
    int completed = 0;
    auto save = [&] {
        XSaveVault::saveModel().Save(XSaveVault::GetSaveDirectory(), "xsavevault.sav", [&] { ++completed; });
    };
    XSaveVault::SetInt("n", 1);
    save();
    ASSERT_EQ(completed, 1);
    // With the file gone, its return is the sign that a save really wrote.
    fs::remove(saveFile());
    // Nothing changed: no write, no completion.
    save();
    EXPECT_EQ(completed, 1);
    // The same value again: marked changed, but the JSON is the one last written.
    XSaveVault::SetInt("N", 1);
    save();
    EXPECT_EQ(completed, 2);
    // The comparison is with the JSON last written, not with the disk, so the missing file goes
    // unnoticed and is not restored.
    EXPECT_FALSE(fs::exists(saveFile()));
    XSaveVault::SetInt("n", 2);
    save();
    EXPECT_EQ(completed, 3);
    EXPECT_TRUE(fs::exists(saveFile()));
}

TEST_F(XSaveVaultTest, AFailedSaveIsLoggedAndTheNextSaveWrites) {
    XSaveVault::SetInt("n", 1);
    // The data folder cannot be made while a file stands in its place.
    fs::create_directories(dir);
    writeBytes(dir / "files", {1});
    {
        LogCapture log;
        XSaveVault::Save();
        EXPECT_TRUE(log.contains("[XSaveVault] save failed"));
    }
    fs::remove(dir / "files");
    // The value is not set again, so the failed save must have left the change pending for this
    // one to write.
    XSaveVault::Save();
    XSaveVault::unload();
    EXPECT_EQ(XSaveVault::GetInt("n"), 1);
    EXPECT_TRUE(fs::exists(saveFile()));
}

TEST_F(XSaveVaultTest, KeysIgnoreCaseAndKeepTheTextStoredFirstAndPoolsAreApart) {
    XSaveVault::SetInt("Launches", 1);
    // Replaces the value 1, while the key keeps its first spelling in the JSON.
    XSaveVault::SetInt("LAUNCHES", 2);
    XSaveVault::SetString("straße", "a");
    XSaveVault::SetString("STRASSE", "b"); // a different key: no one-to-many folding
    XSaveVault::SetString("ÉCRAN", "c");
    // Case is ignored beyond ASCII too: this overwrites the c stored under the capital É.
    XSaveVault::SetString("écran", "d");
    XSaveVault::SetBool("flag", true);
    EXPECT_EQ(XSaveVault::GetInt("launches"), 2);
    EXPECT_EQ(XSaveVault::GetString("Écran"), "d");
    EXPECT_TRUE(XSaveVault::HasKey("FLAG"));
    // Each type has its own pool, so a bool named flag does not answer for an int and the default
    // comes back. HasKey, by contrast, finds a key whichever pool holds it.
    EXPECT_EQ(XSaveVault::GetInt("flag", -1), -1);
    const std::string json = XSaveVault::saveModel().toJson();
    EXPECT_NE(json.find(R"("Launches":{"Key":"Launches","Value":2})"), std::string::npos);
    EXPECT_NE(json.find(R"("ÉCRAN":{"Key":"ÉCRAN","Value":"d"})"), std::string::npos);
    EXPECT_EQ(json.find("LAUNCHES"), std::string::npos);

    XSaveVault::DeleteKey("LAUNCHES");
    EXPECT_FALSE(XSaveVault::HasKey("Launches"));
    EXPECT_TRUE(XSaveVault::HasKey("flag"));
    // Values JSON cannot hold are refused.
    LogCapture log;
    // JSON has no number for infinity. The call reports false and logs, and the key is not
    // created.
    EXPECT_FALSE(XSaveVault::TrySetFloat("bad", std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(log.contains("[XSaveVault]"));
    EXPECT_FALSE(XSaveVault::HasKey("bad"));
}

TEST_F(XSaveVaultTest, DeleteAllLeavesAnEmptyStoreOnDisk) {
    XSaveVault::SetInt("a", 1);
    XSaveVault::SetString("b", "x");
    XSaveVault::Save();
    XSaveVault::DeleteAll();
    // No Save comes between DeleteAll and unload, so DeleteAll itself must have written the empty
    // store.
    XSaveVault::unload();
    EXPECT_FALSE(XSaveVault::HasKey("a"));
    EXPECT_FALSE(XSaveVault::HasKey("b"));
    const auto bytes = readBytes(saveFile());
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(R"("strPool":{},"floatPool":{},"intPool":{})"),
              std::string::npos);
}

TEST_F(XSaveVaultTest, TheStoreIsSavedWhenTheAppGoesToTheBackgroundAndAtQuit) {
    XSaveVault::SetInt("n", 1);
    AppLifecycle::focusLost(); // still running: no save
    // Losing focus alone writes nothing, and as the file does not exist yet, its later appearance
    // is due to entering the background.
    EXPECT_FALSE(fs::exists(saveFile()));
    AppLifecycle::focusGained();
    AppLifecycle::enterBackground();
    ASSERT_TRUE(fs::exists(saveFile()));
    AppLifecycle::enterForeground();
    XSaveVault::SetInt("n", 2);
    // The change to 2 was made after the background save, so only the save at quit can have put it
    // on disk.
    AppLifecycle::quit();
    XSaveVault::unload();
    EXPECT_EQ(XSaveVault::GetInt("n"), 2);
}

// The file is replaced, never rewritten in place: a process killed in the middle of a save leaves a
// file that loads by itself (the copy is not consulted here).
TEST_F(XSaveVaultTest, AProcessKilledWhileSavingLeavesAFileThatLoads) {
    // The child uses this pipe to report that some saves are finished, so the parent does not kill
    // it before there is a file to check.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::string folder = (dir / "files").string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The parent's store connection must not be used across the fork.
        Morva::Platform::KeyValueStore own;
        own.open((dir / "child.db").string());
        PlayforgeHost::setKeyValueStore(&own);
        XSaveVaultSaveModel model;
        // The large payload makes each save take longer, and its suffix ties it to the round. As
        // both values change every round, no save is skipped for having equal JSON.
        const std::string big(20000, 'x');
        for (int round = 0;; ++round) {
            model.SetInt("round", round);
            model.SetString("payload", big + std::to_string(round));
            model.Save(folder, "xsavevault.sav", nullptr);
            // Sent after the save of round 3 returned, so rounds 0 to 3 are complete by then. The
            // loop has no exit and runs until the signal, while _exit keeps a failed child from
            // running on into the test runner.
            if (round == 3) {
                char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
            }
        }
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so if the child dies early this read returns 0 and
    // the test fails instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the child died by the signal and did not leave through _exit.
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto bytes = readBytes(fs::path(folder) / "xsavevault.sav");
    ASSERT_TRUE(XSaveVaultSaveModel::checkImage(bytes).has_value());
    // Takes the fallback away, so the values below can only come from the file.
    store->remove("xsavevault.sav_bkdata");
    XSaveVaultSaveModel loaded;
    loaded.LoadFromData(folder, "xsavevault.sav");
    const int round = loaded.GetInt("round", -1);
    // Round 3 was saved before the parent went on, so an older number would mean a finished save
    // was lost. The payload must carry the same number, which shows that both values stem from one
    // save.
    EXPECT_GE(round, 3);
    EXPECT_EQ(loaded.GetString("payload"), std::string(20000, 'x') + std::to_string(round));
}

} // namespace
} // namespace com::varnok::playforge::testing
