#pragma once

#include <QByteArray>
#include <QString>

namespace nv {

// ESC/POS bytes as readable text, one printed line a line: a line in another style than the
// default starts with its marks ("[centre bold w2h2] TITLE"); feeds, cuts, QR payloads and
// pictures show as "[feed 3]", "[cut]", "[qr 4 L] payload", "[image 96x48]".
QString decodeEscPos(const QByteArray& bytes);

}  // namespace nv
