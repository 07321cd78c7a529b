// bitloom-icon: edits the tooltypes, default tool, stack, position, type and drawer window of
// Amiga icons without losing a byte of them, and reads tooltypes back.
#pragma once

#include "file_systems.h"

#include <bitloom/utf8.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom::cli {

struct IconToolHooks {
    // How each file system written to is flushed at the end (tests make it fail).
    FileSystemFlush flushFileSystem = FlushWithSyncfs;
};

// Runs `bitloom-icon ARGUMENTS...`: results and --dry-run's report on out, messages and the
// summary on err. Returns the exit status: 0 when every icon was done, 1 when one failed (or
// `get` found no such tooltype), 2 for a usage error, 128 + the signal after a stop.
int RunIconTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                const IconToolHooks& hooks = {});

}  // namespace bitloom::cli
