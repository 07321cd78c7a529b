#include "thumbnailer.h"

#include "output_file.h"

#include <bitloom/export.h>
#include <bitloom/icon_pictures.h>

#include <charconv>
#include <exception>

namespace bitloom::thumbnailer {

namespace {

std::optional<int> ParseSize(const std::string& text) {
    int size = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, size);
    if (error != std::errc() || stop != end || size < 1 || size > kMaxSize) return std::nullopt;
    return size;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// One line, whatever the message holds.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::optional<Request> ParseArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4 || arguments[0] != "-s") return std::nullopt;
    const std::optional<int> size = ParseSize(arguments[1]);
    if (!size || arguments[2].empty() || arguments[3].empty()) return std::nullopt;
    return Request{*size, arguments[2], arguments[3]};
}

std::optional<std::string> InputPath(std::string_view input) {
    constexpr std::string_view scheme = "file://";
    if (input.size() < scheme.size() || input.substr(0, scheme.size()) != scheme) {
        // Not a file URI. Another scheme ("sftp://...") cannot be read here.
        const std::size_t colon = input.find("://");
        if (colon != std::string_view::npos && input.find('/') > colon && colon > 0) {
            return std::nullopt;
        }
        return std::string(input);
    }
    std::string_view rest = input.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    return PercentDecoded(rest.substr(slash));
}

std::string WriteThumbnail(const std::string& inputPath, int size, const std::string& output) {
    try {
        const Result<std::vector<std::uint8_t>> bytes = ReadIconFile(inputPath);
        if (!bytes) return bytes.error().message;
        Bitmap thumbnail;
        if (const Result<void> drawn = DrawThumbnail(*bytes, size, thumbnail); !drawn)
            return drawn.error().message;
        // Thumbnails are made by the thousand: compact and compressed, with the same pixels.
        const Result<EncodedFile> png =
            PngEncoder(PngOptions{PngAlpha::Keep, PngLayout::Compact}).Encode(thumbnail);
        if (!png) return png.error().message;
        return WriteIntoFile(output, *png);
    } catch (const std::exception& error) {
        return error.what();
    }
}

int Run(const std::vector<std::string>& arguments, std::string& errors) {
    const std::optional<Request> request = ParseArguments(arguments);
    if (!request) {
        errors = std::string(kUsage) + "\n";
        return 2;
    }
    const std::optional<std::string> path = InputPath(request->input);
    if (!path) {
        errors = OneLine("bitloom-thumbnailer: " + request->input + ": not a local file") + "\n";
        return 1;
    }
    const std::string error = WriteThumbnail(*path, request->size, request->output);
    if (!error.empty()) {
        errors = OneLine("bitloom-thumbnailer: " + request->input + ": " + error) + "\n";
        return 1;
    }
    return 0;
}

}  // namespace bitloom::thumbnailer
