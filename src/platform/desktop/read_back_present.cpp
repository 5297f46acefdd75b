// ReadBackPresenter: the picture read back and put into the window by the X server from shared
// memory, scaled there by RENDER or before by pixman.
#include "platform/desktop/read_back_present.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <pixman.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/desktop/sdl_video.h"

namespace player {

namespace {

// GL_MESA_pack_invert: glReadPixels stores the top row first, as X images are laid out.
constexpr GLenum kPackInvertMesa = 0x8758;

bool hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Mesa's renderers that draw on the CPU. A GPU draws the scaled picture for next to nothing,
// and reading it back would only slow it down.
bool softwareRenderer() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (std::strstr(renderer, name) != nullptr) return true;
    }
    return false;
}

// The step between two pixels' sampling places in the picture, from one area pixel to the
// next, in 16.16 fixed point (pixman's and RENDER's transforms alike).
int32_t scaleRatio(int from, int to) { return int32_t((int64_t(from) * 65536 + to / 2) / to); }

// Errors on the presenter's own connection (a window destroyed under a copy in flight) are
// recorded instead of ending the program, as Xlib's default handler would; the handler is
// installed while a connection is open and passes every other display's errors on.
Display* errorDisplay = nullptr;
bool errorSeen = false;
XErrorHandler previousHandler = nullptr;

int recordError(Display* display, XErrorEvent* event) {
    if (display == errorDisplay) {
        errorSeen = true;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

}  // namespace

struct ReadBackPresenter::X11 {
    struct Image {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool created = false;   // the segment exists and is not marked for removal yet
        bool attached = false;
        bool inFlight = false;  // the X server may still be reading it
    };

    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int completionType = 0;
    Image images[2];
    int next = 0;
    // Scaled by the X server: the picture is put into `pixmap`, whose picture `source` samples
    // it scaled onto the window's picture `target`.
    Pixmap pixmap = 0;
    Picture source = 0;
    Picture target = 0;

    ~X11() {
        if (display == nullptr) return;
        XSync(display, False);  // the copies in flight are done with the memory after this
        if (source != 0) XRenderFreePicture(display, source);
        if (target != 0) XRenderFreePicture(display, target);
        if (pixmap != 0) XFreePixmap(display, pixmap);
        for (Image& i : images) {
            if (i.attached) XShmDetach(display, &i.segment);
            if (i.image != nullptr) {
                i.image->data = nullptr;  // the segment's memory, not Xlib's to free
                XDestroyImage(i.image);
            }
            if (i.segment.shmaddr != nullptr) shmdt(i.segment.shmaddr);
            if (i.created) shmctl(i.segment.shmid, IPC_RMID, nullptr);
        }
        if (gc != nullptr) XFreeGC(display, gc);
        XSync(display, False);
        XCloseDisplay(display);
        XSetErrorHandler(previousHandler);
        errorDisplay = nullptr;
        previousHandler = nullptr;
    }

    // Connects to the X server showing `window` and makes two shared-memory images in the
    // window's visual: of the area's size, or of the picture's when the X server scales it
    // (serverScales(), tried when `scale`); false when any of it is not there.
    bool open(SDL_Window* sdlWindow, const Layout& l, bool scale) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
        display = XOpenDisplay(DisplayString(info.info.x11.display));
        if (display == nullptr) return false;
        window = info.info.x11.window;
        errorDisplay = display;
        errorSeen = false;
        previousHandler = XSetErrorHandler(recordError);

        XWindowAttributes attributes;
        if (!XShmQueryExtension(display) || XGetWindowAttributes(display, window, &attributes) == 0) return false;
        const Visual* visual = attributes.visual;
        // 0x00RRGGBB pixels, least significant byte first: GL_BGRA's bytes.
        if (attributes.depth != 24 || visual->red_mask != 0xFF0000u || visual->green_mask != 0x00FF00u ||
            visual->blue_mask != 0x0000FFu) {
            return false;
        }
        XGCValues values;
        values.foreground = 0;  // black
        values.graphics_exposures = False;
        gc = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
        if (gc == nullptr) return false;
        if (scale) prepareScaling(attributes, l);
        const int width = serverScales() ? l.renderWidth : l.areaWidth;
        const int height = serverScales() ? l.renderHeight : l.areaHeight;
        for (Image& i : images) {
            i.image = XShmCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr,
                                      &i.segment, unsigned(width), unsigned(height));
            if (i.image == nullptr || i.image->bits_per_pixel != 32 || i.image->byte_order != LSBFirst ||
                i.image->bytes_per_line % 4 != 0) {
                return false;
            }
            i.segment.shmid = shmget(IPC_PRIVATE, size_t(i.image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
            if (i.segment.shmid < 0) return false;
            i.created = true;
            void* memory = shmat(i.segment.shmid, nullptr, 0);
            if (memory == reinterpret_cast<void*>(-1)) return false;
            i.segment.shmaddr = i.image->data = static_cast<char*>(memory);
            i.segment.readOnly = False;
            i.attached = XShmAttach(display, &i.segment) != 0;
        }
        XSync(display, False);
        // Marked for removal now: the memory goes when both sides have let it go, however the
        // program ends.
        for (Image& i : images) {
            shmctl(i.segment.shmid, IPC_RMID, nullptr);
            i.created = false;
        }
        // A display on another machine refuses the segment.
        if (errorSeen || !images[0].attached || !images[1].attached) return false;
        completionType = XShmGetEventBase(display) + ShmCompletion;
        return true;
    }

    bool serverScales() const { return source != 0; }

    // The X server scales the picture when it has RENDER 0.10 (transforms, filters, and the
    // edge repeated): a pixmap of the picture's size in the window's depth, sampled bilinearly
    // at each area pixel's centre with the picture's outer pixels repeated beyond its edge,
    // pixman's work as the player does it, in the X server's process. Without it nothing is
    // kept and the player scales.
    void prepareScaling(const XWindowAttributes& attributes, const Layout& l) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XRenderQueryExtension(display, &event, &error) || XRenderQueryVersion(display, &major, &minor) == 0 ||
            (major == 0 && minor < 10)) {
            return;
        }
        XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
        if (format == nullptr) return;
        pixmap = XCreatePixmap(display, window, unsigned(l.renderWidth), unsigned(l.renderHeight),
                               unsigned(attributes.depth));
        XRenderPictureAttributes repeat{};
        repeat.repeat = RepeatPad;
        source = XRenderCreatePicture(display, pixmap, format, CPRepeat, &repeat);
        target = XRenderCreatePicture(display, window, format, 0, nullptr);
        XTransform scale{};
        scale.matrix[0][0] = scaleRatio(l.renderWidth, l.areaWidth);
        scale.matrix[1][1] = scaleRatio(l.renderHeight, l.areaHeight);
        scale.matrix[2][2] = XDoubleToFixed(1);
        XRenderSetPictureTransform(display, source, &scale);
        char bilinear[] = "bilinear";
        XRenderSetPictureFilter(display, source, bilinear, nullptr, 0);
        XSync(display, False);
        if (errorSeen) {
            // Refused: the player scales, on a clean slate.
            XRenderFreePicture(display, source);
            XRenderFreePicture(display, target);
            XFreePixmap(display, pixmap);
            XSync(display, False);
            source = target = 0;
            pixmap = 0;
            errorSeen = false;
        }
    }

    // The next image to draw into, once the X server is done reading it (a second at most:
    // a server that does not answer leaves the frame torn rather than the show stopped).
    Image& take() {
        Image& image = images[next];
        next ^= 1;
        for (int rounds = 0; image.inFlight && !errorSeen && rounds < 100; ++rounds) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != completionType) continue;
                const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
                for (Image& i : images) {
                    if (i.segment.shmseg == done.shmseg) i.inFlight = false;
                }
            }
            if (!image.inFlight) break;
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 10);
        }
        image.inFlight = false;
        return image;
    }
};

