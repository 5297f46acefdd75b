// Full screen read back and put into the window by the X server, on an X server of the test's
// own (Xvfb with Mesa's software renderer, no window manager), the screen read with xwd: the
// picture in its area with black bars, as the texture path shows it on the offscreen driver;
// scaled by the X server's RENDER, or by the player on a server without it, alike.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/test_hooks.h"
#include "platform/display.h"
#include "support/player_process.h"
#include "support/scoped_env.h"
#include "support/test_files.h"
#include "support/xwd_dump.h"

namespace player {
namespace {

using test::CommandOutput;
using test::runCommand;
using test::XwdDump;

// Xvfb's only mode is its screen's size: a 640 x 400 picture full screen on 1024 x 768 is
// scaled into the 1024 x 640 area from row 64, bars of 64 rows above and below.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr PictureArea kArea{0, 64, 1024, 640};

// What the show draws: grey everywhere, the picture's left half red, its top row blue.
void drawPicture(int width, int height) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width / 2, height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, height - 1, width, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// A pixel of the screen that must have a colour, x and y from the screen's top-left.
struct Probe {
    const char* what;
    int x, y;
    uint32_t rgb;
};

// The picture as drawPicture() draws it, shown over kArea. `sharp`: drawn at the area's size,
// so its top row is one screen row high.
std::vector<Probe> pictureProbes(bool sharp) {
    std::vector<Probe> probes = {
        {"bar above", 512, 7, 0x000000},           {"bar above, last row", 512, 63, 0x000000},
        {"bar below, first row", 512, 704, 0x000000}, {"bar below", 512, 757, 0x000000},
        {"left half", 100, 467, 0xFF0000},         {"right half", 900, 467, 0x808080},
        {"left edge", 0, 467, 0xFF0000},           {"right edge", 1023, 467, 0x808080},
        {"bottom row", 900, 703, 0x808080},        {"top row", 900, 64, 0x0000FF},
    };
    if (sharp) probes.push_back({"below the top row", 900, 65, 0x808080});
    return probes;
}

std::string mismatches(const XwdDump& screen, const std::vector<Probe>& probes) {
    std::ostringstream out;
    if (screen.width != kScreenWidth || screen.height != kScreenHeight) {
        out << "screen " << screen.width << "x" << screen.height;
        return out.str();
    }
    for (const Probe& p : probes) {
        const uint32_t seen = screen.at(p.x, p.y);
        if (seen != p.rgb) {
            out << p.what << " (" << p.x << ", " << p.y << "): " << std::hex << seen << " instead of " << p.rgb
                << std::dec << "; ";
        }
    }
    return out.str();
}

// An X server of its own for each test; -noreset keeps it from resetting (and refusing
// connections for a moment) whenever its last client leaves, as between two windows.
class ReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        if (runCommand("command -v Xvfb && command -v xwd").status != 0) GTEST_SKIP() << "Xvfb or xwd is not installed";
        startServer("");
    }

    void TearDown() override {
        window.close();
        for (const pid_t server : servers_) kill(server, SIGTERM);
    }

