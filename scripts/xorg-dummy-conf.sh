#!/usr/bin/env bash
# Writes a configuration for Xorg with its dummy video driver (a real X server with RandR modes
# and no hardware): a 1920x1080 screen of depth 24, no input devices, no VT switches. The
# monitor's sync range decides which modes the server offers: 1920x1080 at 60 Hz needs a
# horizontal frequency of 67.5 kHz, 640x480 at 60 Hz 31.5 kHz, which only --with-640x480 lets in.
#
#   bash scripts/xorg-dummy-conf.sh FILE [--with-640x480]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bash scripts/xorg-dummy-conf.sh FILE [--with-640x480]" >&2; exit 2; }
out=$1
horizsync="50.0-80.0"
mode640=""
if [ "${2:-}" = "--with-640x480" ]; then
  horizsync="28.0-80.0"
  mode640=$'\n  Modeline "640x480" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync'
elif [ $# -ge 2 ]; then
  echo "xorg-dummy-conf: unknown option $2" >&2
  exit 2
fi
cat >"$out" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Monitor"
  Identifier "Monitor0"
  HorizSync $horizsync
  VertRefresh 48.0-75.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync${mode640}
EndSection
Section "Device"
  Identifier "Card0"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Screen"
  Identifier "Screen0"
  Device "Card0"
  Monitor "Monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080"
    Virtual 1920 1080
  EndSubSection
EndSection
CONF
