/*
 * Runs gunzip() over files from the gzip program and over ones altered or built by hand, and
 * expects either the exact data or nullopt. noise() and prose() supply data that leads gzip to
 * different block types, and gzipped() packs it through the shell. Since gzip reads standard
 * input, its header holds no file name, and the tests can find the first block at HEADER and the
 * trailer at TRAILER bytes from the end. Bits and copy_block() write a deflate block bit by bit,
 * for a copy that no valid file contains.
 */
#include "console/posix/gzip_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "support/temporary_folder.h"

namespace {

// `data` as the gzip program packs it from its standard input (so with no name).
std::string gzipped(const std::string& data, const std::string& options) {
    TemporaryFolder folder;
    const std::string in = (folder.path / "data").string();
    const std::string out = in + ".gz";
    std::ofstream(in, std::ios::binary) << data;
    const std::string command = "gzip " + options + " -c < '" + in + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // An unreadable result becomes an empty string, which cannot pass for a packed file.
    return read_file(out).value_or("");
}

// The fixed part of a gzip header, then the trailer: CRC-32 and data length, four bytes each.
constexpr std::size_t HEADER = 10;
constexpr std::size_t TRAILER = 8;
constexpr std::size_t NO_LIMIT = std::size_t{1} << 24;

// Bytes that do not compress, the same each run.
std::string noise(std::size_t size) {
    std::string out;
    std::uint32_t state = 12345;
    for (std::size_t k = 0; k < size; ++k) {
        // A linear congruential generator that wraps at 32 bits. The top byte is taken because the
        // low bits of such a state repeat after short periods.
        state = state * 1103515245u + 12345u;
        out += static_cast<char>(state >> 24);
    }
    return out;
}

std::string prose(int lines) {
    std::string out;
    for (int k = 0; k < lines; ++k)
        out += "<U00" + std::to_string(10 + k % 90) + "> /x" + std::to_string(k % 97) +
               " LATIN LETTER " + std::string(1, static_cast<char>('A' + k % 26)) + "\n";
    return out;
}

struct Packed {
    const char* what;
    std::string data;
    std::string options;
    unsigned first_block;  // 0 stored, 1 fixed Huffman codes, 2 dynamic ones
};

// The 70000 bytes of noise need more than one stored block, since a stored block's length has 16
// bits and ends at 65535.
std::vector<Packed> packed_cases() {
    return {
        {"a little text", "Hello", "-1", 1}, {"nothing", "", "-9", 1},
        {"text", prose(400), "-9", 2},       {"text in several blocks", prose(20000), "-1", 2},
        {"noise", noise(3000), "-9", 0},     {"noise past one stored block", noise(70000), "-1", 0},
    };
}

TEST(Gunzip, WhatGzipPacksIsUnpackedAndEachCutShortIsRefused) {
    for (const Packed& c : packed_cases()) {
        const std::string file = gzipped(c.data, c.options);
        ASSERT_GT(file.size(), HEADER + TRAILER) << c.what;
        // The lowest bit of a block marks the last one and the next two give its type: a first
        // byte of 0x03 is a last block of type 1.
        EXPECT_EQ((static_cast<unsigned char>(file[HEADER]) >> 1) & 3, c.first_block) << c.what;
        EXPECT_EQ(gunzip(file, NO_LIMIT), c.data) << c.what;
        // Cuts through the header, the blocks and the trailer.
        const std::size_t step = file.size() / 64 + 1;
        // A file under 64 bytes has a step of 1, so every shorter length is tried; one of 70000
        // bytes moves by 1094 until near its end.
        for (std::size_t cut = 0; cut < file.size(); cut += cut + TRAILER < file.size() ? step : 1)
            EXPECT_EQ(gunzip(file.substr(0, cut), NO_LIMIT), std::nullopt) << c.what << " " << cut;
    }
}

TEST(Gunzip, AWrongCheckALengthOrAHeaderIsRefused) {
    const std::string data = prose(300);
    const std::string good = gzipped(data, "-9");
    // Unless the unchanged file unpacks, the refusals below would prove nothing.
    ASSERT_EQ(gunzip(good, NO_LIMIT), data);
    const auto changed = [&](std::size_t at, char byte) {
        std::string file = good;
        file[at] = byte;
        return file;
    };
    // OR with 6 sets both type bits, giving type 3 whichever type gzip chose.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"CRC-32", changed(good.size() - TRAILER, static_cast<char>(good[good.size() - 8] ^ 1))},
        {"length", changed(good.size() - 4, static_cast<char>(good[good.size() - 4] + 1))},
        {"magic", changed(1, 0x0B)},
        {"method", changed(2, 7)},
        {"reserved flag", changed(3, 0x20)},
        {"block type 3", changed(HEADER, static_cast<char>(good[HEADER] | 6))},
        {"bytes after it", good + '\0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gunzip(c.file, NO_LIMIT), std::nullopt) << c.what;
}

TEST(Gunzip, DataPastTheLimitIsRefused) {
    const std::string data = prose(300);
    const std::string file = gzipped(data, "-9");
    EXPECT_EQ(gunzip(file, data.size()), data);
    EXPECT_EQ(gunzip(file, data.size() - 1), std::nullopt);
    // Across members too.
    EXPECT_EQ(gunzip(file + file, 2 * data.size()), data + data);
    // Each member alone would fit, so the limit has to count the output of all members together.
    EXPECT_EQ(gunzip(file + file, 2 * data.size() - 1), std::nullopt);
}

TEST(Gunzip, TheHeadersOptionalFieldsAreSkippedAndItsCheckHeld) {
    const std::string data = "charmap";
    const std::string plain = gzipped(data, "-9");
    std::string header = plain.substr(0, HEADER);
    header[3] = 0x04 | 0x08 | 0x10 | 0x02;  // extra field, name, comment, header check
    // The format fixes this order. The extra field starts with its length, 3, low byte first; the
    // explicit 5 is needed because the zero byte would otherwise end the string.
    header += std::string("\x03\x00xyz", 5) + "NAME" + '\0' + "a comment" + '\0';
    // The header check is the low half of the CRC-32 of all header bytes before it, so it can be
    // computed only once the flags and fields are in place.
    const std::uint32_t check = crc32(header) & 0xFFFF;
    const std::string deflated = plain.substr(HEADER);
    const std::string with_check =
        std::string{static_cast<char>(check & 0xFF)} + static_cast<char>(check >> 8);
    EXPECT_EQ(gunzip(header + with_check + deflated, NO_LIMIT), data);
    const std::string wrong =
        std::string{static_cast<char>((check & 0xFF) ^ 1)} + static_cast<char>(check >> 8);
    EXPECT_EQ(gunzip(header + wrong + deflated, NO_LIMIT), std::nullopt);
}

// Deflate's bits, packed as it packs them: fields from their lowest bit, Huffman codes
// from their highest.
class Bits {
  public:
    void field(unsigned value, int count) {
        for (int k = 0; k < count; ++k)
            bit((value >> k) & 1);
    }
    void code(unsigned value, int length) {
        for (int k = length - 1; k >= 0; --k)
            bit((value >> k) & 1);
    }
    std::string bytes() const { return bytes_; }

  private:
    void bit(unsigned b) {
        // Each byte starts as zero and fills from its lowest bit, so unused bits at the end stay
        // zero.
        if (used_ % 8 == 0) bytes_ += '\0';
        bytes_.back() = static_cast<char>(bytes_.back() | (b << (used_ % 8)));
        ++used_;
    }
    std::string bytes_;
    int used_ = 0;
};

std::string le32(std::uint32_t value) {
    std::string out;
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>(value >> (8 * k));
    return out;
}

// A fixed-code block: maybe the literal 'a', then a copy of 3 bytes from 1 back.
std::string copy_block(bool literal_first, const std::string& data) {
    Bits bits;
    bits.field(1, 1);  // the last block
    bits.field(1, 2);  // fixed codes
    // Fixed codes for literals 0 to 143 have eight bits and start at 0x30, so 'a' is 0x30 + 0x61 =
    // 0x91. The seven-bit codes start at symbol 256, the end of the block, which makes 257, length
    // 3, code 1.
    if (literal_first) bits.code(0x30 + 'a', 8);
    bits.code(1, 7);  // length 3
    bits.code(0, 5);  // distance 1
    bits.code(0, 7);  // end of block
    return std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", HEADER) + bits.bytes() +
           le32(crc32(data)) + le32(static_cast<std::uint32_t>(data.size()));
}

TEST(Gunzip, ACopyFromBeforeTheDataIsRefused) {
    // The copy overlaps its own output: one 'a' exists, and each copied byte repeats the one just
    // written. Without the literal, a distance of 1 points before the start.
    EXPECT_EQ(gunzip(copy_block(true, "aaaa"), NO_LIMIT), "aaaa");
    EXPECT_EQ(gunzip(copy_block(false, ""), NO_LIMIT), std::nullopt);
}

}  // namespace
