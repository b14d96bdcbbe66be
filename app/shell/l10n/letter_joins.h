#pragma once

#include <QString>

namespace nv {

// The text holds letters that join their neighbours (Arabic and its kin): spacing between
// letters would break them apart.
inline bool joinsLetters(const QString& text)
{
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Nko:
        case QChar::Script_Mongolian:
        case QChar::Script_Mandaic:
            return true;
        default:
            break;
        }
    }
    return false;
}

}  // namespace nv
