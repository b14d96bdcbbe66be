#pragma once

#include <QColor>

// The colours the purchase screens share beside the counter's own.
namespace nv::purchase_look {

inline const QColor kBlue{0xFF1E88E5u};

}  // namespace nv::purchase_look
