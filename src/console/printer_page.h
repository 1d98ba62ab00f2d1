#pragma once

#include <string>
#include <string_view>

// The printed page (UTF-8 with LF line ends) in the forms a printer is handed it.

// Each LF made CR LF, the line end printers and the Windows TEXT processor take.
std::string with_crlf(std::string_view text);

// What a printer that takes bytes as they are (Windows' RAW data type) gets: the PC's own
// code page 437, each line ended with CR LF.
std::string raw_page(std::string_view utf8_page);
