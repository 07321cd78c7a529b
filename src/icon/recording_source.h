// A source that keeps every byte read through it, so a load can look at the file's start
// again (the PNG signature) and at the whole file once the classic sections are read (the
// colour icon block), while the loading sequence still reads front to back as before.
#pragma once

#include <bitloom/icon.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bitloom::detail {

class RecordingSource final : public IconSource {
  public:
    explicit RecordingSource(std::unique_ptr<IconSource> inner) : inner_(std::move(inner)) {}

    std::size_t Read(void* buffer, std::size_t n) override;
    std::optional<std::uint64_t> Remaining() const override;
    std::uint64_t Skip(std::uint64_t n) override;

    // Reading starts again from the first byte.
    void Rewind() { position_ = 0; }
    // Reading goes on at `offset` from the file's start; false (and no move) when the record
    // does not hold the bytes before it.
    bool MoveTo(std::uint64_t offset);
    // Reads the rest of the file into the record. False when the whole file would be larger
    // than `limit` bytes, or when part of it was skipped unread.
    bool ReadToEnd(std::uint64_t limit);
    // Every byte read so far, from the file's start.
    std::span<const std::uint8_t> Bytes() const { return record_; }

  private:
    std::unique_ptr<IconSource> inner_;
    std::vector<std::uint8_t> record_;
    std::size_t position_ = 0;  // next byte to deliver, counted from the file's start
    bool complete_ = true;      // the record holds every byte before position_
};

}  // namespace bitloom::detail
