// fullscreen_toggle: a display window that switches full screen on and off on command, for the
// desktop tests. It draws a grey picture every frame and reads commands, one a line, from its
// standard input:
//   on, off   setFullscreen(true / false)
//   quit      closes the window and exits with 0
//   fullscreen_toggle [--fullscreen] [--window WIDTHxHEIGHT]
// The picture is 640x480; the window starts windowed (at --window's size, 640x480 without it)
// unless --fullscreen is given. After each command it prints
//   "on ok" / "on failed" / "off ok" / "off failed", then "state ..."
// and whenever pump() reports a resize it prints "resized state ...", where the state is
//   fullscreen F client WxH render WxH area X Y W H switched S scaled S
// Exits with 1 when the window cannot be opened, 0 on quit or end of input.
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/display.h"

namespace {

std::mutex linesLock;
std::deque<std::string> lines;
bool inputEnded = false;

void readCommands() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::lock_guard<std::mutex> lock(linesLock);
        lines.push_back(line);
    }
    const std::lock_guard<std::mutex> lock(linesLock);
    inputEnded = true;
}

void printState(const char* prefix, const player::DisplayWindow& window) {
    const player::PictureArea area = window.pictureArea();
    std::printf("%sstate fullscreen %d client %dx%d render %dx%d area %d %d %d %d switched %d scaled %d\n", prefix,
                window.fullscreen() ? 1 : 0, window.clientWidth(), window.clientHeight(), window.renderWidth(),
                window.renderHeight(), area.x, area.y, area.width, area.height, window.modeSwitched() ? 1 : 0,
                window.scaled() ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    player::DisplaySettings settings;
    settings.fullscreen = false;
    settings.vsync = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0) {
            settings.fullscreen = true;
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &settings.windowWidth, &settings.windowHeight) == 2) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: fullscreen_toggle [--fullscreen] [--window WIDTHxHEIGHT]\n");
            return 2;
        }
    }
    player::DisplayWindow window;
    if (!window.open(settings)) return 1;
    printState("", window);
    std::thread reader(readCommands);
    reader.detach();  // blocked in a read until the input ends; the process may end first

    for (;;) {
        if (window.pump().resized) printState("resized ", window);
        std::string command;
        {
            const std::lock_guard<std::mutex> lock(linesLock);
            if (!lines.empty()) {
                command = lines.front();
                lines.pop_front();
            } else if (inputEnded) {
                command = "quit";
            }
        }
        if (command == "quit") break;
        if (command == "on" || command == "off") {
            const bool ok = window.setFullscreen(command == "on");
            std::printf("%s %s\n", command.c_str(), ok ? "ok" : "failed");
            printState("", window);
        } else if (!command.empty()) {
            std::fprintf(stderr, "fullscreen_toggle: unknown command %s\n", command.c_str());
        }
        // Grey over the part drawn at (a scaled picture's clears stop at its edges).
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        window.swapBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    window.close();
    std::fflush(stdout);
    std::_Exit(0);  // the reader thread may still wait on the input
}
