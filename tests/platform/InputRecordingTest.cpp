// Input devices from synthetic SDL events and a virtual game controller, and the recorded-input
// text format.
#include "platform/InputRecording.h"
#include "RenderTestSupport.h"
#include "platform/InputDevices.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Morva::Platform {
namespace {

using D = InputEvent::Device;
using S = InputEvent::State;

// InputDevices is reached through static calls, so what one test holds down would still be held in
// the next. TearDown resets it after each test. The helpers build bare SDL events, and feed()
// sends them through the same two steps in each test.
class InputDevicesTest : public ::testing::Test {
protected:
    void TearDown() override { InputDevices::reset(); }

    // One SDL event may become several input events or none. For an ignored event the loop runs
    // zero times and the held state stays as it was.
    static void feed(const SDL_Event& event) {
        for (const InputEvent& e : InputDevices::fromSdl(event))
            InputDevices::apply(e);
    }
    // Only the scancode is filled in; the key code stays 0. Held keys are therefore looked up by
    // scancode alone.
    static SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        return e;
    }
    // SDL gives finger positions as fractions, with 0 to 1 spanning the window. The window ID
    // stays 0 here, so these events name no window.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
};

TEST_F(InputDevicesTest, KeysFingersAndTheMouseFollowTheirEvents) {
    feed(key(SDL_SCANCODE_RETURN, true));
    feed(key(SDL_SCANCODE_RETURN, true, true)); // auto-repeat adds nothing
    EXPECT_TRUE(InputDevices::keyHeld(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(InputDevices::anyKeyOrButtonHeld());
    feed(key(SDL_SCANCODE_RETURN, false));
    EXPECT_FALSE(InputDevices::anyKeyOrButtonHeld());

    // Fingers keep the order they came down in; a lifted one leaves the list.
    feed(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 3, 0.75f, 0.5f));
    feed(finger(SDL_FINGERMOTION, 7, 0.3f, 1.5f)); // clamped to the screen
    ASSERT_EQ(InputDevices::fingers().size(), 2u);
    // Finger 7 stays at index 0 although its id is the larger one: the motion updated its entry in
    // place, without sorting or appending.
    EXPECT_EQ(InputDevices::fingers()[0].id, 7);
    EXPECT_FLOAT_EQ(InputDevices::fingers()[0].y, 1.0f);
    feed(finger(SDL_FINGERUP, 7, 0.3f, 0.5f));
    ASSERT_EQ(InputDevices::fingers().size(), 1u);
    // Finger 3 has moved from index 1 to index 0. An index therefore does not identify a finger
    // for long; its id does.
    EXPECT_EQ(InputDevices::fingers()[0].id, 3);

    // The mouse events SDL makes up from a touch are not a second input.
    SDL_Event fromTouch{};
    fromTouch.type = SDL_MOUSEBUTTONDOWN;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_LEFT;
    EXPECT_TRUE(InputDevices::fromSdl(fromTouch).empty());
    SDL_Event click = fromTouch;
    // The click is a copy that differs only in its mouse id, so that id alone decides whether the
    // event counts.
    click.button.which = 0;
    feed(click);
    EXPECT_TRUE(InputDevices::mouseHeld());
    click.type = SDL_MOUSEBUTTONUP;
    feed(click);
    EXPECT_FALSE(InputDevices::mouseHeld());
}

TEST_F(InputDevicesTest, AVirtualGameControllerIsOpenedOnArrivalAndReleasedOnDeparture) {
    ASSERT_TRUE(InputDevices::start()) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The counts cover every controller axis and button, which lets the raw joystick calls below
    // use the SDL_CONTROLLER_ values as their indices.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Setting a virtual button or axis only stores a value. The update turns stored values into
    // queued events, and the loop drains the queue through feed(). Each change below needs a
    // pump() before its effect can be checked.
    auto pump = [] {
        SDL_GameControllerUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            feed(event);
    };
    pump();
    ASSERT_EQ(InputDevices::padCount(), 1);
    // A device index can shift as devices come and go, so it is turned into the instance ID. SDL
    // finds a joystick by that ID only while it is open; a null here would mean that the arrival
    // event had not opened the pad.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    // -32768 is the lowest axis value, while the highest is 32767. Dividing by 32767 alone would
    // give about -1.00003, which the check for -1.0 below would not accept.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pump();
    EXPECT_TRUE(InputDevices::padButtonHeld(SDL_CONTROLLER_BUTTON_B));
    EXPECT_FLOAT_EQ(InputDevices::padAxis(SDL_CONTROLLER_AXIS_LEFTY), -1.0f); // SDL's up is negative
    EXPECT_TRUE(InputDevices::anyKeyOrButtonHeld());

    // Pulled while held: nothing of it stays down.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    pump();
    EXPECT_EQ(InputDevices::padCount(), 0);
    EXPECT_FALSE(InputDevices::padButtonHeld(SDL_CONTROLLER_BUTTON_B));
    // The axis stood at -1 when the pad went away, so 0 here means it was let go, not that it had
    // never moved.
    EXPECT_EQ(InputDevices::padAxis(SDL_CONTROLLER_AXIS_LEFTY), 0.0f);
}

using WindowInputTest = Testing::HeadlessTest;

TEST_F(WindowInputTest, MouseAndFingerPositionsAreFractionsOfTheFrameTheWindowShows) {
    // A 1280 x 540 window shows the 960 x 540 frame between two 160-pixel bars.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1280, 540);
    InputDevices::setFrameSize(960, 540);
    struct Case {
        int x;
        float fraction;
    };
    // The frame is shown at scale 1, so a pixel maps to (x - 160) / 960: 640 gives 480 / 960 =
    // 0.5. Pixels in the bars are clamped: 100 would give -0.0625 and becomes 0, 1200 would give
    // about 1.08 and becomes 1. There are no bars above or below, so y is 135 / 540 = 0.25.
    for (const Case& c :
         std::vector<Case>{{100, 0.0f}, {160, 0.0f}, {640, 0.5f}, {1120, 1.0f}, {1200, 1.0f}}) {
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.windowID = SDL_GetWindowID(window);
        click.button.x = c.x;
        click.button.y = 135;
        auto events = InputDevices::fromSdl(click);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_FLOAT_EQ(events[0].x, c.fraction) << c.x;
        EXPECT_FLOAT_EQ(events[0].y, 0.25f);

        SDL_Event touch{};
        touch.type = SDL_FINGERDOWN;
        touch.tfinger.windowID = click.button.windowID;
        // A finger position is a fraction of the whole window, bars included, unlike the mouse's
        // window coordinates. Pixel 160 arrives as 0.125 and must still come out as 0.
        touch.tfinger.x = float(c.x) / 1280;
        touch.tfinger.y = 0.25f;
        events = InputDevices::fromSdl(touch);
        ASSERT_EQ(events.size(), 1u);
        // Going from pixels to a window fraction and back can round, hence a tolerance where the
        // mouse case compares more tightly.
        EXPECT_NEAR(events[0].x, c.fraction, 1e-6) << c.x;
    }
    // This fixture is not InputDevicesTest and has no reset of its own here, so the frame size set
    // above is cleared by hand.
    InputDevices::reset();
}

TEST(InputRecordingTest, EveryEventKindSurvivesFormatAndParse) {
    const std::string text = "# a comment\n"
                             "\n"
                             "0 key Return down\n"
                             "3 KEY left shift DOWN\n"
                             "3 pad b down\n"
                             "4 pad lefty -0.333333343\n"
                             "10 mouse 0.5 0.25 move\n"
                             "12 touch 2 0.125 1 up\n";
    std::string error;
    auto events = InputRecording::parse(text, error);
    ASSERT_TRUE(events) << error;
    // The comment and the blank line yield no event, which leaves six of the eight lines.
    ASSERT_EQ(events->size(), 6u);
    // Device, name and state are matched without regard to case, and a key name may contain
    // spaces. The event carries the name as "Left Shift", not as it was typed.
    EXPECT_EQ((*events)[1].name, "Left Shift");
    EXPECT_EQ((*events)[1].state, S::Down);
    EXPECT_EQ((*events)[3].state, S::Axis);
    EXPECT_EQ((*events)[5].device, D::Touch);
    EXPECT_EQ((*events)[5].finger, 2);

    std::string again;
    for (const InputEvent& e : *events)
        again += InputRecording::format(e) + "\n";
    auto reparsed = InputRecording::parse(again, error);
    ASSERT_TRUE(reparsed) << error;
    ASSERT_EQ(reparsed->size(), events->size());
    for (size_t i = 0; i < events->size(); ++i) {
        const InputEvent &a = (*events)[i], &b = (*reparsed)[i];
        EXPECT_EQ(InputRecording::format(a), InputRecording::format(b));
        // Nine significant digits, as in -0.333333343, are enough to get the same float back, so
        // equality is exact here.
        EXPECT_EQ(a.x, b.x) << "exact value on line " << i; // floats written to round-trip
    }

    // take() hands out the events not yet taken up to and including the given frame. With frames
    // 0, 3, 3, 4, 10 and 12, take(2) gives one, take(4) gives three, and take(100) gives the last
    // two.
    InputReplay replay(*events);
    EXPECT_EQ(replay.take(2).size(), 1u);
    EXPECT_EQ(replay.take(4).size(), 3u);
    EXPECT_EQ(replay.take(100).size(), 2u);
    EXPECT_TRUE(replay.finished());
}

TEST(InputRecordingTest, AMalformedLineIsReportedWithItsNumber) {
    // Each message is only a fragment of the full error. "1 key" has too few words for any device
    // and gets the general message, while "1 key Return" gets far enough for the one about key
    // events.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x key Return down", "not a frame number"},
        {"-1 key Return down", "not a frame number"},
        {"1 key Return", "a key event"},
        {"1 key Nokey down", "unknown key"},
        {"1 key Return held", "a key event"},
        {"1 pad b pressed", "\"down\" or \"up\""},
        {"1 pad turbo down", "unknown pad button"},
        {"1 pad leftx 1.5", "from -1 to 1"},
        {"1 mouse 0.5 down", "a mouse event"},
        {"1 mouse 2 0.5 down", "a mouse event"},
        {"1 touch a 0.5 0.5 down", "a touch event"},
        {"1 joystick 0 down", "unknown device"},
        {"1 key", "needs a frame, a device"},
    };
    for (const auto& [line, message] : cases) {
        std::string error;
        // A good event and a comment come first, so the expected number 3 shows that comment lines
        // are counted too.
        EXPECT_FALSE(InputRecording::parse("0 key A down\n# note\n" + line + "\n", error)) << line;
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(message), std::string::npos) << line << " -> " << error;
    }
    std::string error;
    // Frame numbers may repeat, as frame 3 does in the test above, but may not go down.
    EXPECT_FALSE(InputRecording::parse("5 key A down\n4 key A up\n", error));
    EXPECT_EQ(error, "line 2: frame 4 comes after frame 5");
    EXPECT_FALSE(InputRecording::load("/nonexistent/input.txt", error));
}

