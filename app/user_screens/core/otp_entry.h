#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace nv {

// The four digit slots of the one-time-password keypad and the comparison at the fourth.
class OtpEntry {
public:
    enum class Result { Typing, Matched, Wrong, Refused };

    explicit OtpEntry(QString code) : m_code(std::move(code)) {}

    // Puts a digit into the first empty slot; at the fourth, compares. A press while all four
    // are filled, or while locked, changes nothing (Refused).
    Result setCurrentDigit(int digit);
    // Empties the last filled slot; nothing while locked.
    void backspace();

    // Once the code matched the keypad takes nothing until it is unlocked (a match action that
    // failed and may be tried again).
    bool isLocked() const { return m_locked; }
    void unlock() { m_locked = false; }

    std::optional<int> digit(int slot) const { return m_slots[std::size_t(slot)]; }
    QString entered() const;
    int filled() const;

private:
    QString m_code;
    std::array<std::optional<int>, 4> m_slots{};
    bool m_locked = false;
};

// The countdown text: "M:SS", or "H:M:SS" from an hour on (1:30, 0:09, 1:0:05).
QString timerString(std::chrono::microseconds remaining);

}  // namespace nv
