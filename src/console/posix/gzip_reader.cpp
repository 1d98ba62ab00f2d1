/*
 * Unpacks gzip data held in memory. gunzip takes the file's members one after another: for each,
 * member reads the header through a Reader, lets an Inflater decode the deflate data, moves the
 * Reader behind it and compares the CRC-32 and length stored there with the output. An error at
 * any depth throws Malformed, which gunzip catches, so the caller gets the complete output or
 * nothing.
 */
#include "console/posix/gzip_reader.h"

#include <array>
#include <cstdint>

namespace {

// Also thrown when the output would pass the limit, so too large and damaged look the same to the
// caller.
struct Malformed {};

constexpr int MAX_BITS = 15;
constexpr int LITERAL_CODES = 288;
constexpr int DISTANCE_CODES = 30;
constexpr int END_OF_BLOCK = 256;
constexpr std::size_t WINDOW = 32768;

// Symbol 257 + l means LENGTH_BASE[l] plus the value of LENGTH_EXTRA[l] further bits: symbol 266
// has base 13 and one extra bit, so it is 13 or 14. The distance tables work the same way, counted
// from symbol 0.
constexpr std::array<std::uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, DISTANCE_CODES> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, DISTANCE_CODES> DISTANCE_EXTRA = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> CODE_LENGTH_ORDER = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: how many codes there are of each length, and the symbols in
// the order of their codes.
struct Huffman {
    // Entry 0 counts the symbols without a code; the loops over lengths start at 1 and pass it by.
    std::array<std::uint16_t, MAX_BITS + 1> count{};
    std::array<std::uint16_t, LITERAL_CODES> symbol{};
};

// A code from the length of each symbol's code (0: not used). A set of lengths that asks
// for more codes than there are is refused; one that leaves some unused is not, as
// deflate allows a single distance code.
Huffman build(const std::uint8_t* lengths, int symbols) {
    Huffman code;
    for (int s = 0; s < symbols; ++s)
        ++code.count[lengths[s]];
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        // The codes still free double with each further bit, less those taken at this length.
        // Three codes of length 1 give 2 - 3 = -1 and are refused.
        left = left * 2 - code.count[len];
        if (left < 0) throw Malformed{};
    }
    // Where the symbols of each length begin. Going through the symbols in ascending order then
    // keeps those of equal length sorted, as a canonical code requires: lengths 2, 1, 2 give the
    // order 1, 0, 2.
    std::array<std::uint16_t, MAX_BITS + 2> offset{};
    for (int len = 1; len <= MAX_BITS; ++len)
        offset[len + 1] = offset[len] + code.count[len];
    for (int s = 0; s < symbols; ++s) {
        if (lengths[s] != 0) code.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    return code;
}

// Decodes one stream and is then used up. start_ marks where its output begins in `out`, so a copy
// cannot reach back into an earlier member's data, and the limit counts this stream's bytes alone.
class Inflater {
  public:
    Inflater(std::string_view in, std::size_t at, std::string& out, std::size_t limit)
        : in_(in), at_(at), out_(out), start_(out.size()), limit_(limit) {}

    // Inflates one deflate stream; the position after it, at a whole byte.
    std::size_t run() {
        bool last = false;
        while (!last) {
            last = bits(1) == 1;
            switch (bits(2)) {
                case 0:
                    stored();
                    break;
                case 1:
                    fixed();
                    break;
                case 2:
                    dynamic();
                    break;
                default:
                    throw Malformed{};
            }
        }
        // Bits still held all belong to the byte just before at_, so dropping them leaves a
        // whole-byte position.
        return at_;
    }

