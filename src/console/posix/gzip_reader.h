#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The data a gzip file holds (deflate in gzip's wrapper, one member or several after each
// other); nothing when the file is malformed, a CRC-32 or length does not match, or the
// data would pass `limit` bytes.
std::optional<std::string> gunzip(std::string_view file, std::size_t limit);

// The CRC-32 that gzip checks its data and header with.
std::uint32_t crc32(std::string_view data);
