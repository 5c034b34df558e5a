// The portal client, the recommended-games panel, the boot object's launch routine and the rate
// hook: pure rules in tables, then whole requests against a loopback HTTPS portal.
#include "LoopbackPortal.h"
#include "PublisherFixture.h"

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/SceneManager.h"
#include "publisher/GameAdManager.h"
#include "publisher/PFAppState.h"
#include "publisher/PortalSettings.h"
#include "publisher/RavioAdAdc.h"
#include "publisher/RavioRec.h"
#include "publisher/SimpleWebview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::Image;
using Morva::Platform::Rgba8;
using Morva::Platform::SceneManager;
using Morva::Platform::Scheduler;
using Response = LoopbackPortal::Response;

// Simulated seconds per frame: 60 frames are one second to the code under test, however long they
// take in real time.
constexpr float kFrame = 1.0f / 60;

// Returned as a string because both the portal's response body and the image decoder work on
// strings.
std::string pngOf(int width, int height, Rgba8 colour) {
    const std::vector<std::uint8_t> bytes = Image(width, height, colour).encodePng();
    return std::string(bytes.begin(), bytes.end());
}

// Gives the tests a clock they advance themselves and a link opener that only takes notes. Nothing
// in the scene or scheduler moves unless a test runs frames, so a test can look at the state
// between any two of them.
class PortalTest : public PublisherTest {
protected:
    void SetUp() override {
        PublisherTest::SetUp();
        // Replaces the opener after the base setup. It captures this test object, so it must not
        // be called once the test is over.
        SimpleWebview::setLinkOpener([this](const std::string& link) { opened.push_back(link); });
    }

    // One host frame: components, routines, the end of the frame.
    static void frame() {
        // Scene and scheduler get the same step, so component timers and routine waits stay in
        // line.
        SceneManager::main().update(kFrame);
        Scheduler::main().tickFrame(kFrame);
        Scheduler::main().tickEndOfFrame();
        SceneManager::main().endFrame();
    }
    // Frames until the condition holds (true) or the frames run out (false); network answers
    // arrive in real time, so each frame waits a moment.
    template <class Condition> static bool runUntil(Condition done, int frames = 3000) {
        // The condition is checked before each frame, so one that already holds costs none. The
        // default of 3000 frames is 50 simulated seconds but at least 3 real ones.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more check, for a condition that came true in the last frame.
        return done();
    }
    // Has no real-time wait, so it suits timers and routines but gives network answers no time to
    // arrive.
    static void runFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            frame();
    }

    void useSettings(std::string portal, bool online, std::string caFile = {}) {
        // Starts from a fresh object, so nothing set by an earlier call survives. An empty caFile
        // leaves trust to the system's authorities.
        PortalSettings s;
        s.portalAddress = std::move(portal);
        s.online = online;
        s.caFile = std::move(caFile);
        PortalSettings::set(s);
    }

    std::vector<std::string> opened;
};

// ---- Rules ----

