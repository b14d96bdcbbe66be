#pragma once

#include <QLatin1String>
#include <QString>

namespace nv::purchase_tax {

// Whether the business's tax system has GST or VAT (the purchase papers show the cess then).
inline bool taxed(const QString& taxSystem)
{
    return taxSystem == QLatin1String("GST") || taxSystem == QLatin1String("VAT");
}

}  // namespace nv::purchase_tax
