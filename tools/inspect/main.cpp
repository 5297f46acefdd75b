// 3ds-inspect: the reader's verdict on a scene file and what it loaded, for people who make or
// debug scene files. Exit status: 0 the file loaded, 1 it did not (or its picture could not be
// rendered), 2 usage error.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "image/image_size.h"
#include "inspection.h"
#include "render_preview.h"

int main(int argc, char** argv) {
    using namespace player;

    CLI::App app{"Shows what the show's 3DS reader makes of a scene file."};
    std::string file;
    bool json = false;
    // The option is optional so that a missing --frame can be told apart from frame 0; when it is
    // absent, the preview falls back to the scene's firstFrame.
    std::optional<float> frame;
    std::string renderPath;
    std::string size = "640x480";
    uint32_t flags = 0;
    app.add_option("FILE", file, "the .3ds file")->required();
    app.add_flag("--json", json, "print one JSON object instead of text");
    app.add_option("--frame", frame, "update the scene for frame F and report node matrices and animated cameras");
    bool asViewer = false;
    app.add_flag("--as-viewer", asViewer,
                 "read the file as 3ds-view reads it: a file without a camera too, a file cut short as far as it "
                 "goes, instance names naming their nodes");
    CLI::Option* render =
        app.add_option("--render", renderPath, "also draw the scene through its first camera into a PNG picture");
    // `needs(render)` turns --size or --flags without --render into a parse error, which gives
    // exit status 2.
    app.add_option("--size", size, "picture size WxH (default 640x480)")->needs(render);
    app.add_option("--flags", flags, "scene preparation flags for the picture (e.g. 0x402)")->needs(render);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // A help request goes through `app.exit`, which prints the help and returns its own
        // status, rather than the usage status 2.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // `app.exit` prints the parse error, and its returned code is ignored in favour of the
        // documented usage status 2.
        app.exit(e);
        return 2;
    }
    int width = 0, height = 0;
    // The size is checked before the file is read, so a bad --size fails with status 2 and no
    // report, even though only --render uses it.
    if (!parseImageSize(size, width, height)) {
        std::fprintf(stderr, "--size: expected WxH with sides 1 to 8192, got \"%s\"\n", size.c_str());
        return 2;
    }

    Inspection inspection;
    ReadOptions read;
    // --as-viewer always sets all three read options together; none of them can be set alone.
    if (asViewer) {
        read.partial = true;
        read.withoutCamera = true;
        read.instanceNamesNameNodes = true;
    }
    inspectScene(inspection, file, frame, read);
    const std::string report = json ? inspectionJson(inspection) : inspectionText(inspection);
    std::fwrite(report.data(), 1, report.size(), stdout);
    // The report is flushed before the render starts, so it is out even if drawing takes long or
    // fails.
    std::fflush(stdout);
    int status = inspection.loaded() ? 0 : 1;

    // The picture is only tried for a file that loaded; otherwise the status is already 1 and
    // nothing is said about the picture.
    if (!renderPath.empty() && inspection.loaded()) {
        RenderPreviewRequest request;
        request.scenePath = file;
        request.outputPath = renderPath;
        request.frame = frame;
        request.width = width;
        request.height = height;
        request.flags = flags;
        const RenderPreviewResult result = renderScenePreview(request);
        if (result.exitCode == 0)
            std::fprintf(stderr, "wrote %s (%dx%d)%s%s\n", renderPath.c_str(), width, height,
                         result.message.empty() ? "" : ": ", result.message.c_str());
        else
            std::fprintf(stderr, "no picture written: %s\n", result.message.c_str());
        // A failed render turns the status to 1 even though the file itself loaded.
        if (result.exitCode != 0) status = 1;
    }
    return status;
}
