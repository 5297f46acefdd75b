// The display window's events and display mode, and the offscreen context, on SDL's offscreen
// driver: no window system is needed.
#include "platform/display.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/offscreen_context.h"
#include "platform/desktop/test_hooks.h"
#include "support/scoped_env.h"

namespace player {
namespace {

using test::ScopedEnv;

struct Viewport {
    GLint x, y, w, h;
};

Viewport currentViewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

TEST(OffscreenContext, OpensWithoutADisplayAndReadsTopRowFirst) {
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");  // the context must not depend on the user's choice
    OffscreenContext context;
    ASSERT_TRUE(context.open(64, 48)) << context.error();
    EXPECT_STRNE(context.renderer(), "");
    std::printf("offscreen renderer: %s\n", context.renderer());
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    const Viewport v = currentViewport();
    EXPECT_EQ(v.w, 64);
    EXPECT_EQ(v.h, 48);

    // Red over the top half of the frame, black below.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    context.swapBuffers();  // the frame stays readable

    std::vector<uint8_t> rgba;
    context.readPixels(rgba);
    ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
    const auto at = [&](int x, int y) { return &rgba[(size_t(y) * 64 + size_t(x)) * 4]; };
    EXPECT_EQ(at(5, 0)[0], 255);
    EXPECT_EQ(at(5, 0)[1], 0);
    EXPECT_EQ(at(60, 23)[0], 255);
    EXPECT_EQ(at(60, 24)[0], 0);
    EXPECT_EQ(at(5, 47)[0], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DisplayWindow, RefusesWithoutADisplayAndPointsToTheCaptureMode) {
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
    DisplayWindow window;
    EXPECT_FALSE(window.open({"3DS Player", 640, 480, false}));
    EXPECT_EQ(window.failure(), DisplayFailure::NoDisplay);
    EXPECT_NE(std::string(displayFailureMessage(window.failure())).find("--capture"), std::string::npos);
    EXPECT_FALSE(window.isOpen());
}

TEST(DisplayWindow, RefusesTheOffscreenDriverWhenNobodyAskedForIt) {
    // The video system already runs the offscreen driver (as in a process that rendered
    // offscreen before): a window opened without asking for it would be invisible.
    OffscreenContext offscreen;
    ASSERT_TRUE(offscreen.open(16, 16)) << offscreen.error();
    ScopedEnv display("DISPLAY", ":0"), driver("SDL_VIDEODRIVER", nullptr);
    DisplayWindow window;
    EXPECT_FALSE(window.open({"3DS Player", 640, 480, false}));
    EXPECT_EQ(window.failure(), DisplayFailure::NoDisplay);
}

TEST(DisplayWindow, FailureTextsAreTheWindowCreationMessages) {
    EXPECT_STREQ(displayFailureMessage(DisplayFailure::CreateWindow), "CreateWindow() failed:  Cannot create a window.");
    EXPECT_STREQ(displayFailureMessage(DisplayFailure::ChoosePixelFormat),
                 "ChoosePixelFormat() failed:  Cannot find a suitable pixel format.");
    EXPECT_STREQ(displayFailureMessage(DisplayFailure::SetPixelFormat),
                 "SetPixelFormat() failed:  Cannot set format specified.");
}

TEST(PictureArea, LargestCentredAreaOfThePicturesShape) {
    struct Case {
        int drawableWidth, drawableHeight, pictureWidth, pictureHeight;
        PictureArea want;
    };
    const Case cases[] = {
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},  // bars left and right
        {1366, 768, 640, 480, {171, 0, 1024, 768}},    // odd remainder: one more column on the right
        {1280, 1024, 640, 480, {0, 32, 1280, 960}},    // bars top and bottom
        {640, 480, 640, 480, {0, 0, 640, 480}},        // the picture's own size
        {800, 600, 640, 480, {0, 0, 800, 600}},        // same shape, larger
        {1, 1000, 640, 480, {0, 499, 1, 1}},           // never empty
        {0, 0, 640, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.drawableWidth << "x" << c.drawableHeight);
        EXPECT_EQ(fitPictureArea(c.drawableWidth, c.drawableHeight, c.pictureWidth, c.pictureHeight), c.want);
    }
}

// A window on the offscreen driver, asked for explicitly, with the events of its showing
// discarded so each case starts from a window that was never activated.
class OpenWindow : public ::testing::Test {
protected:
    void openWindow(bool fullscreen) { openWindow({"3DS Player", 640, 480, fullscreen}); }
    void openWindow(const DisplaySettings& settings) {
        ASSERT_TRUE(window.open(settings)) << displayFailureMessage(window.failure());
        desktop_hooks::discardEvents();
    }

