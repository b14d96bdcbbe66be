#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace nv::qr {

enum class Level { L, M, Q, H };

// The modules of a QR code, row by row, `size` by `size`; true is dark. No quiet zone.
struct Matrix {
    int size = 0;
    std::vector<bool> modules;

    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * size + x]; }
};

// The QR code of `data` (8-bit mode, the smallest version that holds it). Nothing when the
// data does not fit any version.
std::optional<Matrix> encode(const QByteArray& data, Level level);

}  // namespace nv::qr
