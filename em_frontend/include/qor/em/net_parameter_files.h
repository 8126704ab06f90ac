// The net parameter text files (".enp") of the EM window's File menu: Load and Append read a file
// into the net parameter table, Save writes the set nets. Failures are told with the standard file
// messages; a failed save leaves the file that was there before.
#pragma once

#include <string>

#include "qor/frontend/files.h"
#include "qor/frontend/net_parameters.h"

namespace qor::em {

struct NetFileSave {
    bool written = false;
    int nets = 0;              // lines written
    std::string skippedNames;  // nets left out because their name holds a comma, joined by ", "
};

// Reads the file; append keeps nets that already have parameters. False when it could not be
// opened (what was read before a read error stays applied).
bool LoadNetParameterFile(frontend::FileAccess& files, const std::string& path, bool append,
                          frontend::NetParamTable& table);
// Writes every set net to path as chosen: into a file beside it that replaces it once complete.
// A net whose name holds a comma cannot be written as a line of five fields: it is left out and
// named in skippedNames.
NetFileSave SaveNetParameterFile(frontend::FileAccess& files, const std::string& path,
                                 const frontend::NetParamTable& table);

}  // namespace qor::em
