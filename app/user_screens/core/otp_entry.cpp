/*
 * Fills four slots from the left, one digit a press, and compares them with the expected code when
 * the last is filled. Only a match locks the pad; backspace() empties slots from the right.
 * timerString() stands apart and words the countdown.
 */
#include "user_screens/core/otp_entry.h"

namespace nv {

OtpEntry::Result OtpEntry::setCurrentDigit(int digit)
{
    if (m_locked || digit < 0 || digit > 9)
        return Result::Refused;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i])
            continue;
        m_slots[i] = digit;
        if (i + 1 < m_slots.size())
            return Result::Typing;
        // A wrong code stays in the slots without locking, so the next digit is refused until
        // backspace() frees one.
        if (entered() != m_code)
            return Result::Wrong;
        m_locked = true;
        return Result::Matched;
    }
    return Result::Refused;
}

void OtpEntry::backspace()
{
    if (m_locked)
        return;
    for (std::size_t i = m_slots.size(); i-- > 0;) {
        if (m_slots[i]) {
            m_slots[i].reset();
            return;
        }
    }
}

QString OtpEntry::entered() const
{
    QString text;
    for (const auto& slot : m_slots) {
        if (slot)
            text += QString::number(*slot);
    }
    return text;
}

int OtpEntry::filled() const
{
    int count = 0;
    for (const auto& slot : m_slots)
        count += slot ? 1 : 0;
    return count;
}

QString timerString(std::chrono::microseconds remaining)
{
    using namespace std::chrono;
    // The cast drops fractions: 9.9 seconds show as 0:09. For 3605 seconds the parts are 1, 60 %
    // 60 = 0 and 5, giving 1:0:05.
    const auto totalSeconds = duration_cast<seconds>(remaining).count();
    const auto h = totalSeconds / 3600;
    const auto m = (totalSeconds / 60) % 60;
    const auto s = totalSeconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m).arg(ss);
    return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(ss);
}

}  // namespace nv