  private:
    // Takes bits from the low end of each byte first. At most 7 stay held between calls, so the
    // largest need, 13, never has more than 20 bits in the buffer. A need of 0 reads nothing and
    // gives 0, which the entries without extra bits rely on.
    unsigned bits(int need) {
        while (held_ < need) {
            if (at_ >= in_.size()) throw Malformed{};
            buffer_ |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[at_++])) << held_;
            held_ += 8;
        }
        const unsigned value = buffer_ & ((1u << need) - 1);
        buffer_ >>= need;
        held_ -= need;
        return value;
    }

    void put(char byte) {
        if (out_.size() - start_ >= limit_) throw Malformed{};
        out_ += byte;
    }

    void stored() {
        // A stored block begins at the next whole byte; the rest of the current one is padding.
        buffer_ = 0;
        held_ = 0;
        if (in_.size() - at_ < 4) throw Malformed{};
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in_[at_ + k]); };
        const unsigned length = byte(0) | (byte(1) << 8);
        const unsigned complement = byte(2) | (byte(3) << 8);
        at_ += 4;
        // The length is given twice, the second time with its bits inverted: 5 is followed by
        // 0xFFFA.
        if ((length ^ 0xFFFF) != complement || in_.size() - at_ < length) throw Malformed{};
        for (unsigned k = 0; k < length; ++k)
            put(in_[at_ + k]);
        at_ += length;
    }

    // Codes of one length are consecutive, so a code is found by how far it lies from the first of
    // its length. With lengths 2, 1, 2 and the bits 1, 1: value 1 is not below count 1, so first
    // becomes 2 and index 1; then value 3 - 2 = 1 is below count 2, which gives symbol[2] = 2.
    int decode(const Huffman& code) {
        int first = 0;  // the first code of this length
        int index = 0;  // of that code's symbol
        int value = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            value |= static_cast<int>(bits(1));
            const int count = code.count[len];
            if (value - first < count) return code.symbol[index + value - first];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        // Reached when the bits match no code, which a set of lengths with unused codes allows.
        throw Malformed{};
    }

    void codes(const Huffman& literals, const Huffman& distances) {
        for (;;) {
            const int symbol = decode(literals);
            if (symbol < END_OF_BLOCK) {
                put(static_cast<char>(symbol));
                continue;
            }
            if (symbol == END_OF_BLOCK) return;
            const std::size_t l = symbol - END_OF_BLOCK - 1;
            // The fixed code has codes for 286 and 287 too, but they stand for no length.
            if (l >= LENGTH_BASE.size()) throw Malformed{};
            const unsigned length = LENGTH_BASE[l] + bits(LENGTH_EXTRA[l]);
            const std::size_t d = decode(distances);
            if (d >= DISTANCE_BASE.size()) throw Malformed{};
            const std::size_t distance = DISTANCE_BASE[d] + bits(DISTANCE_EXTRA[d]);
            if (distance > out_.size() - start_ || distance > WINDOW) throw Malformed{};
            // One byte at a time, because a copy may read what it has just written: distance 1 and
            // length 4 after an "a" add "aaaa".
            for (unsigned k = 0; k < length; ++k)
                put(out_[out_.size() - distance]);
        }
    }

    void fixed() {
        std::array<std::uint8_t, LITERAL_CODES> lengths{};
        // These lengths are set by the deflate format and do not appear in the data: 24 codes of 7
        // bits, 152 of 8 and 112 of 9.
        for (int s = 0; s < LITERAL_CODES; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        std::array<std::uint8_t, DISTANCE_CODES> distance_lengths{};
        distance_lengths.fill(5);
        codes(build(lengths.data(), LITERAL_CODES), build(distance_lengths.data(), DISTANCE_CODES));
    }

    // The block brings its own codes in two stages: the lengths of a small code come first, then,
    // written in that code, the lengths of the literal and distance codes.
    void dynamic() {
        const int literals = static_cast<int>(bits(5)) + 257;
        const int distances = static_cast<int>(bits(5)) + 1;
        const int code_lengths = static_cast<int>(bits(4)) + 4;
        if (literals > 286 || distances > DISTANCE_CODES) throw Malformed{};
        std::array<std::uint8_t, 19> length_lengths{};
        // Lengths that are not sent stay 0, which leaves their symbols unused.
        for (int k = 0; k < code_lengths; ++k)
            length_lengths[CODE_LENGTH_ORDER[k]] = static_cast<std::uint8_t>(bits(3));
        const Huffman length_code = build(length_lengths.data(), 19);
        std::array<std::uint8_t, 286 + DISTANCE_CODES> lengths{};
        // Both sets of lengths form one sequence, so a repeat may run from the literals into the
        // distances; they are split only when the codes are built.
        for (int k = 0; k < literals + distances;) {
            const int symbol = decode(length_code);
            if (symbol < 16) {
                lengths[k++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            unsigned times = 0;
            // 16 repeats the previous length 3 to 6 times, so it cannot come first; 17 gives 3 to
            // 10 zeros and 18 gives 11 to 138.
            if (symbol == 16) {
                if (k == 0) throw Malformed{};
                repeated = lengths[k - 1];
                times = 3 + bits(2);
            } else {
                times = symbol == 17 ? 3 + bits(3) : 11 + bits(7);
            }
            if (k + times > static_cast<unsigned>(literals + distances)) throw Malformed{};
            for (; times > 0; --times)
                lengths[k++] = repeated;
        }
        // A block that cannot end is malformed.
        if (lengths[END_OF_BLOCK] == 0) throw Malformed{};
        codes(build(lengths.data(), literals), build(lengths.data() + literals, distances));
    }

    std::string_view in_;
    std::size_t at_;
    std::string& out_;
    const std::size_t start_;
    const std::size_t limit_;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
};

// Bits of the header's flag byte. The order of the bits is not that of the fields: the header
// checksum has a low bit but comes last.
constexpr unsigned FHCRC = 0x02;
constexpr unsigned FEXTRA = 0x04;
constexpr unsigned FNAME = 0x08;
constexpr unsigned FCOMMENT = 0x10;
constexpr unsigned RESERVED_FLAGS = 0xE0;

class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}

    std::size_t at() const { return at_; }
    // The bounds check for all reading here: byte() skips first and then looks back at what it
    // passed.
    void skip(std::size_t n) {
        if (in_.size() - at_ < n) throw Malformed{};
        at_ += n;
    }
    unsigned byte() {
        skip(1);
        return static_cast<unsigned char>(in_[at_ - 1]);
    }
    std::uint32_t little_endian(int bytes) {
        std::uint32_t value = 0;
        for (int k = 0; k < bytes; ++k)
            value |= static_cast<std::uint32_t>(byte()) << (8 * k);
        return value;
    }
    void past_zero() {
        while (byte() != 0) {
        }
    }
    // Not checked: the position must lie within the input, or the subtraction in skip() wraps
    // around. What Inflater::run returns does.
    void move_to(std::size_t at) { at_ = at; }

  private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// One member: its header, its deflate data and its CRC-32 and length, appended to `out`.
void member(Reader& in, std::string_view file, std::string& out, std::size_t limit) {
    const std::size_t header = in.at();
    if (in.byte() != 0x1F || in.byte() != 0x8B || in.byte() != 8) throw Malformed{};
    const unsigned flags = in.byte();
    if ((flags & RESERVED_FLAGS) != 0) throw Malformed{};
    in.skip(6);  // time, extra flags, system
    if ((flags & FEXTRA) != 0) in.skip(in.little_endian(2));
    if ((flags & FNAME) != 0) in.past_zero();
    if ((flags & FCOMMENT) != 0) in.past_zero();
    if ((flags & FHCRC) != 0) {
        // The checksum covers the header from its first byte up to the checksum itself, so it is
        // computed before those two bytes are read. It is the low half of a CRC-32.
        const std::uint32_t expected = crc32(file.substr(header, in.at() - header)) & 0xFFFF;
        if (in.little_endian(2) != expected) throw Malformed{};
    }
    const std::size_t start = out.size();
    // Earlier members have used `start` bytes of the limit, and this one gets what is left.
    in.move_to(Inflater(file, in.at(), out, limit - start).run());
    const std::string_view data = std::string_view(out).substr(start);
    if (in.little_endian(4) != crc32(data)) throw Malformed{};
    // The format stores the length modulo 2^32, hence the cast.
    if (in.little_endian(4) != static_cast<std::uint32_t>(data.size())) throw Malformed{};
}

}  // namespace

std::optional<std::string> gunzip(std::string_view file, std::size_t limit) {
    std::string out;
    try {
        Reader in(file);
        // Runs at least once, so an empty file fails at its first byte. Anything after a member
        // must be another complete member.
        do {
            member(in, file, out, limit);
        } while (in.at() < file.size());
    } catch (const Malformed&) {
        return std::nullopt;
    }
    return out;
}

std::uint32_t crc32(std::string_view data) {
    // Built on the first call: each entry holds the result of eight single-bit steps, so the loop
    // below needs one lookup per byte.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : data)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    // For empty data the two inversions cancel out and the result is 0.
    return crc ^ 0xFFFFFFFFu;
}
