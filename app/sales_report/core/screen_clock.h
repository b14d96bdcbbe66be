#pragma once

#include <QDateTime>

#include <functional>

namespace nv {

// The time a screen stamps its records with: the local time, unless a test fixed it.
struct ScreenClock {
    std::function<QDateTime()> fixed;
    QDateTime now() const { return fixed ? fixed() : QDateTime::currentDateTime(); }
};

}  // namespace nv