TEST_F(PortalTest, APortalBodyIsTrimmedAtItsEndAndMustBeAnObject) {
    // An empty optional stands for a refusal. Spaces, commas, semicolons and line ends are cut
    // from the end only, so a leading space is enough to refuse a body, and a lone brace fails for
    // want of its closing one.
    struct Case {
        std::string body;
        std::optional<std::string> accepted;
    } cases[] = {
        {"{\"Items\":[]}\n;", "{\"Items\":[]}"},
        {"{\"a\":1} ,;\r\n", "{\"a\":1}"},
        {"{}", "{}"},
        {"[{\"a\":1}]", std::nullopt},
        {" {\"a\":1}", std::nullopt},
        {"{", std::nullopt},
        {"", std::nullopt},
        {";;\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RavioAdAdc::acceptJsonBody(c.body), c.accepted) << c.body;
}

TEST_F(PortalTest, TheAnswerIsReadByMemberNameWithItsDefaults) {
    // The second item has no Link and a null Image; it still counts as an item, with an empty
    // link.
    const SimpleWebview::WebAdInfo info = RavioAdMsgParser::ParseJson(
        R"({"Items":[{"Link":"https://a.example/1","Image":"https://a.example/1.png"},{"Image":null}],"cfg_show_rate":"3"})");
    ASSERT_EQ(info.Items.size(), 2u);
    EXPECT_EQ(info.Items[0].Link, "https://a.example/1");
    EXPECT_EQ(info.Items[0].Image, "https://a.example/1.png");
    EXPECT_EQ(info.Items[1].Link, "");
    EXPECT_EQ(info.cfg_show_rate, "3");
    EXPECT_EQ(info.Layout, "layout_normal");

    // Text that is not an object gives an answer full of defaults, whereas an object that breaks
    // off, or whose Items has the wrong type, throws. Callers have to be ready for both.
    EXPECT_TRUE(RavioAdMsgParser::ParseJson("<html>").Items.empty());
    EXPECT_EQ(RavioAdMsgParser::ParseJson("[1]").cfg_show_rate, "0");
    EXPECT_ANY_THROW(RavioAdMsgParser::ParseJson("{\"Items\":"));
    EXPECT_ANY_THROW(RavioAdMsgParser::ParseJson("{\"Items\":{}}"));
}

TEST_F(PortalTest, QueriesEscapeTheBundleAndChannelIds) {
    useSettings("https://portal.example/", true);
    // An unescaped & would begin a new parameter and an unescaped # would end the query. The slash
    // that closes the portal address is not doubled, and a Linux player asks as android.
    EXPECT_EQ(RavioAdAdc::configQuery("com.a b&c=d", "ch#1", RuntimePlatform::LinuxPlayer),
              "https://portal.example/ads/?p=android&b=com.a%20b%26c%3Dd&f=json&c=ch%231");
    // The panel's query differs from the configuration's by its extra v=2.
    EXPECT_EQ(SimpleWebview::panelQuery("com.x", "ravio8", RuntimePlatform::IPhonePlayer),
              "https://portal.example/ads/?p=ios&b=com.x&f=json&v=2&c=ravio8");
    // Without a portal address there is no query at all, not a relative one.
    useSettings("", true);
    EXPECT_EQ(RavioAdAdc::configQuery("com.x", "ravio8", RuntimePlatform::Android), "");
}

TEST_F(PortalTest, OnlyHttpsMarketAndStoreLinksOpen) {
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://games.example/a", true}, {"HTTPS://games.example/a", true},  {"market://details?id=x", true},
        {"itms-apps://app/id1", true},     {"http://games.example/a", false},  {"ftp://games.example/a", false},
        {"weixin://x", false},             {"javascript:alert(1)", false},     {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Emptied for each link, so the size afterwards is the number of times this one link was
        // opened.
        opened.clear();
        SimpleWebview::openHPLink(c.link);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
    }
}

TEST_F(PortalTest, ATileSizesItsImageAndTakesOneClickPerHalfSecond) {
    auto* tile = SceneManager::main().createObject("tile")->addComponent<PViewButton>();
    // An image of 400 x 100 is shown 800 wide, and the height follows the same factor of 2 to 200.
    tile->SetWebData(std::make_shared<Image>(400, 100), "https://games.example/a");
    EXPECT_EQ(tile->width, 800);
    EXPECT_EQ(tile->height, 200);

    tile->OnPointerClick(1.0f); // not yet clickable: only logged
    EXPECT_TRUE(opened.empty());
    tile->IsClickable = true;
    tile->OnPointerClick(2.0f);
    // Comes 0.3 s after the click that opened the link and is swallowed. The one at 2.9 is more
    // than half a second after both earlier clicks, so it opens again.
    tile->OnPointerClick(2.3f);
    EXPECT_EQ(opened.size(), 1u) << "two clicks 0.3 s apart open the link once";
    tile->OnPointerClick(2.9f);
    EXPECT_EQ(opened.size(), 2u);

    // An image without pixels has no proportions to scale by; the height becomes 0.
    tile->SetWebData(std::make_shared<Image>(), "");
    EXPECT_EQ(tile->height, 0);
}

TEST_F(PortalTest, OnlyWholePngAndJpegImagesOfABoundedSizeAreDecoded) {
    const std::string png = pngOf(3, 2, {1, 2, 3, 255});
    // The unchanged bytes must decode first, or the refusals below would prove nothing.
    ASSERT_NE(RavioAdAdc::decodeImage(png), nullptr);
    EXPECT_EQ(RavioAdAdc::decodeImage(png)->width(), 3);

    std::string claimsMore = png;
    // Bytes 8 to 11 follow the PNG signature and hold the first chunk's length, high byte first.
    // 13 becomes 0x7F00000D, which is 2130706445.
    claimsMore[8] = '\x7f'; // the header chunk claims about 2 GB
    // The end chunk carries no data and is exactly 12 bytes long: length, type and checksum of 4
    // bytes each.
    std::string cut = png.substr(0, png.size() - 12); // no end chunk
    struct Case {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"a chunk longer than the bytes", claimsMore},
        {"a PNG without its end", cut},
        {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"too wide", pngOf(RavioAdAdc::MAX_IMAGE_SIDE + 1, 1, {})},
        {"nothing", ""},
    };
    // A refusal is a null pointer and not an exception, for damaged bytes as for an unsupported
    // format.
    for (const Case& c : refused)
        EXPECT_EQ(RavioAdAdc::decodeImage(c.bytes), nullptr) << c.what;
}

// ---- The launch routine ----

TEST_F(PortalTest, TheLaunchCountDecidesTheRateHookAndIsHeldAtOneHundred) {
    // The hook goes by the count after this launch: 3 stored becomes 4 and rates, 7 becomes 8 and
    // does not. At 100 the count stands still.
    struct Case {
        int storedBefore;
        int storedAfter;
        bool rates;
    } cases[] = {{0, 1, false}, {2, 3, false}, {3, 4, true}, {6, 7, true}, {7, 8, false}, {99, 100, false}, {100, 100, false}};
    for (const Case& c : cases) {
        // Each case is a launch of its own, so the boot object and the counters of the case before
        // must be gone.
        resetLayer();
        // Online with an empty portal address: the launch is counted, yet there is no portal to
        // ask.
        useSettings("", true);
        XSaveVault::SetInt("APPSTART_TIMES", c.storedBefore);
        auto* boot = SceneManager::main().createObject("RavioRec")->addComponent<RavioRec>();
        // 125 frames, a little over two simulated seconds, by which time the launch routine has
        // counted and decided.
        runFrames(2 * 60 + 5);
        EXPECT_EQ(RavioRec::Instance(), boot);
        EXPECT_EQ(XSaveVault::GetInt("APPSTART_TIMES", -1), c.storedAfter) << c.storedBefore;
        EXPECT_EQ(PlayforgeAppRate::shownTimes, c.rates ? 1 : 0) << c.storedBefore;
        // Drops the values held in memory, so the next read has to come from what was saved.
        XSaveVault::unload();
        EXPECT_EQ(XSaveVault::GetInt("APPSTART_TIMES", -1), c.storedAfter) << "saved to the file";
    }
}

TEST_F(PortalTest, OfflineTheLaunchIsNotCountedAndNoPanelOpens) {
    useSettings("https://portal.example", false);
    XSaveVault::SetInt("APPSTART_TIMES", 3);
    SceneManager::main().createObject("RavioRec")->addComponent<RavioRec>();
    // Three simulated seconds are longer than the online launch needs to count, so an unchanged
    // value means it was not counted rather than not yet.
    runFrames(3 * 60);
    EXPECT_EQ(XSaveVault::GetInt("APPSTART_TIMES", -1), 3);
    EXPECT_EQ(PlayforgeAppRate::shownTimes, 0);
    EXPECT_EQ(SimpleWebview::Active(), nullptr);
    EXPECT_EQ(RavioAdAdc::pendingCount(), 0);
}

TEST_F(PortalTest, ASecondBootObjectLeavesAndTheFirstCountsRefocusOnce) {
    auto* first = SceneManager::main().createObject("RavioRec")->addComponent<RavioRec>();
    SceneManager::main().createObject("RavioRec2")->addComponent<RavioRec>();
    // The second object leaves in the course of a frame, so one has to run before the look-up.
    frame();
    EXPECT_EQ(RavioRec::Instance(), first);
    EXPECT_EQ(SceneManager::main().find("RavioRec2", true), nullptr) << "the second one left";

    PFAppState& state = PFAppState::Instance();
    // A pause and the focus after it make one return to the game: three pairs, a count of 3.
    for (int i = 0; i < 3; ++i) {
        state.OnApplicationPause(true);
        state.OnApplicationFocus(true);
    }
    EXPECT_EQ(first->count, 3);
    EXPECT_TRUE(first->isShownAd);
}

// ---- The panel ----

TEST_F(PortalTest, TheCloseButtonPressedTwiceClosesOnce) {
    int closed = 0;
    useSettings("https://portal.example", false);
    // No frame runs before the check, so the close action must be called from within this call.
    SimpleWebview::ShowWebviewInformation("https://portal.example/ads/", [&] { ++closed; });
    EXPECT_EQ(closed, 1) << "offline the panel closes at once";

    auto* panel = SceneManager::main().createObject("panel")->addComponent<SimpleWebview>();
    panel->SetOnCloseListener([&] { ++closed; });
    panel->OnCloseButton_Clicked();
    EXPECT_EQ(closed, 1) << "closing is not allowed yet";
    // Closing is allowed again by hand before the second press, so the flag cannot be what stops
    // it. The count still goes from 1 to 2 and not to 3.
    panel->isClickable = true;
    panel->OnCloseButton_Clicked();
    panel->isClickable = true;
    panel->OnCloseButton_Clicked();
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(panel->object()->isDestroyed());
}

TEST_F(PortalTest, TheSwitchFileCanTurnThePanelOff) {
    // Answers for the switch file alone; other names get an empty optional, as if there were no
    // such file.
    PFCoreUtils::setAssetTextReader([](std::string_view name) -> std::optional<std::string> {
        if (name == "ravio_game_ad.json") return std::string("{\"IsShowable\":false}");
        return std::nullopt;
    });
    useSettings("https://portal.example", true);
    int closed = 0;
    // No panel is made even though the settings are online, but the close action still runs, so a
    // caller waiting for it can go on.
    EXPECT_EQ(SimpleWebview::ShowWebviewInformation("https://portal.example/ads/", [&] { ++closed; }), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(RavioAdAdc::pendingCount(), 0);
}

// ---- Against a loopback HTTPS portal ----

// Tile images are named "PORTAL/..." in the answers and served from the portal itself.
std::string withBase(std::string text, const std::string& base) {
    // Each round replaces one occurrence. It ends because the base address, an https URL with a
    // numeric host, does not contain the word itself.
    for (size_t at; (at = text.find("PORTAL")) != std::string::npos;)
        text.replace(at, 6, base);
    return text;
}

// The returned handler captures nothing, which matters because the portal calls it on its own
// thread.
LoopbackPortal::Handler gamesPortal() {
    return [](const std::string& path, const std::string& base) -> Response {
        // The body ends in a line break and a semicolon, so the trimming is exercised over the
        // network too. The image of the second item has no branch here and falls through to the
        // 404.
        if (path.starts_with("/ads/"))
            return {200, withBase(R"({"Items":[{"Link":"https://games.example/one","Image":"PORTAL/one.png"},)"
                                  R"({"Link":"https://games.example/two","Image":"PORTAL/missing.png"},)"
                                  R"({"Link":"https://games.example/three","Image":"PORTAL/three.png"}],)"
                                  R"("cfg_show_rate":"3"})"
                                  "\n;",
                                  base)};
        if (path == "/one.png") return {200, pngOf(400, 100, {200, 40, 40, 255}), "image/png"};
        if (path == "/three.png") return {200, pngOf(800, 120, {40, 160, 60, 255}), "image/png"};
        if (path == "/huge.png") return {200, pngOf(4097, 1, {0, 0, 0, 255}), "image/png"};
        // 5242880 spaces between braces: an acceptable object but for its size, since the limit of
        // 4 MiB is 4194304 bytes.
        if (path == "/big") return {200, "{" + std::string(5u << 20, ' ') + "}"};
        // The body is valid JSON, so a refusal can only come from the status.
        if (path == "/broken") return {500, "{\"error\":true}"};
        return {404, "not here", "text/plain"};
    };
}

TEST_F(PortalTest, ThePanelShowsThePortalsTilesCountsDownAndCloses) {
    LoopbackPortal portal(dir, gamesPortal());
    // Has to follow the portal's construction, which settles the port and writes the CA file.
    useSettings(portal.base(), true, portal.caFile());
    int closed = 0;
    // The space in the id shows up as %20 in the recorded request.
    GameConsts::BUNDLE_ID = "com.varnok.demo game";
    SimpleWebview* panel = SimpleWebview::ShowWebviewInformation(
        GameConsts::BUNDLE_ID, "ravio8", RuntimePlatform::LinuxPlayer, [&] { ++closed; });
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(SimpleWebview::isVisible()) << "loading";
    // The tiles are made from the answer itself, before their images have come in.
    ASSERT_TRUE(runUntil([&] { return panel->viewButtons.size() == 3; }));
    ASSERT_FALSE(portal.paths().empty());
    EXPECT_EQ(portal.paths()[0], "/ads/?p=android&b=com.varnok.demo%20game&f=json&v=2&c=ravio8");
    EXPECT_TRUE(SimpleWebview::isVisible());
    EXPECT_FALSE(panel->isClickable) << "not closable while it opens";

    ASSERT_TRUE(runUntil([&] { return panel->isClickable; }));
    EXPECT_EQ(panel->CountDownText, "5");
    // A tile takes up room once its image has arrived. The middle one is left out of the wait
    // because its image is answered with 404 and would never get there.
    ASSERT_TRUE(runUntil([&] { return panel->tileRects()[0].height > 0 && panel->tileRects()[2].height > 0; }));
    EXPECT_FALSE(panel->viewButtons[1]->object()->activeSelf()) << "a tile whose image fails stays hidden";
    EXPECT_EQ(panel->viewButtons[0]->height, 200);
    EXPECT_TRUE(panel->viewButtons[0]->IsClickable);

    // A click on the first tile opens its link.
    const auto rects = panel->tileRects();
    // A point 5 units inside the tile's corner, in the same coordinates that tileRects() reports.
    SimpleWebview::click({rects[0].x + 5, rects[0].y + 5});
    EXPECT_EQ(opened, std::vector<std::string>{"https://games.example/one"});

    int frames = 0;
    // The counter goes up each time the condition is checked, which is once per frame, so it
    // measures simulated time rather than real time.
    ASSERT_TRUE(runUntil([&] { return ++frames, closed > 0; }, 2000));
    EXPECT_EQ(closed, 1);
    // 360 frames give or take 70. The slack is needed because frames spent waiting for the images
    // have already run off part of the countdown before counting starts.
    EXPECT_NEAR(frames, 6 * 60, 70) << "closed by its countdown about 6 s after it showed";
    EXPECT_EQ(SimpleWebview::Active(), nullptr);
    // One more frame lets the closed panel's object leave the scene before it is looked up.
    frame();
    EXPECT_EQ(SceneManager::main().find("PFWebviewInformation", true), nullptr);
}

TEST_F(PortalTest, FailuresEndInTheFailureActionWithTheirReason) {
    LoopbackPortal portal(dir, gamesPortal());
    useSettings(portal.base(), true, portal.caFile());
    // One address for each kind of failure: a bad status, too large a body, a successful answer
    // that is not JSON, and an address that is not https.
    struct Case {
        std::string address;
        std::string failure;
    } cases[] = {
        {portal.base() + "/broken", "HTTP status 500"},
        {portal.base() + "/big", "the answer is larger than 4 MiB"},
        {portal.base() + "/one.png", "not a valid json"},
        {"http://127.0.0.1:1/ads/", "Request Finished with Error! only https addresses are fetched"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> successes, failures;
        RavioAdAdc::HTTPReqJson(
            c.address, [&](const std::string& t) { successes.push_back(t); },
            [&](const std::string& t) { failures.push_back(t); });
        // Waits for the pending count to reach zero as well, so that the check for exactly one
        // failure looks at a finished request.
        ASSERT_TRUE(runUntil([&] { return RavioAdAdc::pendingCount() == 0 && !failures.empty(); })) << c.address;
        EXPECT_TRUE(successes.empty()) << c.address;
        EXPECT_EQ(failures, std::vector<std::string>{c.failure}) << c.address;
    }
    // Three of the four addresses reached the portal.
    EXPECT_EQ(portal.paths().size(), 3u) << "the plain http address is never asked";

    // A huge image is refused before it is decoded; the panel closes on a failing status.
    std::vector<std::string> failures;
    // Both callbacks write to the same list, so a wrong success would end the wait and show up as
    // "decoded".
    RavioAdAdc::HTTPFetchTexture(
        SceneManager::main().createObject("tile"), portal.base() + "/huge.png",
        [&](auto*, auto) { failures.push_back("decoded"); }, [&](const std::string& t) { failures.push_back(t); });
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<std::string>{"not a usable image"});

    int closed = 0;
    // The panel exists at first because the failing status arrives only in later frames; the
    // failure then closes it, once.
    ASSERT_NE(SimpleWebview::ShowWebviewInformation(portal.base() + "/broken", [&] { ++closed; }), nullptr);
    ASSERT_TRUE(runUntil([&] { return closed > 0; }));
    EXPECT_EQ(closed, 1);
}

TEST_F(PortalTest, APortalWhoseCertificateIsNotTrustedIsNotRead) {
    LoopbackPortal portal(dir, gamesPortal());
    useSettings(portal.base(), true); // the system's authorities only
    // Success is noted here as well, as "read", so an accepted certificate would fail the prefix
    // check below instead of running out the wait.
    std::vector<std::string> failures;
    RavioAdAdc::FetchRavioAdcInfo(
        "com.x", "ravio8", [&](const SimpleWebview::WebAdInfo&) { failures.push_back("read"); },
        [&](const std::string& t) { failures.push_back(t); });
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
    ASSERT_EQ(failures.size(), 1u);
    // Only the prefix is fixed, as the reason after it comes from the failed connection. The text
    // must stay on one line.
    EXPECT_TRUE(failures[0].starts_with("Request Finished with Error! ")) << failures[0];
    EXPECT_EQ(failures[0].find('\n'), std::string::npos) << "no details in the failure text";
}

TEST_F(PortalTest, TheAdvertisementConfigurationIsReadFromThePortal) {
    LoopbackPortal portal(dir, gamesPortal());
    useSettings(portal.base(), true, portal.caFile());
    // Empty until the answer has been parsed, which is what the wait looks for. A failure is
    // ignored by its callback and shows as a wait that runs out.
    std::optional<SimpleWebview::WebAdInfo> info;
    RavioAdAdc::FetchRavioAdcInfo(
        "com.x", "c 1", [&](const SimpleWebview::WebAdInfo& i) { info = i; }, [](const std::string&) {});
    ASSERT_TRUE(runUntil([&] { return info.has_value(); }));
    EXPECT_EQ(info->cfg_show_rate, "3");
    EXPECT_EQ(info->Items.size(), 3u);
    // The configuration request carries no v=2, unlike the panel's, and the space in the channel
    // is escaped.
    EXPECT_EQ(portal.paths().at(0), "/ads/?p=android&b=com.x&f=json&c=c%201");
}

TEST_F(PortalTest, TheBootObjectStartsTheAdPolicyOnThePortalsShowRate) {
    LoopbackPortal portal(dir, gamesPortal());
    useSettings(portal.base(), true, portal.caFile());
    SceneManager::main().createObject("RavioRec")->addComponent<RavioRec>();
    // A single frame is enough to initialise the policy, so this does not depend on the portal
    // having answered.
    frame();
    EXPECT_TRUE(GameAdManager::Instance().isInit);
    // The 3 is the cfg_show_rate of the portal's answer, handed over as text and kept as a number.
    ASSERT_TRUE(runUntil([] { return GameAdManager::InstCounter() == 3; }));
    const std::vector<std::string> paths = portal.paths();
    ASSERT_FALSE(paths.empty());
    // The check stops at the channel's parameter name and leaves its value open.
    EXPECT_TRUE(paths[0].starts_with("/ads/?p=android&b=com.varnok.morva&f=json&c=")) << paths[0];
}

} // namespace
} // namespace com::varnok::playforge::testing
