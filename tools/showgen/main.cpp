// showgen: writes the default show (scenes, pictures and music, all made from code) into a folder.
//
//   showgen OUTDIR
//
// The output depends on nothing but this program: two runs give the same bytes.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "music.h"
#include "output_dir.h"
#include "pictures.h"
#include "scenes.h"

int main(int argc, char** argv) {
    using namespace player::showgen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: showgen OUTDIR\n");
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
