// The show's music, "m3_2.xm": an original piece in A minor, written with the project's XM
// writer (synth.h makes its instruments).
//
// Form: 44 orders of 64 rows at speed 6 and tempo 125, 7.68 s each, 5 min 38 s in all. The show
// ends itself at order 42 row 49, so one quiet order follows. The sections change where the
// show's timeline changes parts (orders 10, 14, 18, 22, 26, 34, 38), and instrument 47, the clap,
// plays on beats 2 and 4 while the figures dance (orders 0-9 and 34-37): each clap restarts the
// dancer's forearm.
#pragma once

#include "writers/xm_writer.h"

namespace player::showgen {

class OutputDir;

// Instrument numbers as pattern cells name them.
inline constexpr int kClapInstrument = 47;
inline constexpr int kOrderCount = 44;

XmModule composeShowMusic();
void writeMusic(OutputDir& out);

}  // namespace player::showgen
