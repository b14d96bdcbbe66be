/*
 * Judges a picture by its container fields alone: the outer RIFF size is checked against the
 * bytes, the first chunk's size against the RIFF size, and only then is the chunk's own signature
 * read.
 */
#include "service/lib/webp_check.h"

#include <cstdint>

namespace nv::service {

namespace {

std::uint32_t littleEndian(std::string_view bytes, size_t at, size_t count)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

bool isWebPPicture(std::string_view bytes)
{
    constexpr size_t kHeader = 12;      // "RIFF", its size, "WEBP"
    constexpr size_t kChunkHeader = 8;  // the chunk's kind and size
    if (bytes.size() < kHeader + kChunkHeader || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WEBP")
        return false;
    const std::uint64_t riffSize = littleEndian(bytes, 4, 4);
    // The RIFF size counts from byte 8 on, so 30 bytes may declare at most 22; below 12 there is
    // no room for "WEBP" and a chunk header.
    if (riffSize + 8 > bytes.size() || riffSize < 4 + kChunkHeader)
        return false;
    const std::string_view kind = bytes.substr(kHeader, 4);
    const std::uint64_t chunkSize = littleEndian(bytes, kHeader + 4, 4);
    // Cannot wrap below zero, as the size is at least 12 here; a RIFF size of 22 leaves 10 for the
    // data.
    if (chunkSize > riffSize - 4 - kChunkHeader)
        return false;
    const std::string_view data = bytes.substr(kHeader + kChunkHeader, chunkSize);
    if (kind == "VP8 ") {
        // A key frame: its start code, then 14 bits each of width and height.
        if (data.size() < 10 || static_cast<unsigned char>(data[3]) != 0x9d
            || static_cast<unsigned char>(data[4]) != 0x01 || static_cast<unsigned char>(data[5]) != 0x2a)
            return false;
        // The upper two bits of each field are a scaling hint, so the mask drops them.
        return (littleEndian(data, 6, 2) & 0x3fff) > 0 && (littleEndian(data, 8, 2) & 0x3fff) > 0;
    }
    if (kind == "VP8L")
        return data.size() >= 5 && static_cast<unsigned char>(data[0]) == 0x2f;
    if (kind == "VP8X")
        return data.size() >= 10;
    return false;
}

}  // namespace nv::service
