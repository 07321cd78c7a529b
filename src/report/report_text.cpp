#include <bitloom/escape.h>
#include <bitloom/icon_report.h>
#include <bitloom/limits.h>
#include <bitloom/utf8.h>

#include <cstdint>

namespace bitloom {

namespace {

using json = nlohmann::ordered_json;

// Control characters would break a value's line or act on whatever shows it.
std::string Readable(std::string_view text) {
    const std::string valid = ReplaceInvalidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const auto [length, point] = *DecodeUtf8(valid, at);
        if (IsControlCharacter(point)) {
            out += "\\x" + HexByte(std::uint8_t(point));
        } else {
            out.append(valid, at, length);
        }
        at += length;
    }
    return out;
}

std::string Name(const std::string& key) {
    std::string name = key;
    for (char& c : name) {
        if (c == '_') c = ' ';
    }
    return name;
}

std::string Scalar(const json& value) {
    if (value.is_null()) return "none";
    if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
    if (value.is_string()) return Readable(value.get_ref<const std::string&>());
    return value.dump();
}

bool IsFlat(const json& value) {
    if (!value.is_object()) return !value.is_array();
    for (const auto& member : value) {
        if (member.is_structured()) return false;
    }
    return true;
}

// A group whose members are all plain values, on one line: "width 36, height 40".
std::string OneLine(const json& group) {
    std::string line;
    for (const auto& [key, value] : group.items()) {
        if (!line.empty()) line += ", ";
        line += Name(key) + " " + Scalar(value);
    }
    return line.empty() ? "none" : line;
}

void AppendValue(std::string& out, const std::string& indent, const std::string& label,
                 const json& value);

void AppendMembers(std::string& out, const std::string& indent, const json& group) {
    for (const auto& [key, value] : group.items()) AppendValue(out, indent, Name(key) + ":", value);
}

void AppendValue(std::string& out, const std::string& indent, const std::string& label,
                 const json& value) {
    const std::string lead = indent + label + (label.empty() ? "" : " ");
    if (value.is_object() && !value.empty()) {
        if (IsFlat(value) && value.size() <= 3) {
            out += lead + OneLine(value) + "\n";
            return;
        }
        out += indent + label + "\n";
        AppendMembers(out, indent + "  ", value);
        return;
    }
    if (value.is_array() && !value.empty()) {
        out += indent + label + "\n";
        for (const auto& entry : value) {
            if (entry.is_object() && IsFlat(entry)) {
                out += indent + "  - " + OneLine(entry) + "\n";
            } else if (entry.is_structured()) {
                out += indent + "  -\n";
                AppendMembers(out, indent + "    ", entry);
            } else {
                out += indent + "  - " + Scalar(entry) + "\n";
            }
        }
        return;
    }
    if (value.is_structured()) {  // an empty group or list
        out += lead + "none\n";
        return;
    }
    out += lead + Scalar(value) + "\n";
}

}  // namespace

IconInfo NotInspected(std::uint64_t fileSize) {
    IconInfo info;
    info.fileSize = fileSize;
    info.problems.push_back("file is larger than " + std::to_string(kMaxIconFileBytes >> 20) +
                            " MiB; not inspected");
    return info;
}

std::string DescriptionText(const IconDescription& description) {
    // What people open an icon for comes first: what went wrong, the author's tooltypes, the
    // tool and type, where the pictures come from. The rest follows in the JSON's order.
    static constexpr const char* kFirst[] = {
        "path",      "path_bytes", "error",    "messages", "tooltypes", "default_tool",
        "icon_type", "unselected", "selected", "layers",   "revision",  "auto_palette",
    };
    json report = DescriptionJson(description);
    json ordered = json::object();
    for (const char* key : kFirst) {
        if (const auto found = report.find(key); found != report.end()) {
            ordered[key] = std::move(*found);
            report.erase(found);
        }
    }
    ordered.update(report);
    std::string out;
    AppendMembers(out, "", ordered);
    return out;
}

}  // namespace bitloom
