#include "console/codeset.h"

// A page's text is Unicode throughout: the program writes UTF-8 and the page converts, so
// no other set is ever read.
CodesetReading read_codeset(std::string_view /*codeset*/, std::string_view /*bytes*/) {
    return {Reading::Unknown};
}

std::string locale_codeset() {
    return "UTF-8";
}