    // Starts an Xvfb with `options` beside the others and makes it the display the window opens on.
    void startServer(const std::string& options) {
        const std::filesystem::path number = dir_ / ("display" + std::to_string(servers_.size()));
        const CommandOutput started = runCommand("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset " +
                                                 options + " 3>'" + number.string() + "' >/dev/null 2>&1 & echo $!");
        const pid_t server = std::atoi(started.out.c_str());
        ASSERT_GT(server, 0) << "Xvfb did not start";
        servers_.push_back(server);
        std::string display;
        for (int i = 0; i < 200 && display.empty(); ++i) {
            std::ifstream(number) >> display;
            if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not tell its display";
        display_ = ":" + display;
        displayEnv_.reset();
        displayEnv_.emplace("DISPLAY", display_.c_str());
    }

    void open(bool sharp) {
        DisplaySettings settings{"3DS Player", 640, 400, true};
        settings.sharp = sharp;
        ASSERT_TRUE(window.open(settings)) << displayFailureMessage(window.failure());
    }

    XwdDump screen() {
        XwdDump dump;
        const std::filesystem::path file = dir_ / "screen.xwd";
        if (runCommand("xwd -root -silent -display " + display_ + " >'" + file.string() + "'").status != 0) return dump;
        std::string error;
        if (!test::readXwdDump(test::readFileBytes(file), dump, error)) dump = {};
        return dump;
    }

    // Draws and presents frames until the screen passes `check` (returns "" then) or five
    // seconds pass; returns the last complaint. The window system maps and sizes the window
    // on its own time.
    std::string presentUntil(const std::function<std::string(const XwdDump&)>& check,
                             const std::function<void(int, int)>& draw = drawPicture) {
        std::string complaint = "nothing presented";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            window.pump();
            draw(window.renderWidth(), window.renderHeight());
            window.swapBuffers();
            complaint = check(screen());
            if (complaint.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return complaint;
    }

    test::TempDir dir_;
    test::ScopedEnv driver_{"SDL_VIDEODRIVER", "x11"};
    test::ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
    std::optional<test::ScopedEnv> displayEnv_;
    std::string display_;
    std::vector<pid_t> servers_;
    DisplayWindow window;
};

TEST_F(ReadBack, ScaledPictureIsPutIntoItsAreaWithBlackBars) {
    for (const bool sharp : {false, true}) {
        SCOPED_TRACE(sharp ? "sharp" : "scaled");
        open(sharp);
        ASSERT_TRUE(window.scaled());
        ASSERT_TRUE(window.presentsByReadBack());
        // Xvfb has RENDER: it scales the picture; drawn at the area's size, nothing is scaled.
        EXPECT_EQ(window.scaledByWindowSystem(), !sharp);
        EXPECT_FALSE(window.modeSwitched());
        EXPECT_EQ(window.clientWidth(), kScreenWidth);
        EXPECT_EQ(window.clientHeight(), kScreenHeight);
        EXPECT_EQ(window.pictureArea(), kArea);
        const int renderWidth = sharp ? 1024 : 640, renderHeight = sharp ? 640 : 400;
        EXPECT_EQ(window.renderWidth(), renderWidth);
        EXPECT_EQ(window.renderHeight(), renderHeight);
        // No swap waits for the display: the frames are paced by the clock.
        EXPECT_EQ(window.swapSync(), SwapSync::Off);
        // The show draws on a drawable of the picture's size: nothing to keep its clears from.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], renderWidth);
        EXPECT_EQ(viewport[3], renderHeight);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

        EXPECT_EQ(presentUntil([&](const XwdDump& s) { return mismatches(s, pictureProbes(sharp)); }), "");

        // The read-back leaves the show's pixel state and context as they were.
        void* context = desktop_hooks::currentGlContext();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 7);
        glPixelStorei(GL_PACK_SKIP_ROWS, 3);
        glReadBuffer(GL_FRONT);
        window.swapBuffers();
        GLint alignment = 0, rowLength = 0, skipRows = 0, readBuffer = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        EXPECT_EQ(alignment, 1);
        EXPECT_EQ(rowLength, 7);
        EXPECT_EQ(skipRows, 3);
        EXPECT_EQ(readBuffer, GL_FRONT);
        EXPECT_EQ(desktop_hooks::currentGlContext(), context);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        window.close();
    }
}

// Without a compositor a window that covered the bars leaves its pixels there when it goes;
// only the picture is sent with every frame, so the bars are sent again after the expose.
TEST_F(ReadBack, BarsComeBackAfterAWindowCoveredThem) {
    const CommandOutput xlogo = runCommand("command -v xlogo");
    if (xlogo.status != 0) GTEST_SKIP() << "xlogo is not installed";
    open(false);
    ASSERT_TRUE(window.presentsByReadBack());
    ASSERT_EQ(presentUntil([](const XwdDump& s) { return mismatches(s, pictureProbes(false)); }), "");

    // A window over the bar above the picture (xlogo draws its logo on white).
    test::PlayerProcess cover(xlogo.out.substr(0, xlogo.out.find('\n')), {"-display", display_, "-geometry", "300x40+100+10"});
    const auto litInCover = [](const XwdDump& s) {
        int lit = 0;
        for (int y = 10; y < 50; ++y)
            for (int x = 100; x < 400; ++x) lit += s.at(x, y) != 0x000000 ? 1 : 0;
        return lit;
    };
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        const XwdDump s = screen();
        shown = s.width == kScreenWidth && litInCover(s) > 0;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown) << "xlogo did not show over the bar";
    cover.signal(SIGTERM);
    cover.wait();