    void pushWindowEvent(desktop_hooks::WindowChange change, int width = 0, int height = 0, uint32_t windowId = 0) {
        ASSERT_TRUE(desktop_hooks::pushWindowChange(windowId != 0 ? windowId : window.windowId(), change, width, height));
    }

    void pushKey(Key key) { ASSERT_TRUE(desktop_hooks::pushKey(window.windowId(), key)); }

    ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    DisplayWindow window;
};

TEST_F(OpenWindow, WindowedClientAreaAndViewportAreTheRequestedSize) {
    openWindow(false);
    EXPECT_EQ(window.clientWidth(), 640);
    EXPECT_EQ(window.clientHeight(), 480);
    const Viewport v = currentViewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.w, 640);
    EXPECT_EQ(v.h, 480);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_FALSE(window.windowActive());
    EXPECT_FALSE(window.quitRequested());
}

TEST_F(OpenWindow, WindowSizeSetsTheClientArea) {
    DisplaySettings settings{"3DS Player", 640, 480, false};
    settings.windowWidth = 1280;
    settings.windowHeight = 960;
    openWindow(settings);
    EXPECT_EQ(window.clientWidth(), 1280);
    EXPECT_EQ(window.clientHeight(), 960);
    EXPECT_FALSE(window.scaled());
    EXPECT_EQ(window.renderWidth(), 1280);
    EXPECT_EQ(currentViewport().w, 1280);
    EXPECT_EQ(currentViewport().h, 960);
}

// Full screen on a display without the picture's mode: the offscreen driver's only mode is
// 1024 x 768, so a 16:10 picture of 640 x 400 gets bars of 64 pixels above and below.
TEST_F(OpenWindow, FullScreenWithoutThePicturesModeScalesItIntoACentredArea) {
    for (const bool sharp : {false, true}) {
        SCOPED_TRACE(sharp ? "sharp" : "scaled");
        DisplaySettings settings{"3DS Player", 640, 400, true};
        settings.sharp = sharp;
        openWindow(settings);
        ASSERT_EQ(window.clientWidth(), 1024);
        ASSERT_EQ(window.clientHeight(), 768);
        EXPECT_FALSE(window.modeSwitched());
        EXPECT_TRUE(window.scaled());
        EXPECT_EQ(window.pictureArea(), (PictureArea{0, 64, 1024, 640}));
        const int renderWidth = sharp ? 1024 : 640, renderHeight = sharp ? 640 : 400;
        EXPECT_EQ(window.renderWidth(), renderWidth);
        EXPECT_EQ(window.renderHeight(), renderHeight);
        const Viewport v = currentViewport();
        EXPECT_EQ(v.w, renderWidth);
        EXPECT_EQ(v.h, renderHeight);

        // Clears are confined to the drawn picture; a show that lifts that and draws over the
        // whole drawable still gets black bars.
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        // The show draws: grey everywhere, the picture's left half red, its top row blue;
        // whatever state it leaves stays with it.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, renderWidth / 2, renderHeight);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, renderHeight - 1, renderWidth, 1);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        window.swapBuffers();  // the offscreen surface keeps what was presented
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_PROJECTION);
        GLfloat projection[16] = {};
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_FLOAT_EQ(projection[0], 2.0f);
        EXPECT_EQ(currentViewport().w, renderWidth);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDisable(GL_SCISSOR_TEST);

        std::vector<uint8_t> pixels(1024 * 768 * 4);
        glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const auto at = [&](int x, int y) {  // y from the bottom
            const uint8_t* p = &pixels[(size_t(y) * 1024 + size_t(x)) * 4];
            return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        };
        EXPECT_EQ(at(512, 10), 0x000000u);   // bar below
        EXPECT_EQ(at(512, 63), 0x000000u);
        EXPECT_EQ(at(512, 760), 0x000000u);  // bar above
        EXPECT_EQ(at(100, 300), 0xFF0000u);  // the picture's left half
        EXPECT_EQ(at(900, 300), 0x808080u);  // its right half
        EXPECT_EQ(at(900, 66), 0x808080u);   // its bottom edge lands on the area's
        EXPECT_EQ(at(0, 300), 0xFF0000u);    // the edges blend with nothing outside
        EXPECT_EQ(at(1023, 300), 0x808080u);
        // Its top row at the area's top: one row high when drawn at the area's size.
        EXPECT_EQ(at(900, 703), 0x0000FFu);
        if (sharp) {
            EXPECT_EQ(at(900, 702), 0x808080u);
        }
        window.close();
    }
}

