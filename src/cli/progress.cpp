#include "progress.h"

#include <algorithm>
#include <cstdio>

namespace bitloom::cli {

namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string FormatDuration(double seconds) {
    const auto total = static_cast<std::uint64_t>(seconds + 0.5);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(total / 3600),
                      static_cast<unsigned long long>(total / 60 % 60),
                      static_cast<unsigned long long>(total % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(total / 60),
                      static_cast<unsigned long long>(total % 60));
    }
    return text;
}

}  // namespace

std::string FormatProgress(std::uint64_t done, std::uint64_t total, double elapsedSeconds) {
    done = std::min(done, total);
    const int filled = total ? static_cast<int>(done * kBarWidth / total) : kBarWidth;
    // Appended piece by piece: GCC 12 at -O3 warns, wrongly, of an overlapping copy in
    // "[" + std::string(...).
    std::string line = "[";
    line.append(std::size_t(filled), '#').append(std::size_t(kBarWidth - filled), '-').append("] ");
    line += std::to_string(done) + "/" + std::to_string(total);
    if (done > 0 && elapsedSeconds > 0) {
        const double rate = double(done) / elapsedSeconds;
        char text[64];
        std::snprintf(text, sizeof text, "  %.1f icons/s", rate);
        line += text;
        line += "  " + FormatDuration(double(total - done) / rate) + " left";
    }
    return line;
}

ProgressLine::ProgressLine(std::ostream& err, bool enabled, std::uint64_t total)
    : err_(err), enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()) {}

void ProgressLine::Show(std::uint64_t done, bool force) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && !force && now - lastDrawn_ < kRedrawInterval) return;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // "\r" and erase-line redraw in place on one terminal line.
    err_ << "\r\x1b[K" << FormatProgress(done, total_, elapsed) << std::flush;
    drawn_ = true;
    lastDrawn_ = now;
}

void ProgressLine::Clear() {
    if (!enabled_ || !drawn_) return;
    err_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
}

}  // namespace bitloom::cli
