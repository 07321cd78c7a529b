// The progress line on a terminal: done/total, icons per second and time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace bitloom::cli {

// "[#########-----------]  120/497   812.4 icons/s  0:01 left"; the rate and time left
// appear once some time has passed and something is done.
std::string FormatProgress(std::uint64_t done, std::uint64_t total, double elapsedSeconds);

// Draws the progress line on err, redrawing it in place at most ten times a second. Does
// nothing when disabled (err is not a terminal, or -q).
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool enabled, std::uint64_t total);
    // Shows done of total; force draws even when the last drawing is recent.
    void Show(std::uint64_t done, bool force = false);
    // Removes the line so other text can be written; the next Show draws it again.
    void Clear();

private:
    std::ostream& err_;
    bool enabled_;
    std::uint64_t total_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace bitloom::cli
