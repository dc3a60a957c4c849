// The window, its OpenGL context, message boxes and the event pump, on the
// offscreen video driver.
#include <gtest/gtest.h>

#include "Platform/Events.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <thread>

namespace {

// Every test here shares one window, because the platform layer allows a single window per
// process. Whatever size or mode one test leaves is what the next one starts with, so tests set
// what they depend on.
class PlatformWindow : public ::testing::Test {
protected:
    // Runs before each test, so videoInit has to succeed again when video is already up. The
    // window is made only if none exists, since a second windowCreate returns false. Draining last
    // removes the events that creation itself caused.
    void SetUp() override
    {
        ASSERT_TRUE(platform::videoInit());
        if (!platform::windowExists()) {
            ASSERT_TRUE(platform::windowCreate("Vorlanth", 0, 0, 640, 360));
        }
        drain();
    }

    // Throws away what the system queued so far (window shown, devices present).
    static void drain()
    {
        // The pump comes first because it moves waiting SDL events into the platform queues;
        // emptying those queues before it would leave the newly moved events for the test to trip
        // over.
        platform::pumpEvents();
        platform::WindowMessage message;
        while (platform::takeWindowMessage(message)) {
        }
        platform::KeyEvent key;
        while (platform::takeKeyEvent(key)) {
        }
        platform::TextEvent text;
        while (platform::takeTextEvent(text)) {
        }
        platform::DeviceEvent device;
        while (platform::takeDeviceEvent(device)) {
        }
        std::uint8_t keys[platform::kKeyCount];
        // Both results are dropped on purpose. A poll also reports presses that were released
        // since the previous poll, so polling here stops an old tap from showing up in the next
        // test. Keys still held stay held.
        platform::pollKeys(keys);
        platform::pollMouse();
    }

    // SDL copies the event into its own queue, so the local may go out of scope. Nothing reaches
    // the platform layer until the next pumpEvents.
    static void pushWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        SDL_PushEvent(&event);
    }

    // Only the scancode is filled in, as the platform layer's key state is indexed by scancode. A
    // repeat is a further key-down with the repeat flag set, not a new press.
    static void pushKey(SDL_Scancode key, bool down, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = key;
        SDL_PushEvent(&event);
    }
};

