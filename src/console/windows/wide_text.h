#pragma once

#include <string>
#include <string_view>

#include <windows.h>

// UTF-8, the program's text outside the screen, to and from Windows' UTF-16.
namespace wide_text {

std::wstring from_utf8(std::string_view text);
std::string to_utf8(std::wstring_view text);
// The system's own words for an error code, without the line end it comes with.
std::string error_text(DWORD error);

}  // namespace wide_text
