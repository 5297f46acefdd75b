// The show's pictures: every JPEG of the default show is painted here from code.
//
// One function per family writes its files into the output folder:
// - backgrounds: "x.jpg" (chain part), "virag.jpg" (closing titles), "default.jpg" (the
//   environment map of the outlined figures and the fallback of every missing picture);
// - portraits: "quistan.jpg" and "velmoro.jpg" with their alpha masks (credits part);
// - titles: the caption strips "cred1.jpg", "cred2.jpg", the closing strips "murvandel.jpg",
//   "tessolune.jpg" and the full-screen additive pictures "mutha.jpg" and "13.jpg";
// - sprites: the glow textures "gal.jpg" and "gal2.jpg";
// - texture maps: the maps that the scene materials name (texture_maps.h).
#pragma once

namespace player::showgen {

class OutputDir;

void writeBackgrounds(OutputDir& out);
void writePortraits(OutputDir& out);
void writeTitles(OutputDir& out);
void writeSpriteGlows(OutputDir& out);
void writeTextureMaps(OutputDir& out);

}  // namespace player::showgen
