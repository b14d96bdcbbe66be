/*
 * Encodes bytes with libqrencode and copies the result into a Matrix, so no library memory leaves
 * the function.
 */
#include "platform/qr_code/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace nv::qr {

std::optional<Matrix> encode(const QByteArray& data, Level level)
{
    QRecLevel ec = QR_ECLEVEL_L;
    switch (level) {
    case Level::L: ec = QR_ECLEVEL_L; break;
    case Level::M: ec = QR_ECLEVEL_M; break;
    case Level::Q: ec = QR_ECLEVEL_Q; break;
    case Level::H: ec = QR_ECLEVEL_H; break;
    }
    // Version 0 leaves the choice of size to the library; the pointer frees the code on both
    // returns.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, ec),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    Matrix m;
    m.size = code->width;
    m.modules.reserve(static_cast<std::size_t>(m.size) * m.size);
    // The lowest bit holds the colour; the higher bits are the library's flags.
    for (int i = 0; i < m.size * m.size; ++i)
        m.modules.push_back((code->data[i] & 1) != 0);
    return m;
}

}  // namespace nv::qr
