#include "console/platform.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <map>
#include <mutex>

#include "console/posix/charmap.h"

namespace {

CodesetReading convert(iconv_t converter, std::string_view bytes) {
    std::string in(bytes);
    char out[16] = {};
    char* in_at = in.data();
    char* out_at = out;
    std::size_t in_left = in.size();
    std::size_t out_left = sizeof out;
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
        return {errno == EINVAL ? Reading::Incomplete : Reading::Invalid};
    // A set that holds a character back, in case the next bytes combine with it, gives it now.
    iconv(converter, nullptr, nullptr, &out_at, &out_left);
    if (sizeof out - out_left < 4) return {Reading::Invalid};
    char32_t ch = 0;
    for (int k = 3; k >= 0; --k)
        ch = (ch << 8) | static_cast<unsigned char>(out[k]);
    return {Reading::Character, ch};
}

const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);

// A converter from the set; the locale's name with its underscores as dashes where iconv
// knows no other (a locale of MAC-CENTRALEUROPE names its set MAC_CENTRALEUROPE).
iconv_t converter_from(std::string_view codeset) {
    std::string name(codeset);
    const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
    if (converter != NO_CONVERTER || name.find('_') == std::string::npos) return converter;
    std::replace(name.begin(), name.end(), '_', '-');
    return iconv_open("UTF-32LE", name.c_str());
}

// A single-byte set iconv lacks, from glibc's charmap for it: each set's file read once.
const std::optional<ByteCharacters>& charmap_of(std::string_view codeset) {
    static std::mutex guard;
    static std::map<std::string, std::optional<ByteCharacters>, std::less<>> read;
    const std::lock_guard<std::mutex> lock(guard);
    auto found = read.find(codeset);
    if (found == read.end())
        found = read.emplace(codeset, load_charmap(SYSTEM_CHARMAPS, codeset)).first;
    return found->second;
}

CodesetReading read_charmap(const ByteCharacters& set, std::string_view bytes) {
    if (bytes.size() != 1) return {Reading::Invalid};
    const std::optional<char32_t> ch = set[static_cast<unsigned char>(bytes[0])];
    if (!ch) return {Reading::Invalid};
    return {Reading::Character, *ch};
}

}  // namespace

CodesetReading read_codeset(std::string_view codeset, std::string_view bytes) {
    const iconv_t converter = converter_from(codeset);
    if (converter == NO_CONVERTER) {
        const std::optional<ByteCharacters>& set = charmap_of(codeset);
        return set ? read_charmap(*set, bytes) : CodesetReading{Reading::Unknown};
    }
    const CodesetReading reading = convert(converter, bytes);
    iconv_close(converter);
    return reading;
}

std::string locale_codeset() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return "";
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}
