#pragma once

#include <locale.h>

// Whether the system has the locale `name`, so that a test of it can run (scripts/deps.sh
// test makes the ones the tests use).
inline bool locale_installed(const char* name) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t{});
    if (locale == locale_t{}) return false;
    freelocale(locale);
    return true;
}
