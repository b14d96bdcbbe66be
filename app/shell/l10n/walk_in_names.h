#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace nv {

// Whether a walk-in party (the cash customer or supplier) answers to a lower-cased search text
// by one of its Arabic names: its field's hint says "النقد", and "نقد" is the word a cashier
// types, as "cash" finds its English name.
inline bool walkInAnswersTo(QStringView needle, std::initializer_list<const char*> arabicNames)
{
    for (const char* name : arabicNames)
        if (QString::fromUtf8(name).contains(needle))
            return true;
    return false;
}

}  // namespace nv
