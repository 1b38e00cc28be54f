#pragma once
// Files and archives keep Chinese text in GBK (code page 936); in memory text is
// UTF-8. Convert at the file boundary. ASCII passes unchanged. Bytes that do not
// convert are replaced by '?' rather than failing the whole text.
#include <string>
#include <string_view>

namespace platform {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace platform
