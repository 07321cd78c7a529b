// Classic planar image records.
#include "failures.h"
#include "write_bytes.h"

#include <bitloom/encode.h>

namespace bitloom {

// Packs one-byte palette indices into a planar image record: a 20-byte big-endian header, then one
// bitmap per plane, bit 0 first. The depth and size checks come before any arithmetic or output.
// `indices` must hold width * height entries, row by row; bits at or above `depth` are dropped.
Result<std::vector<std::uint8_t>> EncodePlanarImage(const std::vector<std::uint8_t>& indices,
                                                    int width, int height, int depth) {
    if (depth < 1 || depth > 8) return detail::Refused("A classic picture has 1 to 8 planes.");
    if (width < 1 || height < 1 || width > kMaxClassicSide || height > kMaxClassicSide) {
        return detail::PastLimit("A classic picture is at most " + std::to_string(kMaxClassicSide) +
                                 " pixels a side.");
    }
    // Rows are padded to whole 16-bit words: width 17 gives (17 + 15) / 16 * 2 = 4 bytes.
    const std::size_t rowBytes = (std::size_t(width) + 15) / 16 * 2;
    std::vector<std::uint8_t> out;
    out.reserve(20 + rowBytes * std::size_t(height) * std::size_t(depth));
    PutBE16(out, 0);  // left
    PutBE16(out, 0);  // top
    PutBE16(out, std::uint16_t(width));
    PutBE16(out, std::uint16_t(height));
    PutBE16(out, std::uint16_t(depth));
    PutBE32(out, kPresent);                          // the image data pointer
    // One bit per plane: depth 3 gives 0x07, depth 8 gives 0xFF.
    out.push_back(std::uint8_t((1u << depth) - 1));  // PlanePick: every plane stored
    out.push_back(0);                                // PlaneOnOff
    PutBE32(out, 0);                                 // no next image
    for (int plane = 0; plane < depth; ++plane) {
        for (int y = 0; y < height; ++y) {
            const std::size_t rowStart = out.size();
            // Zero filling lets the loop below set only the 1 bits and leaves the padding clear.
            out.resize(rowStart + rowBytes, 0);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t index =
                    indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                if ((index >> plane) & 1u)
                    out[rowStart + std::size_t(x) / 8] |= std::uint8_t(0x80u >> (x % 8));
            }
        }
    }
    return out;
}

}  // namespace bitloom
