/*
 * Walks the chunks of an in-memory RIFF WAVE file and keeps the wave format from the latest "fmt "
 * chunk seen. It stops at the first "data" chunk and returns a span into the caller's bytes, so
 * those bytes must outlive the result. readFormat widens a 16-byte "fmt " chunk into an 18-byte
 * record with an extra size of zero, so every record holds the extra-size field.
 */
#include "sound/RiffWave.h"

#include "sound/RiffBytes.h"

#include <cstring>

namespace plimbo {

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kBaseFormatBytes = 16;
// The 16 base bytes plus the two-byte extra-size field.
constexpr std::size_t kFormatRecordBytes = 18;

using riff::hasId;
using riff::read16;
using riff::read32;

std::optional<WaveFormat> readFormat(std::span<const std::uint8_t> chunk, std::string& error) {
    WaveFormat format;
    // The two added zero bytes read as an extra size of 0.
    if (chunk.size() == kBaseFormatBytes) {
        format.record.assign(kFormatRecordBytes, 0);
        std::memcpy(format.record.data(), chunk.data(), kBaseFormatBytes);
    } else if (chunk.size() >= kFormatRecordBytes) {
        // For a 50-byte chunk an extra size of 32 fits (50 - 18 = 32), while 33 fails.
        const std::size_t extra = read16(chunk.data() + kBaseFormatBytes);
        if (extra > chunk.size() - kFormatRecordBytes) {
            error = "the \"fmt \" chunk claims " + std::to_string(extra) +
                    " extra bytes but holds only " +
                    std::to_string(chunk.size() - kFormatRecordBytes);
            return std::nullopt;
        }
        // The whole chunk is kept, even bytes past the claimed extra size.
        format.record.assign(chunk.begin(), chunk.end());
    } else {
        error = "unsupported \"fmt \" chunk size " + std::to_string(chunk.size());
        return std::nullopt;
    }
    const std::uint8_t* p = format.record.data();
    format.formatTag = read16(p);
    format.channels = read16(p + 2);
    format.samplesPerSecond = read32(p + 4);
    format.averageBytesPerSecond = read32(p + 8);
    format.blockAlign = read16(p + 12);
    format.bitsPerSample = read16(p + 14);
    return format;
}

}  // namespace

bool isRiff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && hasId(bytes.data(), "RIFF");
}

std::optional<RiffWave> parseRiffWave(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || !isRiff(bytes) || !hasId(bytes.data() + 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    // Signed and 64-bit, so a chunk larger than the count left drives it below zero and ends the
    // walk instead of wrapping.
    std::int64_t bytesLeft = read32(bytes.data() + 4);
    std::size_t position = 12;
    std::optional<WaveFormat> format;
    while (bytesLeft > 0) {
        // Each step checks the chunk against the bytes, so the position never passes bytes.size()
        // and this cannot wrap.
        if (bytes.size() - position < kChunkHeaderBytes) {
            break;
        }
        const std::uint8_t* header = bytes.data() + position;
        const std::uint32_t size = read32(header + 4);
        position += kChunkHeaderBytes;
        if (size > bytes.size() - position) {
            error = "chunk \"" + std::string(reinterpret_cast<const char*>(header), 4) + "\" of " +
                    std::to_string(size) + " bytes runs past the end of the file";
            return std::nullopt;
        }
        const std::span<const std::uint8_t> chunk = bytes.subspan(position, size);
        if (hasId(header, "fmt ")) {
            // A later "fmt " chunk replaces an earlier one; a bad one fails the walk with
            // readFormat's reason.
            format = readFormat(chunk, error);
            if (!format) {
                return std::nullopt;
            }
        } else if (hasId(header, "data")) {
            if (!format) {
                error = "the \"data\" chunk comes before any \"fmt \" chunk";
                return std::nullopt;
            }
            // The position now points just past the chunk header, which is where the sample data
            // starts.
            return RiffWave{std::move(*format), chunk, position};
        }
        bytesLeft -= size;
        position += size;
    }
    error = "no \"data\" chunk";
    return std::nullopt;
}

}  // namespace plimbo
