// showgen: writes the default show (scenes, pictures and music, all made from code) into a folder.
//
//   showgen OUTDIR
//   showgen --help
//
// The output depends on nothing but this program: two runs give the same bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "music.h"
#include "output_dir.h"
#include "pictures.h"
#include "scenes.h"

int main(int argc, char** argv) {
    using namespace player::showgen;
    const char* usage = "usage: showgen OUTDIR (writes the default show into OUTDIR, created when missing)\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        // A directory whose name starts with '-' can still be named as ./-name.
        if (argc == 2) std::fprintf(stderr, "showgen: unknown option %s\n", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        std::fprintf(stderr, "showgen: cannot create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    OutputDir out(argv[1]);
    writeBackgrounds(out);
    writeTitles(out);
    writeSpriteGlows(out);
    writePortraits(out);
    writeTextureMaps(out);
    writeFigureScenes(out);
    writeFoldScene(out);
    writeFogScene(out);
    writeChainScene(out);
    writeSlideScene(out);
    writeAstroScene(out);
    writeMusic(out);
    if (out.failed()) return 1;
    for (const WrittenFile& f : out.written()) std::printf("%-20s %9zu bytes\n", f.name.c_str(), f.bytes);
    return 0;
}
