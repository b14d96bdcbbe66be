/*
 * Builds ids that grow with time from a clock reading, bits drawn once for this process and a
 * sequence number. `raw128` and `raw64` each keep their own last time and sequence behind one
 * shared mutex, and the text forms write those numbers as hexadecimal.
 */
#include "platform/ids/time_ordered_id.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSysInfo>

#include <chrono>
#include <mutex>

namespace nv::ids {
namespace {

// The machine part also mixes in the process and a random draw, so two programs on one
// machine that draw in the same tick still make different ids.
std::uint64_t nodeBits()
{
    static const std::uint64_t node = [] {
        QByteArray seed = QSysInfo::machineUniqueId();
        seed += QByteArray::number(QCoreApplication::applicationPid());
        seed += QByteArray::number(QRandomGenerator::system()->generate64());
        const QByteArray h = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | static_cast<unsigned char>(h[i]);
        return v;
    }();
    return node;
}

std::uint64_t nowMicros()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QString hex(std::uint64_t value, int digits, Case letterCase)
{
    // The zero padding keeps the texts at one length, so that they sort as the numbers do.
    QString s = QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
    return letterCase == Case::Upper ? s.toUpper() : s;
}

std::mutex g_mutex;
std::uint64_t g_last128 = 0;
std::uint32_t g_seq128 = 0;
std::uint64_t g_last64 = 0;
std::uint32_t g_seq64 = 0;

}  // namespace

Id128 raw128()
{
    std::lock_guard lock(g_mutex);
    std::uint64_t t = nowMicros();
    // A clock that stands still or steps back reuses the last time and counts the sequence up.
    // After 65536 ids in one microsecond the time moves one ahead, and later calls go on from
    // there until the clock passes it.
    if (t <= g_last128) {
        t = g_last128;
        if (++g_seq128 > 0xFFFF) {
            ++t;
            g_seq128 = 0;
        }
    } else {
        g_seq128 = 0;
    }
    g_last128 = t;
    return {t, nodeBits() & 0xFFFFFFFFFFFFull, static_cast<std::uint16_t>(g_seq128)};
}

std::uint64_t raw64()
{
    std::lock_guard lock(g_mutex);
    std::uint64_t t = nowMicros() / 1000;
    if (t <= g_last64) {
        t = g_last64;
        if (++g_seq64 > 2047) {
            ++t;
            g_seq64 = 0;
        }
    } else {
        g_seq64 = 0;
    }
    g_last64 = t;
    // Takes 10 bits that `raw128` leaves out. Machine and sequence reach at most 1023 * 2048 +
    // 2047 = 2097151, one less than 2^21, so they never spill into the milliseconds.
    const std::uint64_t machine = (nodeBits() >> 48) & 0x3FF;
    return (t << 21) + machine * 2048 + g_seq64;
}

QString next128(Case letterCase)
{
    const Id128 id = raw128();
    return hex(id.micros, 16, letterCase) + hex(id.node, 12, letterCase) + hex(id.sequence, 4, letterCase);
}

QString next64(Case letterCase)
{
    return hex(raw64(), 16, letterCase);
}

}  // namespace nv::ids
