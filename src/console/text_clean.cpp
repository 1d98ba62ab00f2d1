#include "console/text_clean.h"

#include "console/cp437.h"

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view BLANKS = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

namespace {

// The character at `i` in the set, read whole; '?' for a byte that starts none.
char32_t next_in_set(std::string_view text, std::size_t& i, const Charset& charset) {
    for (std::size_t length = 1; i + length <= text.size(); ++length) {
        const CodesetReading read = charset.read(text.substr(i, length));
        if (read.reading == Reading::Incomplete) continue;
        if (read.reading != Reading::Character) break;
        i += length;
        return read.ch;
    }
    ++i;
    return '?';
}

}  // namespace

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
            ch = next_in_set(text, i, charset);
        }
        // Controls have no look-alike, so they come out as '?'.
        charset.append_or_substitute(out, ch);
    }
    return out;
}
