#include "qz7crc.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

// Built once, at compile time; read-only, so any thread may use it.
constexpr std::array<uint32_t, 256> kTable = MakeTable();

// Tables for four bytes at a time: kWide[k][b] is the CRC of byte b followed
// by k zero bytes, so a 32-bit word goes in with four lookups side by side.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeWideTables()
{
    std::array<std::array<uint32_t, 256>, 4> t{};
    t[0] = MakeTable();
    for (int k = 1; k < 4; ++k)
        for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr std::array<std::array<uint32_t, 256>, 4> kWide = MakeWideTables();

inline uint32_t Step(uint32_t crc, uint8_t b)
{
    return (crc >> 8) ^ kTable[(crc ^ b) & 0xFF];
}

uint32_t Run(const uint8_t* p, int64_t n, uint32_t crc)
{
    for (int64_t i = 0; i < n; ++i) crc = Step(crc, p[i]);
    return crc;
}

}  // namespace

uint32_t CRC32Update(const void* buffer, int32_t length, uint32_t start, bool invert)
{
    if (!buffer || length <= 0) return start;
    uint32_t crc = Run(static_cast<const uint8_t*>(buffer), length, start);
    return invert ? ~crc : crc;
}

uint32_t CRC32UpdateToIndex(const void* buffer, int32_t last, uint32_t start)
{
    if (!buffer || last < 0) return start;
    return Run(static_cast<const uint8_t*>(buffer), int64_t(last) + 1, start);
}

uint32_t CRC32UpdateDWords(const uint32_t* items, int32_t last, uint32_t start)
{
    if (!items) return start;
    uint32_t crc = start;
    for (int64_t i = 0; i <= last; ++i) {
        // The word's bytes low first, as four steps of Step would take them.
        const uint32_t c = crc ^ items[i];
        crc = kWide[3][c & 0xFF] ^ kWide[2][(c >> 8) & 0xFF] ^ kWide[1][(c >> 16) & 0xFF] ^ kWide[0][c >> 24];
    }
    return crc;
}

uint32_t CRC32String(const std::string& text, uint32_t start, bool invert)
{
    if (text.empty()) return start;
    uint32_t crc = Run(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()), start);
    return invert ? ~crc : crc;
}