TEST_F(PlatformWindow, ContextIsOpenGl33CompatibilityWithFencesAndSwap)
{
    ASSERT_TRUE(platform::glContextCreate());
    ASSERT_TRUE(platform::glContextReady());
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number so that minor versions compare properly: 3.3 gives 33 and
    // passes, 3.2 gives 32 and fails, 4.0 gives 40 and passes.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << "the fixed-function state must be there";
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(depth, 24);

    // Two frames in flight at most: insert, swap, wait on the older one.
    void* first = platform::glFenceInsert();
    ASSERT_NE(first, nullptr);
    platform::glSwapBuffers();
    void* second = platform::glFenceInsert();
    platform::glSwapBuffers();
    // The fences are waited on in the order they were inserted, after both swaps. A null fence
    // must be accepted as well, as the third wait checks.
    platform::glFenceWait(first);
    platform::glFenceWait(second);
    platform::glFenceWait(nullptr);
    // OpenGL keeps an error flag set until it is read, so one check at the end covers the fence
    // and swap calls above it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PlatformWindow, ModesPlaceAndSizeTheWindow)
{
    platform::DisplaySize desktop = platform::desktopSize();
    ASSERT_GT(desktop.width, 0);
    ASSERT_GT(desktop.height, 0);
    EXPECT_FALSE(platform::displayModes().empty());

    // The size given to windowPlace is the client size, so it must read back unchanged as 800 by
    // 450.
    platform::windowPlace(10, 20, 800, 450);
    EXPECT_EQ(platform::windowClientSize().width, 800);
    EXPECT_EQ(platform::windowClientSize().height, 450);

    // Width and height are passed as zero here, yet the window must end up covering the whole
    // desktop: borderless mode takes its size from the desktop.
    EXPECT_TRUE(platform::windowSetMode(platform::WindowMode::Borderless, 0, 0));
    EXPECT_EQ(platform::windowClientSize().width, desktop.width);
    EXPECT_EQ(platform::windowClientSize().height, desktop.height);

    EXPECT_TRUE(platform::windowSetMode(platform::WindowMode::Windowed, 0, 0));
    // The size is set again explicitly after leaving borderless mode, so the check does not depend
    // on what size the mode change restores.
    platform::windowPlace(0, 0, 640, 360);
    EXPECT_EQ(platform::windowClientSize().width, 640);

    // Exclusive mode is given the desktop's own size. Windowed mode follows at once so that later
    // tests do not inherit an exclusive window.
    EXPECT_TRUE(platform::windowSetMode(platform::WindowMode::Exclusive, desktop.width, desktop.height));
    EXPECT_TRUE(platform::windowSetMode(platform::WindowMode::Windowed, 0, 0));
    EXPECT_FALSE(platform::windowCreate("second", 0, 0, 100, 100)) << "one window per process";
}

TEST_F(PlatformWindow, WindowEventsBecomeQueuedWindowMessages)
{
    // One row pairs an SDL window event with the message it must turn into. The minimized flag is
    // part of the expectation because the message type alone does not tell all rows apart.
    struct Case {
        Uint8 sdlEvent;
        platform::WindowMessageType type;
        bool minimized;
    };
    // Focus gained, minimized and restored all become Activate, and only the minimized row sets
    // the flag. The order of rows matters: the same table is used to push the events and then to
    // check the messages taken.
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, platform::WindowMessageType::KillFocus, false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, platform::WindowMessageType::Activate, false},
        {SDL_WINDOWEVENT_MINIMIZED, platform::WindowMessageType::Activate, true},
        {SDL_WINDOWEVENT_RESTORED, platform::WindowMessageType::Activate, false},
        {SDL_WINDOWEVENT_CLOSE, platform::WindowMessageType::Close, false},
    };
    for (const Case& c : cases)
        pushWindowEvent(c.sdlEvent);
    // SDL_QUIT is a separate event from the window's close request: close becomes Close, quit
    // becomes Destroy. It is pushed after the table, so its message comes last.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_Event ignored{};
    ignored.type = SDL_WINDOWEVENT;
    ignored.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_PushEvent(&ignored);

    platform::pumpEvents();
    // Seven events went in: five from the table, the quit and the move. Six messages are expected,
    // because a moved window produces none.
    EXPECT_EQ(platform::pendingWindowMessages(), std::size(cases) + 1);
    for (const Case& c : cases) {
        platform::WindowMessage message;
        ASSERT_TRUE(platform::takeWindowMessage(message));
        EXPECT_EQ(message.type, c.type);
        EXPECT_EQ(message.minimized, c.minimized);
    }
    platform::WindowMessage message;
    ASSERT_TRUE(platform::takeWindowMessage(message));
    EXPECT_EQ(message.type, platform::WindowMessageType::Destroy);
    EXPECT_FALSE(platform::takeWindowMessage(message));
}

TEST_F(PlatformWindow, PostedMessagesFromOtherThreadsQueueBehindTheOthers)
{
    // Only the address of this variable matters: it stands for some object, and the pointer must
    // come out of the queue unchanged.
    int renderer = 0;
    std::thread poster([&] {
        platform::WindowMessage message;
        message.type = platform::WindowMessageType::GraphEvent;
        message.object = &renderer;
        platform::postWindowMessage(message);
    });
    // Joining first guarantees that the message is in the queue before it is taken, and that the
    // thread is done with the locals it captured by reference. No pump is needed, as a posted
    // message goes straight into the queue.
    poster.join();
    platform::WindowMessage message;
    ASSERT_TRUE(platform::takeWindowMessage(message));
    EXPECT_EQ(message.type, platform::WindowMessageType::GraphEvent);
    EXPECT_EQ(message.object, &renderer);
}