TEST_F(OpenWindow, OnlyAnActivationOfAWindowThatIsNotMinimisedCounts) {
    openWindow(false);
    pushWindowEvent(desktop_hooks::WindowChange::Minimised);
    pushWindowEvent(desktop_hooks::WindowChange::FocusGained);
    DisplayEvents events = window.pump();
    EXPECT_FALSE(events.activated);
    EXPECT_FALSE(window.windowActive());

    pushWindowEvent(desktop_hooks::WindowChange::Restored);
    pushWindowEvent(desktop_hooks::WindowChange::Exposed);
    events = window.pump();
    EXPECT_TRUE(events.activated);
    EXPECT_TRUE(window.windowActive());

    // Losing the focus or being minimised later does not stop the show.
    pushWindowEvent(desktop_hooks::WindowChange::FocusLost);
    pushWindowEvent(desktop_hooks::WindowChange::Minimised);
    events = window.pump();
    EXPECT_FALSE(events.activated);
    EXPECT_TRUE(window.windowActive());
    EXPECT_FALSE(events.quit);
}

TEST_F(OpenWindow, ResizeSetsTheViewportToTheNewClientSize) {
    openWindow(false);
    pushWindowEvent(desktop_hooks::WindowChange::SizeChanged, 800, 600, window.windowId() + 100);  // another window's
    EXPECT_FALSE(window.pump().resized);
    desktop_hooks::resizeWindow(window.windowId(), 320, 200);
    EXPECT_TRUE(window.pump().resized);
    EXPECT_EQ(window.clientWidth(), 320);
    EXPECT_EQ(window.clientHeight(), 200);
    const Viewport v = currentViewport();
    EXPECT_EQ(v.w, 320);
    EXPECT_EQ(v.h, 200);
}

TEST_F(OpenWindow, EscapeAndClosingQuitOtherKeysDoNot) {
    openWindow(false);
    pushKey(Key::A);
    pushKey(Key::Space);
    EXPECT_FALSE(window.pump().quit);
    EXPECT_FALSE(window.quitRequested());

    pushKey(Key::Escape);
    EXPECT_TRUE(window.pump().quit);
    EXPECT_TRUE(window.quitRequested());

    pushWindowEvent(desktop_hooks::WindowChange::Close);
    EXPECT_TRUE(window.wait(1000).quit);

    ASSERT_TRUE(desktop_hooks::pushQuit());
    EXPECT_TRUE(window.pump().quit);
}

