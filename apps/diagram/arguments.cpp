/*
 * Turns the argument list into Arguments. It stops at the first unknown option or missing option
 * value, and leaves acting on help, version and the error to the caller.
 */
#include "arguments.h"

namespace qor::diagram {
namespace {

// The simulation quotes the argument for a command line; started without a shell the quotes
// arrive as they are.
std::string unquoted(std::string s) {
    // Strips one pair of surrounding quotes; a lone quote character is kept as it is.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args) {
    Arguments a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
        } else if (arg == "--snapshot" || arg == "--measure") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                a.error = arg + " needs a file name";
                return a;
            }
            (arg == "--snapshot" ? a.snapshot : a.measure) = args[++i];
        } else if (arg.size() > 1 && arg.front() == '-' && arg != "-") {
            a.error = "unknown option " + arg;
            return a;
        } else {
            positional.push_back(unquoted(arg));
        }
    }
    if (positional.size() > 2) {
        a.error = "too many arguments";
        return a;
    }
    if (positional.size() == 1) {
        const std::string& both = positional[0];
        // The split is at the last comma, so the waveform path may hold commas: "a,b.mcr,p.ini"
        // gives a,b.mcr and p.ini.
        const auto comma = both.rfind(',');
        if (comma == std::string::npos) {
            a.wavePath = both;
        } else {
            a.wavePath = both.substr(0, comma);
            a.profile = both.substr(comma + 1);
        }
    } else if (positional.size() == 2) {
        a.wavePath = positional[0];
        a.profile = positional[1];
    }
    // Help, version and --measure, which names its own file, need no waveform path.
    if (!a.help && !a.version && a.measure.empty() && a.wavePath.empty())
        a.error = "no waveform file given";
    // Checked last, so this error replaces the missing-file one.
    if (!a.measure.empty() && !a.snapshot.empty())
        a.error = "--measure and --snapshot exclude each other";
    return a;
}

}  // namespace qor::diagram