    EXPECT_EQ(presentUntil([&](const XwdDump& s) {
                  const int lit = litInCover(s);
                  return lit == 0 ? mismatches(s, pictureProbes(false))
                                  : std::to_string(lit) + " pixels of the bar are not black";
              }),
              "");
}

// A picture with detail, where two bilinear scalers that round differently would part: noise
// over the top half, one-pixel black and white checks in the bottom-left quarter, a flat green
// bottom-right quarter (which tells the frame has arrived).
void drawDetail(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (y >= height / 2) {
                for (int c = 0; c < 3; ++c) {
                    noise = noise * 1664525u + 1013904223u;
                    p[c] = uint8_t(noise >> 24);
                }
            } else if (x < width / 2) {
                p[0] = p[1] = p[2] = (x + y) % 2 == 0 ? 255 : 0;
            } else {
                p[1] = 255;
            }
            p[3] = 255;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(-1, -1);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The X server's RENDER scales as the player's own pixman does: the same screen, to the
// value, from an X server with RENDER and from one without.
TEST_F(ReadBack, ScaledByTheXServerAsByThePlayer) {
    const auto detailShown = [](const XwdDump& s) -> std::string {
        if (s.width != kScreenWidth || s.height != kScreenHeight) return "no screen";
        for (const Probe& p : {Probe{"bar above", 512, 63, 0x000000}, Probe{"bar below", 512, 704, 0x000000},
                               Probe{"green quarter", 900, 650, 0x00FF00}}) {
            if (s.at(p.x, p.y) != p.rgb) return std::string(p.what) + " not shown";
        }
        return "";
    };
    std::vector<XwdDump> screens;
    for (const bool render : {true, false}) {
        SCOPED_TRACE(render ? "with RENDER" : "without RENDER");
        if (!render) startServer("-extension RENDER");
        open(false);
        ASSERT_TRUE(window.presentsByReadBack());
        EXPECT_EQ(window.scaledByWindowSystem(), render);
        ASSERT_EQ(presentUntil(detailShown, drawDetail), "");
        screens.push_back(screen());
        window.close();
    }
    ASSERT_EQ(screens[0].pixels.size(), screens[1].pixels.size());
    int differ = 0, most = 0;
    for (size_t i = 0; i < screens[0].pixels.size(); ++i) {
        const uint32_t a = screens[0].pixels[i], b = screens[1].pixels[i];
        differ += a != b ? 1 : 0;
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    EXPECT_EQ(differ, 0) << "pixels differ by up to " << most << " steps";
    // Not vacuous: the noise came through, changing from pixel to pixel along a row.
    int changes = 0;
    for (int x = 1; x < kScreenWidth; ++x) changes += screens[0].at(x, 200) != screens[0].at(x - 1, 200) ? 1 : 0;
    EXPECT_GT(changes, 900);
}

// Back in a window the context draws on the window and swaps again, the same context. (Full
// screen again needs a window manager to take the window's new state: the desktop test
// toggle-scaled switches back and forth under openbox.)
TEST_F(ReadBack, BackInAWindowTheContextDrawsOnTheWindowAgain) {
    open(false);
    ASSERT_TRUE(window.presentsByReadBack());
    void* context = desktop_hooks::currentGlContext();
    ASSERT_NE(context, nullptr);

    ASSERT_TRUE(window.setFullscreen(false));
    EXPECT_FALSE(window.presentsByReadBack());
    EXPECT_FALSE(window.scaled());
    EXPECT_EQ(desktop_hooks::currentGlContext(), context);
    // The window's client area, 640 x 480, shows the picture as drawn at the window's size:
    // the left half red, the right half grey, the top row blue.
    const auto windowShown = [](const XwdDump& s) -> std::string {
        if (s.width != kScreenWidth) return "no screen";
        int red = 0, grey = 0;
        for (uint32_t rgb : s.pixels) {
            red += rgb == 0xFF0000 ? 1 : 0;
            grey += rgb == 0x808080 ? 1 : 0;
        }
        if (red == 320 * 479 && grey == 320 * 479) return "";
        return "red " + std::to_string(red) + ", grey " + std::to_string(grey) + " pixels";
    };
    EXPECT_EQ(presentUntil(windowShown), "");
}

}  // namespace
}  // namespace player
