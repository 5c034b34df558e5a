/*
 * Checks the publisher layer's small helpers: calls into the native library, packaged text files,
 * Base64 and JSON, the player id, analytics records and image sharing. The tests install a
 * library, file reader or journal where they need one, call the helper, and then read what was
 * returned, logged, stored or recorded. Such setup has to come before the call it should affect.
 * The share test must also tick the scheduler, because the image file and the share sheet come
 * from later steps of a routine.
 */
#include "PublisherFixture.h"

#include "platform/Image.h"
#include "platform/Log.h"
#include "publisher/FrameworkUtils.h"
#include "publisher/PlayforgeNativeShare.h"
#include "publisher/PlayforgeTrackerMgr.h"

#include <map>
#include <stdexcept>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::Image;
using Morva::Platform::LogCapture;
using Morva::Platform::Scheduler;

using CoreUtilsTest = PublisherTest;

// A native library whose every call fails.
struct BrokenLibrary : PFNativeStandIn {
    void showAlertDialog(const std::string&, const std::string&) override {
        throw std::runtime_error("gone");
    }
    std::string readTextFileFromAssets(const std::string&) override { throw std::runtime_error("gone"); }
    std::string getAppVersion() override { throw std::runtime_error("gone"); }
    std::string getDeviceCRC() override { throw std::runtime_error("gone"); }
    std::string getAppName() override { throw std::runtime_error("gone"); }
    bool isDebugVersion() override { throw std::runtime_error("gone"); }
    std::string decodeBase64(const std::string&) override { throw std::runtime_error("gone"); }
};

// Each wrapper catches the exception and gives a value its callers can go on with: empty text for
// contents, "unknown" for names and versions, false for the debug flag. "YQ==" is well-formed
// Base64, so its empty result comes from the failing library and not from the input.
TEST_F(CoreUtilsTest, BridgeCallsGiveTheirFallbacksWhenTheNativeSideFails) {
    PFCoreUtils::setUtilClass(std::make_unique<BrokenLibrary>());
    LogCapture log;
    PFCoreUtils::ShowAlertDialog("t", "x"); // swallowed
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("MetricsConf.json"), "");
    EXPECT_EQ(PFCoreUtils::GetAppVersion(), "unknown");
    EXPECT_EQ(PFCoreUtils::GetDeviceCRC(), "unknown");
    EXPECT_EQ(PFCoreUtils::GetAppName(), "unknown");
    EXPECT_FALSE(PFCoreUtils::IsDebugVersion());
    EXPECT_EQ(PFCoreUtils::DecodeBase64("YQ=="), "");
    EXPECT_TRUE(log.contains("gone"));
}

// Having no reader and asking for a file the reader does not know both give empty text, so a
// caller cannot tell either from an empty file.
TEST_F(CoreUtilsTest, PackagedFilesAreReadThroughTheInstalledReader) {
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("ravio_game_ad.json"), ""); // no reader yet
    PFCoreUtils::setAssetTextReader([](std::string_view name) -> std::optional<std::string> {
        if (name == "ravio_game_ad.json") return std::string(R"({"IsShowable":true})");
        return std::nullopt;
    });
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("ravio_game_ad.json"), R"({"IsShowable":true})");
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("missing.json"), "");
}

TEST_F(CoreUtilsTest, ShareMessagesAndAlertsTakeTheirForms) {
    struct Case {
        std::string title, expected;
    };
    // A title is put in brackets on a line of its own; an empty one drops brackets and line break
    // together. Text and link are joined by one space, and the image path is passed on as given.
    const Case cases[] = {{"Forest", "【Forest】\nCome play https://x"}, {"", "Come play https://x"}};
    for (const Case& c : cases) {
        PFCoreUtils::SocialShare(c.title, "Come play", "https://x", "/tmp/a.jpg");
        ASSERT_FALSE(native->calls().empty());
        EXPECT_EQ(native->calls().back().method, "openShareDialog");
        EXPECT_EQ(native->calls().back().args, (std::vector<std::string>{c.expected, "/tmp/a.jpg"}));
    }
    LogCapture log;
    PFCoreUtils::ShowAlertDialog("网络错误", "later");
    EXPECT_TRUE(log.contains("[网络错误]later"));
}

