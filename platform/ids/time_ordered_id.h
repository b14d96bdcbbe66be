#pragma once

#include <QString>

#include <cstdint>

namespace nv::ids {

enum class Case { Lower, Upper };

// 32 hexadecimal digits: 16 of a microsecond clock, 12 of a machine id, 4 of a sequence
// number. Consecutive ids of one process sort in the order they were made.
QString next128(Case letterCase = Case::Lower);

// 16 hexadecimal digits of the 64-bit number (milliseconds << 21) + machine * 2048 + sequence.
QString next64(Case letterCase = Case::Lower);

// The raw numbers behind the texts above.
struct Id128 {
    std::uint64_t micros;
    std::uint64_t node;  // 48 bits
    std::uint16_t sequence;
};
Id128 raw128();
std::uint64_t raw64();

}  // namespace nv::ids