TEST_F(PlatformWindow, InputStateIsCurrentAfterOnePumpWhateverTheBurst)
{
    // A burst of window messages and keys: the keys are current after one
    // pump, while the window messages wait their turns.
    for (int i = 0; i < 50; ++i)
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Four key events in a fixed order: A down, Return down, Return repeating, Return up. A is
    // left held, while Return ends released.
    pushKey(SDL_SCANCODE_A, true);
    pushKey(SDL_SCANCODE_RETURN, true);
    pushKey(SDL_SCANCODE_RETURN, true, true);
    pushKey(SDL_SCANCODE_RETURN, false);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    motion.motion.xrel = 7;
    motion.motion.yrel = -3;
    SDL_PushEvent(&motion);
    // The button event carries its own position, one right of and two below the motion's. Because
    // it comes later, the snapshot must show 101 and 52, not 100 and 50.
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 101;
    button.button.y = 52;
    SDL_PushEvent(&button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    // The same event object is pushed again with new values, which works because SDL copied the
    // first one. A flipped wheel counts with its sign reversed, so the total is 2 - 1 = 1.
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);

    platform::pumpEvents();
    // One pump handles the whole burst, but the fifty equal messages are neither merged nor
    // dropped.
    EXPECT_EQ(platform::pendingWindowMessages(), 50u);
    EXPECT_TRUE(platform::keyHeld(SDL_SCANCODE_A));
    EXPECT_EQ(platform::keyboardState()[SDL_SCANCODE_A], 1);
    EXPECT_FALSE(platform::keyHeld(SDL_SCANCODE_RETURN));
    // Scancodes just outside the range 0 to kKeyCount - 1 must read as not held instead of
    // indexing past the state array.
    EXPECT_FALSE(platform::keyHeld(-1));
    EXPECT_FALSE(platform::keyHeld(platform::kKeyCount));

    platform::KeyEvent key;
    ASSERT_TRUE(platform::takeKeyEvent(key));
    EXPECT_EQ(key.key, SDL_SCANCODE_A);
    EXPECT_TRUE(key.down);
    // This take skips the first Return press unchecked; the next one is the repeat, and the one
    // after that the release.
    ASSERT_TRUE(platform::takeKeyEvent(key));
    ASSERT_TRUE(platform::takeKeyEvent(key));
    EXPECT_TRUE(key.repeat);
    ASSERT_TRUE(platform::takeKeyEvent(key));
    EXPECT_FALSE(key.down);
    EXPECT_FALSE(platform::takeKeyEvent(key));

    platform::MouseSnapshot mouse = platform::mouseState();
    EXPECT_EQ(mouse.x, 101);
    EXPECT_EQ(mouse.y, 52);
    EXPECT_EQ(mouse.buttons, platform::kMouseRight);
    // Relative motion comes from the motion event alone. The later button position moves the
    // pointer by 1 and 2 but adds nothing, so the sums stay 7 and -3.
    int dx = 0, dy = 0;
    platform::takeMouseMotion(dx, dy);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -3);
    platform::takeMouseWheel(dx, dy);
    EXPECT_EQ(dy, 1) << "2 steps away, then 1 step flipped";
    platform::takeMouseWheel(dx, dy);
    EXPECT_EQ(dy, 0) << "taking clears";

    // Releases A before the test ends. The fixture's drain does not release held keys, so A would
    // otherwise still count as down in later tests.
    pushKey(SDL_SCANCODE_A, false);
    platform::pumpEvents();
    EXPECT_FALSE(platform::keyHeld(SDL_SCANCODE_A));
}