TEST_F(CoreUtilsTest, Base64AndMd5) {
    struct Case {
        std::string text, base64;
    };
    // One, two and three bytes give two, one and no padding signs, as "f" to "Zg==" and "foo" to
    // "Zm9v". The last text is six bytes in UTF-8 and so fills eight characters, which shows that
    // bytes are encoded, not characters.
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"日本", "5pel5pys"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PFCoreUtils::Encrypter::Base64Encode(c.text), c.base64);
        EXPECT_EQ(PFCoreUtils::Encrypter::Base64Decode(c.base64), c.text);
        EXPECT_EQ(PFCoreUtils::DecodeBase64(PFCoreUtils::EncodeBase64(c.text)), c.text);
    }
    // Text that is not Base64 comes back unchanged.
    for (std::string bad : {"Zg=", "Z===", "Zm9v!A==", "=Zg=", "Zg==Zg=="})
        EXPECT_EQ(PFCoreUtils::Encrypter::Base64Decode(bad), bad) << bad;
    EXPECT_EQ(PFCoreUtils::GetMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(CoreUtilsTest, RandomUserIdIsMadeOnceAndKept) {
    // The id is "player" followed by 32 lower-case hexadecimal digits, 38 characters in all. The
    // first call saves it under "player-uuid", and the second must return that same id, or one
    // player would appear as several.
    const std::string id = FrameworkUtils::GetRandomUserId();
    ASSERT_EQ(id.size(), 6u + 32u);
    EXPECT_EQ(id.substr(0, 6), "player");
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 6), std::string::npos);
    EXPECT_EQ(store->get("player-uuid"), id);
    EXPECT_EQ(FrameworkUtils::GetRandomUserId(), id);
}

TEST_F(CoreUtilsTest, JsonHelpersTrimByteOrderMarks) {
    auto j = FrameworkUtils::JsonDeserialize<nlohmann::json>("\xEF\xBB\xBF{\"a\":1}\xEF\xBB\xBF");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["a"], 1);
    // A JSON null counts as no value and gives an empty result, while malformed text throws, so
    // callers must handle the two apart.
    EXPECT_FALSE(FrameworkUtils::JsonDeserialize<nlohmann::json>("null"));
    EXPECT_THROW(FrameworkUtils::JsonDeserialize<nlohmann::json>("{"), nlohmann::json::parse_error);
    EXPECT_EQ(FrameworkUtils::JsonSerialize({{"a", 1}}, false), R"({"a":1})");
    EXPECT_EQ(FrameworkUtils::JsonSerialize({{"a", 1}}, true), "{\n    \"a\": 1\n}");
}

TEST_F(CoreUtilsTest, TrackerStartsTheJournalFromThePackagedConfiguration) {
    struct Case {
        const char* what;
        std::optional<std::string> file;
        const char* logLine;
        std::string start, server;
        std::optional<std::string> channel;
    };
    // Text without braces and a missing file end alike: the failure is logged, and the SDK is
    // still started with a null app id and channel. The channel doubles as the server name, so
    // "ch-9" turns up in both the start and the setServer record.
    const std::vector<Case> cases = {
        {"configured", R"({"Metrics_Tracker_AppID":"app-1","Metrics_Tracker_ChannelID":"ch-9"})",
         "Load QConfigFile... ok",
         R"({"call":"start","appId":"app-1","channel":"ch-9","gameVersion":"0.1","askPermissions":true})",
         R"({"call":"setServer","server":"ch-9"})", "ch-9"},
        {"no braces", "just text", "Load QConfigFile... failed",
         R"({"call":"start","appId":null,"channel":null,"gameVersion":"0.1","askPermissions":true})",
         R"({"call":"setServer","server":null})", std::nullopt},
        {"missing", std::nullopt, "Load QConfigFile... failed",
         R"({"call":"start","appId":null,"channel":null,"gameVersion":"0.1","askPermissions":true})",
         R"({"call":"setServer","server":null})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScenes();
        // The file is compared whole at the end of the row, so lines from the row before must be
        // gone.
        fs::remove(dir / "journal.jsonl");
        auto j = std::make_unique<AnalyticsJournal>(dir / "journal.jsonl");
        AnalyticsJournal* journal = j.get();
        AnalyticsSdk::install(std::move(j));
        PFCoreUtils::setAssetTextReader([&](std::string_view name) -> std::optional<std::string> {
            if (name == "MetricsConf.json") return c.file;
            return std::nullopt;
        });
        PlayforgeTrackerMgr& mgr = PlayforgeTrackerMgr::Instance();
        EXPECT_EQ(mgr.object()->getComponent<PlayforgeTrackerMetrics>(), nullptr);
        LogCapture log;
        PlayforgeSystem::InitAllSystem();
        EXPECT_TRUE(log.contains(c.logLine));
        EXPECT_EQ(mgr.object()->name(), "PlayforgeTrackerMgr");
        EXPECT_EQ(mgr.GetChannelID(), c.channel);
        // The id was made during the start and kept, so asking again gives the very id the setUser
        // record carries.
        const std::string user = FrameworkUtils::GetRandomUserId();
        const std::vector<std::string> expected = {
            c.start,
            R"({"call":"setUser","userId":")" + user +
                R"(","userType":"registered","sex":0,"age":0,"userName":")" + user + R"("})",
            c.server};
        EXPECT_EQ(journal->records(), expected);
        // Started once; purchases are not recorded after the framework start.
        mgr.GetPlugin()->Init();
        mgr.GetPlugin()->OnRecordPurchaseRequest("o1", "p1", 1.99f, "CNY", "card");
        mgr.GetPlugin()->OnRecordPurchaseSuccess("o1", "p1");
        EXPECT_EQ(journal->records().size(), 3u);
        // The journal file holds the same lines.
        const auto bytes = readBytes(dir / "journal.jsonl");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
    }
    // Its object going stops the SDK.
    AnalyticsJournal* last = static_cast<AnalyticsJournal*>(&AnalyticsSdk::current());
    // The journal stays installed while the scenes go, so the stop record written when the
    // manager's object is removed can still be read from it.
    clearScenes();
    EXPECT_EQ(last->records().back(), R"({"call":"stop"})");
}

