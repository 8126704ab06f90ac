// QORDIAGR's command line.
//   QORDIAGR "WAVEFILE,PROFILE"            as the simulation starts it (split at the last comma)
//   QORDIAGR WAVEFILE [PROFILE]            the same as two arguments
//   QORDIAGR ... --snapshot PICTURE.png    draw the window into a picture without a display, exit
//   QORDIAGR --measure WAVEFILE            print the measurements of every trace, exit
#pragma once

#include <string>
#include <vector>

namespace qor::diagram {

struct Arguments {
    std::string wavePath;
    std::string profile;
    std::string snapshot;
    std::string measure;
    bool help = false;
    bool version = false;
    std::string error;  // set when the command line cannot be used
};

Arguments ParseArguments(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: QORDIAGR \"WAVEFILE,PROFILE\" [--snapshot PICTURE.png]\n"
    "       QORDIAGR WAVEFILE [PROFILE] [--snapshot PICTURE.png]\n"
    "       QORDIAGR --measure WAVEFILE\n"
    "       QORDIAGR --help | --version\n"
    "\n"
    "Shows the waveforms of a simulation (BOARDNET.MCR) against time. The viewer's settings are\n"
    "read from the profile's [QORDIAGR] section and written there only when changed.\n"
    "\n"
    "  --snapshot FILE  draw the window into a PNG picture without a display and exit\n"
    "  --measure FILE   print levels, rise and fall time, overshoot, undershoot, settling and\n"
    "                   the delay from the first trace of every trace (tab-separated) and exit\n"
    "\n"
    "exit status: 0 done, 1 the waveform file cannot be read or the picture written, 2 the\n"
    "command line is wrong\n";

}  // namespace qor::diagram
