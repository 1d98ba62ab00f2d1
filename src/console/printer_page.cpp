/*
 * Recodes the page to code page 437, then puts a CR before each LF.
 */
#include "console/printer_page.h"

#include "console/cp437.h"

std::string with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The input must have bare LFs: "\r\n" would come out as "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string raw_page(std::string_view utf8_page) {
    return with_crlf(cp437::from_utf8(utf8_page));
}