TEST_F(CoreUtilsTest, PurchaseRecordsReportWholeCentsTruncated) {
    PlayforgeTrackerMetrics tracker;
    EXPECT_EQ(tracker.GetChannelID(), "ravio8"); // before the configuration is read
    tracker.OnRecordPurchaseRequest("o", "p", 0.999f, "USD", "card");
    tracker.OnRecordPurchaseSuccessOnly("o", "p", 12.0f, "USD", "card");
    tracker.OnRecordPurchaseFail("o", "p");
    tracker.OnRecordPurchaseSuccess("o", "p");
    // Success and failure name the order without its product or price; the request and the
    // only-success record carry product, amount and currency themselves. Prices become whole cents
    // with the rest cut off: 0.999 is 99.9 cents and is recorded as 99.
    EXPECT_EQ(
        journal->records(),
        (std::vector<std::string>{
            R"({"call":"chargeRequest","orderId":"o","productId":"p","amount":99,"currency":"USD","count":1,"paymentMethod":"card"})",
            R"({"call":"chargeOnlySuccess","orderId":"o","productId":"p","amount":1200,"currency":"USD","count":1,"paymentMethod":"card"})",
            R"({"call":"chargeFail","orderId":"o","reason":"Fail"})",
            R"({"call":"chargeSuccess","orderId":"o"})"}));
    // Amounts beyond the 32-bit range stop at its nearest end instead of wrapping. The lowest
    // value is written as a subtraction because 2147483648 does not fit a 32-bit int.
    const std::pair<float, std::int32_t> amounts[] = {
        {0.999f, 99}, {2.5f, 250}, {-0.5f, -50}, {1e30f, 2147483647}, {-1e30f, -2147483647 - 1}};
    for (auto [price, cents] : amounts)
        EXPECT_EQ(PlayforgeTrackerMetrics::chargeAmount(price), cents) << price;
    // NaN compares false with any limit, so clamping alone would let it through to an integer
    // conversion the language leaves undefined; it counts as 0.
    EXPECT_EQ(PlayforgeTrackerMetrics::chargeAmount(std::nanf("")), 0);
}

TEST_F(CoreUtilsTest, ShareWritesTheImageAsJpegThenOpensTheShareSheet) {
    PlayforgeNativeShare& share = PlayforgeNativeShare::Instance();
    Image picture(8, 4, {200, 30, 30, 255});
    LogCapture log;
    share.ShareTexture("Forest", "Look", "https://x", picture);
    EXPECT_TRUE(log.contains("create temp screenshot directory"));
    auto& routines = Scheduler::main();
    const std::string path = (dir / "files" / "datas" / "screencapture.jpg").string();
    routines.tickEndOfFrame(); // written at the end of the frame
    auto written = Image::loadFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 8);
    EXPECT_NEAR(written->pixel(3, 2).r, 200, 8);
    routines.tickFrame(0.1f);
    routines.tickEndOfFrame();
    routines.tickFrame(0.1f);
    // Two frames of 0.1 seconds are not enough of a wait: the sheet opens only with the next 0.15,
    // at 0.35 seconds in all.
    EXPECT_TRUE(native->calls().empty() || native->calls().back().method != "openShareDialog");
    routines.tickFrame(0.15f);
    ASSERT_FALSE(native->calls().empty());
    EXPECT_EQ(native->calls().back().args, (std::vector<std::string>{"【Forest】\nLook https://x", path}));
}

} // namespace
} // namespace com::varnok::playforge::testing
