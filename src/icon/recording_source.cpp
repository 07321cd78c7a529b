#include "recording_source.h"

#include <bitloom/colour_icon.h>

#include <algorithm>
#include <cstring>

namespace bitloom::detail {
namespace {

// What the record may hold before it stops keeping bytes: the same cap as the colour icon
// stage, which needs the whole file.
constexpr std::uint64_t kRecordLimit = kMaxIconFileBytes;
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

std::size_t RecordingSource::Read(void* buffer, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t delivered = 0;
    if (complete_ && position_ < record_.size()) {
        delivered = std::min(n, record_.size() - position_);
        std::memcpy(out, record_.data() + position_, delivered);
        position_ += delivered;
    }
    if (delivered == n) return delivered;
    const std::size_t got = inner_->Read(out + delivered, n - delivered);
    if (complete_ && record_.size() + got <= kRecordLimit) {
        record_.insert(record_.end(), out + delivered, out + delivered + got);
    } else {
        // Past the limit the bytes are not kept; the record no longer covers the file.
        complete_ = false;
        record_.clear();
        record_.shrink_to_fit();
    }
    position_ += got;
    return delivered + got;
}

std::optional<std::uint64_t> RecordingSource::Remaining() const {
    const auto inner = inner_->Remaining();
    if (!inner) return std::nullopt;
    const std::uint64_t buffered =
        complete_ ? record_.size() - std::min(position_, record_.size()) : 0;
    return *inner + buffered;
}

std::uint64_t RecordingSource::Skip(std::uint64_t n) {
    if (!complete_) {
        const std::uint64_t step = inner_->Skip(n);
        position_ += std::size_t(step);
        return step;
    }
    // Skipped bytes are read through, so the record keeps covering the file.
    std::vector<std::uint8_t> scratch(kPiece);
    std::uint64_t skipped = 0;
    while (skipped < n) {
        const auto want = std::size_t(std::min<std::uint64_t>(scratch.size(), n - skipped));
        const std::size_t got = Read(scratch.data(), want);
        skipped += got;
        if (got < want) break;
    }
    return skipped;
}

bool RecordingSource::MoveTo(std::uint64_t offset) {
    if (!complete_ || offset > record_.size()) return false;
    position_ = std::size_t(offset);
    return true;
}

bool RecordingSource::ReadToEnd(std::uint64_t limit) {
    if (!complete_) return false;
    // A file that says how large it is is not read at all when it is too large, so nothing
    // is consumed that the record would not keep.
    const auto left = inner_->Remaining();
    if (left && (record_.size() > limit || *left > limit - record_.size())) return false;
    // Where the size is known, the rest lands straight in the record; a last small read then
    // confirms the end (a file may have grown meanwhile).
    if (left && *left > 0) {
        const std::size_t old = record_.size();
        record_.resize(old + std::size_t(*left));
        const std::size_t got = inner_->Read(record_.data() + old, std::size_t(*left));
        record_.resize(old + got);
    }
    std::uint8_t piece[4096];
    for (;;) {
        const std::size_t got = inner_->Read(piece, sizeof piece);
        if (got == 0) return true;
        // Bytes read are always kept, so reading goes on correctly after a refusal.
        record_.insert(record_.end(), piece, piece + got);
        if (record_.size() > limit) return false;
    }
}
}  // namespace bitloom::detail