ReadBackPresenter::ReadBackPresenter() = default;

ReadBackPresenter::~ReadBackPresenter() { release(); }

bool ReadBackPresenter::scaledByServer() const { return x11_ != nullptr && x11_->serverScales(); }

bool ReadBackPresenter::prepare(SDL_Window* window, void* context, const Layout& layout) {
    release();
    const Layout& l = layout;
    if (window == nullptr || context == nullptr || sdl_video::currentDriver() != "x11") return false;
    if (l.renderWidth <= 0 || l.renderHeight <= 0 || l.areaWidth <= 0 || l.areaHeight <= 0 || l.areaX < 0 ||
        l.areaY < 0 || l.areaX + l.areaWidth > l.drawableWidth || l.areaY + l.areaHeight > l.drawableHeight) {
        return false;
    }
    if (!softwareRenderer() || !hasExtension("GL_MESA_pack_invert")) return false;
    window_ = window;
    context_ = context;
    layout_ = layout;
    x11_ = std::make_unique<X11>();
    const bool scale = l.renderWidth != l.areaWidth || l.renderHeight != l.areaHeight;
    if (!x11_->open(window, l, scale)) {
        release();
        return false;
    }
    // The surface the context draws on is chosen when a window is created: the same request
    // as the window's gives a drawable the context can be made current on.
    std::string error;
    if (!sdl_video::requestSurface(error)) {
        release();
        return false;
    }
    canvas_ = SDL_CreateWindow("3DS Player (picture)", 0, 0, l.renderWidth, l.renderHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    int width = 0, height = 0;
    if (canvas_ != nullptr) SDL_GL_GetDrawableSize(canvas_, &width, &height);
    if (canvas_ == nullptr || width != l.renderWidth || height != l.renderHeight ||
        SDL_GL_MakeCurrent(canvas_, static_cast<SDL_GLContext>(context_)) != 0) {
        release();
        return false;
    }
    barsShown_ = false;
    return true;
}

void ReadBackPresenter::scaleRows(uint8_t* target, int stride, int top, int bottom) const {
    const Layout& l = layout_;
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.renderWidth, l.renderHeight,
                                                      const_cast<uint32_t*>(picture_.data()), l.renderWidth * 4);
    pixman_image_t* area = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.areaWidth, l.areaHeight,
                                                    reinterpret_cast<uint32_t*>(target), stride);
    if (source != nullptr && area != nullptr) {
        // Each pixel of the area samples the picture at its centre's place, between the four
        // nearest pixels; beyond the picture's edge its outer pixels repeat (as a texture
        // clamped to its edge).
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, scaleRatio(l.renderWidth, l.areaWidth),
                                    scaleRatio(l.renderHeight, l.areaHeight));
        pixman_image_set_transform(source, &scale);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, area, 0, top, 0, 0, 0, top, l.areaWidth, bottom - top);
    }
    if (source != nullptr) pixman_image_unref(source);
    if (area != nullptr) pixman_image_unref(area);
}

