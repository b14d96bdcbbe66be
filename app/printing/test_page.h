#pragma once

#include <QByteArray>
#include <QString>

namespace nv {

// The printer test page as one finished job for the selected printer, laid out for the paper
// ("58mm"; any other text lays it out for 80 mm), with the feed and cut every job ends with.
QByteArray testPageBytes(const QString& paper);

}  // namespace nv
