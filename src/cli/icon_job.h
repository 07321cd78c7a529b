// The work done for one icon: load it as the window does, then write its pictures or
// describe it. Each job runs on one worker thread with its own reader and pictures.
#pragma once

#include "inputs.h"
#include "memory_budget.h"
#include "output_names.h"

#include <bitloom/atomic_file.h>
#include <bitloom/export.h>
#include <bitloom/icon.h>
#include <bitloom/icon_info.h>
#include <bitloom/icon_report.h>
#include <bitloom/render.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bitloom::cli {

// An icon file opened for a job: its bytes when it was read whole, else the file still open
// (too large to read ahead, or too large to be looked at), or why it could not be opened.
struct IconFile {
    std::vector<std::uint8_t> bytes;
    bool whole = false;                  // bytes hold the whole file
    std::unique_ptr<IconSource> source;  // open and unread, when not whole
    std::optional<Error> openError;      // why it could not be opened
};

// Opens an icon file and reads it whole when it is no larger than limit.
IconFile ReadIconFile(const std::string& path, std::uint64_t limit);

struct IconJob {
    InputEntry input;
    // Read ahead by the submitting thread, so the reading overlaps the work of the jobs
    // before; a job that finds it not whole reads it itself.
    IconFile file;
    // The file for each picture (index by Picture); empty when that picture is not to be
    // written: not chosen with --which, or its name belongs to an earlier input.
    std::array<std::filesystem::path, 2> outputs;
    // Lines for standard error decided while planning (name clashes); each is trouble.
    std::vector<std::string> planningNotes;
};

struct JobReport {
    std::string out;    // for standard output: the JSON line with --info
    std::string err;    // for standard error: "PATH: TEXT" lines
    bool clean = true;  // loaded without a message and nothing failed
    unsigned written = 0;
    unsigned kept = 0;  // existing files left alone with -n
    // Loaded without fault, but none of the pictures asked for is there: nothing to write.
    bool skipped = false;
    bool dropped = false;                 // never started: the run was stopped first
    std::filesystem::path writtenFolder;  // where the written files are, when there are some
};

// The converter makes up its output names in folders that may come from anywhere, so a
// link planted at one is replaced, never followed, and a device or pipe there is refused
// rather than written to.
inline files::AtomicWriteOptions ConverterFileOptions() {
    files::AtomicWriteOptions options;
    options.links = files::AtomicWriteOptions::Links::Replace;
    options.specialFiles = files::AtomicWriteOptions::SpecialFiles::Refuse;
    return options;
}

struct ConvertSettings {
    ImageFormat format = ImageFormat::Png;
    bool noClobber = false;
    // With PNG: pictures that mark transparency are written with an alpha channel.
    bool alpha = false;
    // Every file byte for byte as the window's Save writes it; otherwise PNG files are
    // compact.
    bool exact = false;
    // How each file is written; synced one by one only with --sync each.
    files::AtomicWriteOptions fileOptions = ConverterFileOptions();
    RenderOptions render;
    int scale = 1;  // whole-number enlargement
    int fit = 0;    // box to fit into, 0 for none
    bool quiet = false;
};

// "PATH: TEXT\n" on one line: each line break inside TEXT shown as a blank, and everything
// else a terminal could act on, in PATH or TEXT, escaped.
std::string MessageLine(const std::string& path, const std::string& text);

// The text for an icon file that could not be opened, from why the open failed.
std::string OpenFailureText(const Error& error);

// The memory the job for an icon may need, from what the icon's headers claim: its two
// pictures, and when converting also the encoded file and the encoder's working copy.
std::uint64_t JobMemoryClaimed(const IconInfo& info, bool converting);

// Each job holds a share of the budget for the memory its icon claims while it runs, and
// reads its icon file once.
JobReport ConvertIcon(IconJob& job, const ConvertSettings& settings, MemoryBudget& budget);
JobReport DescribeIcon(IconJob& job, MemoryBudget& budget, const RenderOptions& render = {});

}  // namespace bitloom::cli