TEST_F(PlatformWindow, ControllersArriveReportStateAndLeave)
{
    // Attaches a virtual joystick with 6 axes, 15 buttons and 1 hat. The result is a device index,
    // negative on failure; it is not the instance id that events and state lookups use.
    int deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    platform::pumpEvents();

    platform::DeviceEvent device;
    ASSERT_TRUE(platform::takeDeviceEvent(device));
    EXPECT_TRUE(device.added);
    platform::WindowMessage message;
    // The same pump reports an arrival twice: as a device event carrying the id, and as a
    // DeviceChange window message.
    ASSERT_TRUE(platform::takeWindowMessage(message));
    EXPECT_EQ(message.type, platform::WindowMessageType::DeviceChange);

    auto list = platform::controllers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, device.id);
    EXPECT_EQ(list[0].axisCount, 6);
    EXPECT_EQ(list[0].buttonCount, 15);
    EXPECT_EQ(list[0].hatCount, 1);

    // SDL finds a joystick by instance id only while it is open, so a non-null result also shows
    // that the platform layer opened the device on arrival.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(device.id);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
    SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_LEFT);
    // Values set on a virtual joystick become visible when SDL next updates its joysticks, so a
    // pump is needed before the state is read.
    platform::pumpEvents();

    platform::ControllerState state;
    ASSERT_TRUE(platform::controllerState(device.id, state));
    EXPECT_EQ(state.axes[1], -32768);
    EXPECT_EQ(state.buttons[0], 1);
    EXPECT_EQ(state.hats[0], platform::kHatLeft);
    // The pad fields are checked only if the device was recognised as a gamepad. Then raw button 0
    // must appear as South and raw axis 1 as LeftY, with the axis value unscaled.
    if (list[0].gamepad) {
        EXPECT_EQ(state.padButtons[static_cast<int>(platform::PadButton::South)], 1);
        EXPECT_EQ(state.padAxes[static_cast<int>(platform::PadAxis::LeftY)], -32768);
    }

    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex), 0);
    platform::pumpEvents();
    ASSERT_TRUE(platform::takeDeviceEvent(device));
    EXPECT_FALSE(device.added);
    EXPECT_TRUE(platform::controllers().empty());
    // Once the device has left, a lookup with its old id fails rather than returning the last
    // known state.
    EXPECT_FALSE(platform::controllerState(device.id, state));
}

TEST_F(PlatformWindow, APressReleasedBeforeThePollCountsInThatPollOnly)
{
    int deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    platform::pumpEvents();
    platform::DeviceEvent device;
    // The id is saved here because the drain that follows throws away whatever device events
    // remain.
    ASSERT_TRUE(platform::takeDeviceEvent(device));
    drain();

    // Taps: each goes down and up again within one pump (as a real device's
    // events do when frames are slow), and A stays held across the polls.
    pushKey(SDL_SCANCODE_A, true);
    pushKey(SDL_SCANCODE_RETURN, true);
    pushKey(SDL_SCANCODE_RETURN, false);
    SDL_Event click{};
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        click.type = type;
        click.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&click);
    }
    SDL_Event pad{};
    // The first pass presses and the second releases. Each pass sends a raw button, a mapped pad
    // button and a hat event, so all three kinds of tap are complete before the single pump below.
    for (Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
        pad.type = state == SDL_PRESSED ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        pad.jbutton.which = device.id;
        pad.jbutton.button = 2;
        pad.jbutton.state = state;
        SDL_PushEvent(&pad);
        pad.type = state == SDL_PRESSED ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        pad.cbutton.which = device.id;
        pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
        pad.cbutton.state = state;
        SDL_PushEvent(&pad);
        pad.type = SDL_JOYHATMOTION;
        pad.jhat.which = device.id;
        pad.jhat.hat = 0;
        pad.jhat.value = state == SDL_PRESSED ? SDL_HAT_DOWN : SDL_HAT_CENTERED;
        SDL_PushEvent(&pad);
    }
    platform::pumpEvents();

    // The held-state reads see only what is down now.
    EXPECT_FALSE(platform::keyHeld(SDL_SCANCODE_RETURN));
    EXPECT_EQ(platform::mouseState().buttons & platform::kMouseLeft, 0u);
    platform::ControllerState state;
    ASSERT_TRUE(platform::controllerState(device.id, state));
    EXPECT_EQ(state.buttons[2], 0);
    EXPECT_EQ(state.hats[0], 0);

    const int dpadUp = static_cast<int>(platform::PadButton::DpadUp);
    // The first poll must report the taps and the second must not, so the expected value goes from
    // 1 to 0. A, which is really held, reads 1 in both, and the untouched B key and button 3 read
    // 0 in both.
    for (int poll = 0; poll < 2; ++poll) {
        const std::uint8_t tapped = poll == 0 ? 1 : 0;
        std::uint8_t keys[platform::kKeyCount];
        platform::pollKeys(keys);
        EXPECT_EQ(keys[SDL_SCANCODE_RETURN], tapped) << poll;
        EXPECT_EQ(keys[SDL_SCANCODE_A], 1) << poll;
        EXPECT_EQ(keys[SDL_SCANCODE_B], 0) << poll;
        EXPECT_EQ(platform::pollMouse().buttons & platform::kMouseLeft, poll == 0 ? platform::kMouseLeft : 0u) << poll;
        ASSERT_TRUE(platform::pollController(device.id, state));
        EXPECT_EQ(state.buttons[2], tapped) << poll;
        EXPECT_EQ(state.buttons[3], 0) << poll;
        EXPECT_EQ(state.padButtons[static_cast<std::size_t>(dpadUp)], tapped) << poll;
        EXPECT_EQ(state.hats[0], poll == 0 ? platform::kHatDown : 0) << poll;
        platform::pumpEvents();
    }
    // An id that belongs to no device makes the poll fail.
    EXPECT_FALSE(platform::pollController(device.id + 1000, state));

    // The key release and the detach come before the drain, so that its pump handles both and the
    // next test finds no held key and no controller.
    pushKey(SDL_SCANCODE_A, false);
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex), 0);
    drain();
}

