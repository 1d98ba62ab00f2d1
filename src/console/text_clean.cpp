#include "console/text_clean.h"

#include "console/cp437.h"

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view BLANKS = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

std::string terminal_text(std::string_view text, const Charset& charset) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t ch = 0;
        if (charset.utf8()) {
            // A byte that starts no character comes back as U+FFFD.
            ch = cp437::next_utf8(text, i);
            if (ch == 0xFFFD) ch = '?';
        } else {
            const auto byte = static_cast<unsigned char>(text[i++]);
            ch = byte < 0x80 ? byte : charset.decode(byte);
        }
        // Controls have no look-alike, so they come out as '?'.
        charset.append_or_substitute(out, ch);
    }
    return out;
}