// A temporary folder for recording files.
struct RecordingFolder {
    RecordingFolder() {
        // mkdtemp() replaces the six X characters in place, so pattern holds the real folder name
        // afterwards. A constructor cannot use the ASSERT macros, hence ADD_FAILURE.
        std::string pattern = (std::filesystem::temp_directory_path() / "morva-recording-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        path = pattern;
    }
    ~RecordingFolder() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the path is returned.
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    std::filesystem::path path;
};

TEST(InputRecordingTest, AFileIsReadInBlocksAsItsTextIsParsed) {
    // Lines of every length cross the boundaries of the blocks a file is read in.
    std::string text = "# long recording\r\n";
    // The remainders by 3, 5 and 17 mix two kinds of event, two line endings and 0 to 16 trailing
    // spaces. The same mix returns only after 255 lines, so block boundaries fall at varied places
    // within a line.
    for (int i = 0; i < 12000; ++i)
        text += std::to_string(i) + (i % 3 ? " key Left Shift down" : " pad leftx -0.5") +
                std::string(i % 17, ' ') + (i % 5 ? "\n" : "\r\n");
    text += "12000 mouse 0.5 0.5 up"; // no newline at the end
    ASSERT_GT(text.size(), 3u * 65536);
    RecordingFolder folder;
    std::string error;
    // Parsing the text in one piece gives the reference that the file read in blocks has to match.
    const auto parsed = InputRecording::parse(text, error);
    ASSERT_TRUE(parsed) << error;
    const auto loaded = InputRecording::load(folder.write("long.txt", text), error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->size(), 12001u);
    for (size_t i = 0; i < loaded->size(); ++i)
        ASSERT_EQ(InputRecording::format((*loaded)[i]), InputRecording::format((*parsed)[i])) << i;

    // A malformed line far into the file is reported with its own number.
    const std::string bad = folder.write("bad.txt", text + "\n12001 key Return sideways\n");
    EXPECT_FALSE(InputRecording::load(bad, error));
    EXPECT_EQ(error, bad + ": line 12003: a key event is \"FRAME key NAME down|up\"");
}

TEST(InputRecordingTest, OnlyARegularFileWithinTheLimitIsRead) {
    RecordingFolder folder;
    const std::string fifo = (folder.path / "fifo").string();
    // Nothing ever writes to this FIFO. Opening it for reading in the ordinary way would wait for
    // a writer and hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: over the limit without taking the disk space.
    const std::string big = folder.write("big.txt", "0 key Return down\n");
    std::filesystem::resize_file(big, InputRecording::maxFileBytes + 1);
    const std::string atLimit = folder.write("limit.txt", "0 key Return down\n#");
    std::filesystem::resize_file(atLimit, InputRecording::maxFileBytes);
    // The file type has to be checked as well as the size: /dev/zero can be read without end, yet
    // has no length that would exceed the limit.
    const std::pair<std::string, std::string> refused[] = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {folder.path.string(), "is not a regular file"},
        {big, "is larger than a recording may be (64 MiB)"},
        {(folder.path / "missing.txt").string(), "cannot read"},
    };
    for (const auto& [path, message] : refused) {
        std::string error;
        EXPECT_FALSE(InputRecording::load(path, error)) << path;
        EXPECT_NE(error.find(message), std::string::npos) << path << ": " << error;
    }
    // A file of exactly the limit is read: a comment that runs on over zero bytes to the end.
    std::string error;
    const auto events = InputRecording::load(atLimit, error);
    ASSERT_TRUE(events) << error;
    EXPECT_EQ(events->size(), 1u);
}

} // namespace
} // namespace Morva::Platform