void ReadBackPresenter::present() {
    if (x11_ == nullptr) return;
    X11& x = *x11_;
    const Layout& l = layout_;
    X11::Image& image = x.take();
    uint8_t* pixels = reinterpret_cast<uint8_t*>(image.image->data);
    const int stride = image.image->bytes_per_line;
    const bool oneToOne = l.renderWidth == l.areaWidth && l.renderHeight == l.areaHeight;
    // The image of the picture's size: it is shown as drawn, or the X server scales it.
    const bool asDrawn = oneToOne || x.serverScales();

    // Top row first: straight into the image when it has the picture's size.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(kPackInvertMesa, GL_TRUE);
    if (asDrawn) {
        glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
        glReadPixels(0, 0, l.renderWidth, l.renderHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    } else {
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        picture_.resize(size_t(l.renderWidth) * size_t(l.renderHeight));
        glReadPixels(0, 0, l.renderWidth, l.renderHeight, GL_BGRA, GL_UNSIGNED_BYTE, picture_.data());
    }
    glPixelStorei(kPackInvertMesa, GL_FALSE);
    glPopAttrib();
    glPopClientAttrib();

    if (!asDrawn) {
        // The renderer's threads are idle now: the lower half is scaled beside the upper one.
        const int half = l.areaHeight / 2;
        if (std::thread::hardware_concurrency() > 1 && half > 0) {
            std::future<void> lower =
                std::async(std::launch::async, [&] { scaleRows(pixels, stride, half, l.areaHeight); });
            scaleRows(pixels, stride, 0, half);
            lower.get();
        } else {
            scaleRows(pixels, stride, 0, l.areaHeight);
        }
    }

    const int top = l.drawableHeight - l.areaY - l.areaHeight;  // X counts rows from the top
    if (!barsShown_) {
        const int right = l.areaX + l.areaWidth, bottom = top + l.areaHeight;
        const XRectangle bars[4] = {
            {0, 0, uint16_t(l.drawableWidth), uint16_t(top)},
            {0, int16_t(bottom), uint16_t(l.drawableWidth), uint16_t(l.drawableHeight - bottom)},
            {0, int16_t(top), uint16_t(l.areaX), uint16_t(l.areaHeight)},
            {int16_t(right), int16_t(top), uint16_t(l.drawableWidth - right), uint16_t(l.areaHeight)}};
        XRectangle filled[4];
        int count = 0;
        for (const XRectangle& bar : bars) {
            if (bar.width > 0 && bar.height > 0) filled[count++] = bar;
        }
        if (count > 0) XFillRectangles(x.display, x.window, x.gc, filled, count);
        barsShown_ = true;
    }
    if (x.serverScales()) {
        // Into the pixmap (the image is free again when that is done), then scaled from there
        // onto the window after this frame's requests, before the next frame's.
        XShmPutImage(x.display, x.pixmap, x.gc, image.image, 0, 0, 0, 0, unsigned(l.renderWidth),
                     unsigned(l.renderHeight), True);
        XRenderComposite(x.display, PictOpSrc, x.source, None, x.target, 0, 0, 0, 0, l.areaX, top,
                         unsigned(l.areaWidth), unsigned(l.areaHeight));
    } else {
        XShmPutImage(x.display, x.window, x.gc, image.image, 0, 0, l.areaX, top, unsigned(l.areaWidth),
                     unsigned(l.areaHeight), True);
    }
    image.inFlight = true;
    XFlush(x.display);
}

void ReadBackPresenter::release() {
    x11_.reset();
    if (canvas_ != nullptr) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        SDL_DestroyWindow(canvas_);
        canvas_ = nullptr;
    }
    window_ = nullptr;
    context_ = nullptr;
    layout_ = {};
    barsShown_ = false;
    picture_.clear();
    picture_.shrink_to_fit();
}

}  // namespace player
