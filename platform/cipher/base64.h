#pragma once

#include <QByteArray>

#include <optional>

namespace nv::cipher {

QByteArray toBase64(const QByteArray& data);

// Standard alphabet with padding; nothing when the text holds anything else.
std::optional<QByteArray> fromBase64(const QByteArray& text);

}  // namespace nv::cipher