TEST_F(PlatformWindow, TextEditingAndInputArriveInOrder)
{
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    // Each of the two texts is a single character of three UTF-8 bytes. The bytes must come
    // through unchanged, and the cursor stays 1 as sent, not a byte offset of 3.
    SDL_strlcpy(edit.edit.text, "\xE3\x81\x8B", sizeof edit.edit.text);
    edit.edit.start = 1;
    edit.edit.length = 0;
    SDL_PushEvent(&edit);
    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    SDL_strlcpy(input.text.text, "\xE5\x8A\xA0", sizeof input.text.text);
    SDL_PushEvent(&input);
    platform::pumpEvents();

    platform::TextEvent text;
    // Text being composed and finished text share one queue, and the kind tells them apart. That
    // keeps the composition ahead of the input that follows it.
    ASSERT_TRUE(platform::takeTextEvent(text));
    EXPECT_EQ(text.kind, platform::TextEvent::Kind::Editing);
    EXPECT_EQ(text.text, "\xE3\x81\x8B");
    EXPECT_EQ(text.cursor, 1);
    ASSERT_TRUE(platform::takeTextEvent(text));
    EXPECT_EQ(text.kind, platform::TextEvent::Kind::Input);
    EXPECT_EQ(text.text, "\xE5\x8A\xA0");
    EXPECT_FALSE(platform::takeTextEvent(text));

    platform::textInputStart();
    EXPECT_TRUE(platform::textInputActive());
    platform::textInputSetRect(10, 10, 100, 20);
    platform::textInputStop();
    EXPECT_FALSE(platform::textInputActive());
}

TEST(MessageBox, TheInstalledHandlerAnswersAndHeadlessRunsTakeTheDefault)
{
    platform::MessageBoxRequest seen;
    // The handler writes to a local by reference, so it must be removed before this test returns;
    // the call with an empty handler further down does that.
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest& request) {
        seen = request;
        return platform::MessageBoxResult::Ok;
    });
    platform::MessageBoxRequest ask;
    ask.caption = "Game Exit";
    ask.text = "Quit the game?";
    ask.buttons = platform::MessageBoxButtons::OkCancel;
    ask.cancelIsDefault = true;
    // The answer is Ok although Cancel is marked as the default, which shows that the handler's
    // result is the one returned.
    EXPECT_EQ(platform::showMessageBox(ask), platform::MessageBoxResult::Ok);
    EXPECT_EQ(seen.caption, "Game Exit");
    EXPECT_TRUE(seen.cancelIsDefault);

    // Installing a handler returns the previous one. A non-empty result proves that the lambda was
    // still installed until now.
    EXPECT_TRUE(static_cast<bool>(platform::setMessageBoxHandler({})));
    // The tests run on the offscreen driver: nobody could answer a real box.
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::showMessageBox(ask), platform::MessageBoxResult::Cancel);
    // cancelIsDefault is still set, but a box with only an Ok button has no Cancel to fall back
    // on, so the default answer becomes Ok.
    ask.buttons = platform::MessageBoxButtons::Ok;
    EXPECT_EQ(platform::showMessageBox(ask), platform::MessageBoxResult::Ok);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Game Exit: Quit the game?"), std::string::npos) << printed;
}

} // namespace
