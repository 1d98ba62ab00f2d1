#include "console/codeset.h"

// A page's text is Unicode throughout: the program writes UTF-8 and the page converts.
bool codeset_high_bytes(std::string_view /*codeset*/, std::array<char32_t, HIGH_BYTES>& /*high*/) {
    return false;
}

std::string locale_codeset() {
    return "UTF-8";
}
