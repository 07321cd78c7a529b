// The chunks of a colour icon block (an IFF FORM of type ICON), for writing and for replacing
// some of them while keeping the others as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bitloom::detail {

struct FormChunk {
    std::string id;
    std::vector<std::uint8_t> data;
};

// The chunks of a block, in order; nothing for an empty block. A chunk running past the block
// ends the list (the icon document has checked the blocks it holds).
std::vector<FormChunk> ReadFormChunks(std::span<const std::uint8_t> block);
// The block of the chunks: odd chunks are followed by a pad byte their size does not count.
std::vector<std::uint8_t> WriteForm(const std::vector<FormChunk>& chunks);
// The FACE chunk's data: the size, the frameless flag, square pixels, and the largest palette
// of the block's IMAG chunks.
std::vector<std::uint8_t> FaceData(int width, int height, bool frameless,
                                   const std::vector<FormChunk>& chunks);

}  // namespace bitloom::detail
