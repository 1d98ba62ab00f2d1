/*
 * Turns code page 437 text into UTF-8 and passes it on in a single write_bytes() call, even when
 * the text is empty.
 */
#include "console/printer.h"

#include "console/cp437.h"

void Printer::put_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            out += c;
        } else {
            cp437::append_utf8(out, cp437::to_unicode(byte));
        }
    }
    write_bytes(out);
}
