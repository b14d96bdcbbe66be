#pragma once

#include <QByteArray>

#include <optional>

namespace nv::cipher {

QByteArray toBase64(const QByteArray& data);

// Standard alphabet with "=" padding, on one line or in lines as MIME and OpenSSL write
// them (LF or CRLF between lines and after the last). Nothing when the text holds any
// other character, a "=" before the end, or lacks its padding.
std::optional<QByteArray> fromBase64(const QByteArray& text);

}  // namespace nv::cipher