// What the window system delivers reaches the listener as the platform's own events, keys of
// every kind, the mouse, the wheel, dropped files, and the window's resize and close.
TEST_F(OpenWindow, ListenerGetsEveryInputAsPlatformEvents) {
    openWindow(false);
    std::vector<Event> seen;
    window.setEventListener([&](const Event& event) { seen.push_back(event); });

    for (int k = 1; k < kKeyCount; ++k) ASSERT_TRUE(desktop_hooks::pushKey(window.windowId(), static_cast<Key>(k)));
    window.pump();
    ASSERT_EQ(seen.size(), size_t(kKeyCount - 1));
    for (int k = 1; k < kKeyCount; ++k) {
        const auto* key = std::get_if<KeyEvent>(&seen[k - 1]);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->key, static_cast<Key>(k)) << keyName(static_cast<Key>(k));
        EXPECT_TRUE(key->down);
        EXPECT_FALSE(key->repeat);
    }

    seen.clear();
    const KeyModifiers altShift{.shift = true, .alt = true};
    ASSERT_TRUE(desktop_hooks::pushKey(window.windowId(), Key::Enter, altShift, true, true));
    ASSERT_TRUE(desktop_hooks::pushKey(window.windowId(), Key::Enter, {.ctrl = true}, false));
    ASSERT_TRUE(desktop_hooks::pushMouseButton(window.windowId(), MouseButton::Right, true, 10, 20));
    ASSERT_TRUE(desktop_hooks::pushMouseMotion(window.windowId(), 15, 18, 5, -2, {.left = true, .middle = true}));
    ASSERT_TRUE(desktop_hooks::pushMouseButton(window.windowId(), MouseButton::Middle, false, 15, 18));
    ASSERT_TRUE(desktop_hooks::pushWheel(window.windowId(), 0, -3));
    ASSERT_TRUE(desktop_hooks::pushFileDrop(window.windowId(), "/tmp/dropped file.3ds"));
    desktop_hooks::resizeWindow(window.windowId(), 300, 200);
    window.pump();
    ASSERT_TRUE(desktop_hooks::pushWindowChange(window.windowId(), desktop_hooks::WindowChange::Close));
    EXPECT_TRUE(window.pump().quit);

    ASSERT_EQ(seen.size(), 9u);
    const auto& held = std::get<KeyEvent>(seen[0]);
    EXPECT_EQ(held.key, Key::Enter);
    EXPECT_EQ(held.modifiers, altShift);
    EXPECT_TRUE(held.down);
    EXPECT_TRUE(held.repeat);
    const auto& released = std::get<KeyEvent>(seen[1]);
    EXPECT_FALSE(released.down);
    EXPECT_EQ(released.modifiers, KeyModifiers{.ctrl = true});
    const auto& press = std::get<MouseButtonEvent>(seen[2]);
    EXPECT_EQ(press.button, MouseButton::Right);
    EXPECT_TRUE(press.down);
    EXPECT_EQ(press.x, 10);
    EXPECT_EQ(press.y, 20);
    const auto& motion = std::get<MouseMotionEvent>(seen[3]);
    EXPECT_EQ(motion.x, 15);
    EXPECT_EQ(motion.y, 18);
    EXPECT_EQ(motion.dx, 5);
    EXPECT_EQ(motion.dy, -2);
    EXPECT_EQ(motion.held, (MouseButtons{.left = true, .middle = true}));
    const auto& release = std::get<MouseButtonEvent>(seen[4]);
    EXPECT_EQ(release.button, MouseButton::Middle);
    EXPECT_FALSE(release.down);
    EXPECT_FLOAT_EQ(std::get<WheelEvent>(seen[5]).dy, -3.0f);
    EXPECT_EQ(std::get<FileDroppedEvent>(seen[6]).path, "/tmp/dropped file.3ds");
    const auto& resized = std::get<WindowResizedEvent>(seen[7]);
    EXPECT_EQ(resized.width, 300);
    EXPECT_EQ(resized.height, 200);
    EXPECT_TRUE(std::holds_alternative<WindowClosedEvent>(seen[8]));
}

TEST_F(OpenWindow, FullScreenHidesTheCursorUntilTheDisplayModeIsRestored) {
    openWindow(true);
        EXPECT_TRUE(desktop_hooks::windowFullscreen(window.windowId()));
    EXPECT_FALSE(desktop_hooks::cursorShown());

    // Escape gives the display its mode back at once; the later shut-down does it again.
    pushKey(Key::Escape);
    EXPECT_TRUE(window.pump().quit);
    EXPECT_FALSE(desktop_hooks::windowFullscreen(window.windowId()));
    EXPECT_TRUE(desktop_hooks::cursorShown());
    window.restoreDisplayMode();
    window.close();
    window.close();
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(desktop_hooks::cursorShown());
}

// Full screen switched on and off while the window is open.
using SwitchedDisplay = OpenWindow;

