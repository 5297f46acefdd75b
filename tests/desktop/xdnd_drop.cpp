// Drops a file on a window the way a file manager does: over the X drag-and-drop protocol
// (XDND, version 5), offering the file as text/uri-list, then handing over the list when the
// window asks for it. Exits 0 once the window says it took the drop, 1 when it refuses or does
// not answer within five seconds, 2 on bad arguments or without a display.
//   xdnd_drop WINDOW_ID FILE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Atoms {
    Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList;
};

// Waits up to the deadline for the next event; false when none came.
bool nextEvent(Display* display, XEvent& event, std::chrono::steady_clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    XNextEvent(display, &event);
    return true;
}

void sendClientMessage(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
}

// The file's URI: "file://" and the absolute path, with the bytes a URI may not hold escaped.
std::string fileUri(const std::string& path) {
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW_ID FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const std::string list = fileUri(argv[2]) + "\r\n";
    const Atoms a{XInternAtom(display, "XdndAware", False),    XInternAtom(display, "XdndEnter", False),
                  XInternAtom(display, "XdndPosition", False), XInternAtom(display, "XdndStatus", False),
                  XInternAtom(display, "XdndDrop", False),     XInternAtom(display, "XdndFinished", False),
                  XInternAtom(display, "XdndSelection", False), XInternAtom(display, "XdndActionCopy", False),
                  XInternAtom(display, "text/uri-list", False)};

    const Window root = DefaultRootWindow(display);
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, a.selection, source, CurrentTime);

    // Where the middle of the window is on the screen.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, target, &attributes) == 0) {
        std::fprintf(stderr, "xdnd_drop: no window %s\n", argv[1]);
        return 2;
    }
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    sendClientMessage(display, target, a.enter, static_cast<long>(source), 5L << 24, static_cast<long>(a.uriList), None, None);
    sendClientMessage(display, target, a.position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y,
                      CurrentTime, static_cast<long>(a.actionCopy));
    bool dropped = false;
    XEvent event;
    while (nextEvent(display, event, deadline)) {
        if (event.type == ClientMessage && event.xclient.message_type == a.status && !dropped) {
            if ((event.xclient.data.l[1] & 1) == 0) {
                std::fprintf(stderr, "xdnd_drop: the window refuses the drop\n");
                return 1;
            }
            sendClientMessage(display, target, a.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            // The window asks for the dropped data: the URI list, in the property it names.
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == a.uriList) {
                XChangeProperty(display, request.requestor, request.property, a.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == a.finished) {
            const bool accepted = (event.xclient.data.l[1] & 1) != 0;
            if (!accepted) std::fprintf(stderr, "xdnd_drop: the window did not take the drop\n");
            XCloseDisplay(display);
            return accepted ? 0 : 1;
        }
    }
    std::fprintf(stderr, "xdnd_drop: no answer from the window within 5 seconds\n");
    return 1;
}
