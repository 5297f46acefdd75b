// Synthesised instruments for the show's music: drums, a shaker and a ride, a bass, a pad, a lead,
// a flute, a pluck, a bell, a riser, wind and the clap that the figures dance to. Every sample is made
// from code (sine sweeps, filtered noise, additive waves, plucked strings, a rendered room); the
// noise is seeded, so the module is the same on every run.
#pragma once

#include "writers/xm_writer.h"

namespace player::showgen {

XmInstrument kickDrum();
XmInstrument snareDrum();
XmInstrument closedHat();
XmInstrument openHat();
XmInstrument crashCymbal();
XmInstrument lowTom();
XmInstrument handClap();
XmInstrument softBass();
XmInstrument stringPad();
XmInstrument pulseLead();
XmInstrument pluck();
XmInstrument glassBell();
XmInstrument noiseRiser();
XmInstrument shaker();
XmInstrument rideCymbal();
XmInstrument softFlute();
XmInstrument wind();
// An instrument without samples: a slot kept so that the clap can be instrument 47.
XmInstrument silentSlot(int number);

}  // namespace player::showgen
