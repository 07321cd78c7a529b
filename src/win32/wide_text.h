// Text between the core's UTF-8 and the Windows functions' UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace bitloom {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace bitloom