// The offscreen driver runs 1024 x 768 and lists no modes to switch to: a picture of that
// size is shown as it is drawn, any other is scaled. (The switch of the display's mode is
// tested on a real X server.)
TEST_F(SwitchedDisplay, KeepsTheContextAndFollowsTheClientSize) {
    struct Case {
        const char* name;
        int pictureWidth, pictureHeight;
        bool openFullscreen, sharp;
        PictureArea area;  // full screen's picture area
        int renderWidth, renderHeight;
    };
    const Case cases[] = {
        {"scaled", 640, 400, false, false, {0, 64, 1024, 640}, 640, 400},
        {"sharp", 640, 400, false, true, {0, 64, 1024, 640}, 1024, 640},
        {"the display's size", 1024, 768, false, false, {0, 0, 1024, 768}, 1024, 768},
        {"opened full screen", 640, 400, true, false, {0, 64, 1024, 640}, 640, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySettings settings{"3DS Player", c.pictureWidth, c.pictureHeight, c.openFullscreen};
        settings.windowWidth = 800;
        settings.windowHeight = 600;
        settings.sharp = c.sharp;
        openWindow(settings);
        void* const context = desktop_hooks::currentGlContext();
        // A texture of the show's, which must survive every switch.
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const uint8_t texel[4] = {10, 200, 30, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            if (!c.openFullscreen || round > 0) {
                ASSERT_TRUE(window.setFullscreen(true));
                EXPECT_TRUE(window.pump().resized);
            }
            EXPECT_TRUE(window.fullscreen());
            EXPECT_TRUE(desktop_hooks::windowFullscreen(window.windowId()));
            EXPECT_FALSE(desktop_hooks::cursorShown());
            EXPECT_EQ(window.clientWidth(), 1024);
            EXPECT_EQ(window.clientHeight(), 768);
            EXPECT_EQ(window.scaled(), c.pictureWidth != 1024);
            EXPECT_EQ(window.pictureArea(), c.area);
            EXPECT_EQ(window.renderWidth(), c.renderWidth);
            EXPECT_EQ(window.renderHeight(), c.renderHeight);
            EXPECT_EQ(currentViewport().w, c.renderWidth);
            EXPECT_EQ(currentViewport().h, c.renderHeight);
            EXPECT_TRUE(window.setFullscreen(true));  // already: nothing changes
            EXPECT_FALSE(window.pump().resized);

            // The picture still reaches the screen through the scaling texture, bars black.
            glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            window.swapBuffers();
            uint8_t middle[4] = {}, bottom[4] = {};
            glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
            glReadPixels(512, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
            EXPECT_EQ(middle[0], 128);
            EXPECT_EQ(bottom[0], c.area.y > 10 ? 0 : 128);

            ASSERT_TRUE(window.setFullscreen(false));
            EXPECT_TRUE(window.pump().resized);
            EXPECT_FALSE(window.fullscreen());
            EXPECT_FALSE(desktop_hooks::windowFullscreen(window.windowId()));
            EXPECT_TRUE(desktop_hooks::cursorShown());
            EXPECT_FALSE(window.modeSwitched());
            EXPECT_FALSE(window.scaled());
            EXPECT_EQ(window.clientWidth(), 800);
            EXPECT_EQ(window.clientHeight(), 600);
            EXPECT_EQ(window.renderWidth(), 800);
            EXPECT_EQ(window.pictureArea(), (PictureArea{0, 0, 800, 600}));
            EXPECT_EQ(currentViewport().w, 800);
            EXPECT_EQ(currentViewport().h, 600);
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
            EXPECT_TRUE(window.setFullscreen(false));
            EXPECT_FALSE(window.pump().resized);
        }
        EXPECT_EQ(desktop_hooks::currentGlContext(), context);
        EXPECT_TRUE(glIsTexture(texture));
        uint8_t kept[4] = {};
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, kept);
        EXPECT_EQ(kept[1], 200);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // Switched again, then shut down the usual way.
        ASSERT_TRUE(window.setFullscreen(true));
        window.restoreDisplayMode();
        EXPECT_FALSE(desktop_hooks::windowFullscreen(window.windowId()));
        EXPECT_TRUE(desktop_hooks::cursorShown());
        window.close();
        EXPECT_FALSE(window.setFullscreen(true));
        EXPECT_FALSE(window.fullscreen());
    }
}

// A window resized by hand before full screen comes back at that size.
TEST_F(SwitchedDisplay, BackInAWindowAtTheSizeItHadBefore) {
    openWindow(false);
    desktop_hooks::resizeWindow(window.windowId(), 500, 300);
    EXPECT_TRUE(window.pump().resized);
    ASSERT_TRUE(window.setFullscreen(true));
    ASSERT_TRUE(window.setFullscreen(false));
    EXPECT_EQ(window.clientWidth(), 500);
    EXPECT_EQ(window.clientHeight(), 300);
    EXPECT_EQ(currentViewport().w, 500);
    EXPECT_EQ(currentViewport().h, 300);
}

}  // namespace
}  // namespace player
