/*
 * Holds fixed lists for Indian tax forms: states, GST schemes and e-way bill transaction types,
 * plus an SMS number from the program settings. The constructor fills everything once, and the
 * lookups then search the state list by name.
 */
#include "business_screen/core/global_states.h"

#include "shell/global/program_settings.h"

namespace nv {

const GlobalStates& GlobalStates::instance()
{
    // Built on the first call, which C++ makes safe across threads, and kept until the program
    // ends.
    static const GlobalStates states;
    return states;
}

GlobalStates::GlobalStates()
{
    // Read once, so the settings must be ready before the first instance() call and later changes
    // to them are not seen here.
    globalEwayBillSmsNumber = ProgramSettings::instance().value(QStringLiteral("eway_bill/sms_number"));
    // The bool marks a union territory, which stateGstOf() relies on.
    const std::pair<const char*, bool> states[] = {
        {"Andaman and Nicobar Islands", true}, {"Andhra Pradesh", false}, {"Arunachal Pradesh", false},
        {"Assam", false}, {"Bihar", false}, {"Chandigarh", true}, {"Chhattisgarh", false},
        {"Dadra and Nagar Haveli and Daman and Diu", true}, {"Delhi", true}, {"Goa", false},
        {"Gujarat", false}, {"Haryana", false}, {"Himachal Pradesh", false}, {"Jammu and Kashmir", true},
        {"Jharkhand", false}, {"Karnataka", false}, {"Kerala", false}, {"Ladakh", true},
        {"Lakshadweep", true}, {"Madhya Pradesh", false}, {"Maharashtra", false}, {"Manipur", false},
        {"Meghalaya", false}, {"Mizoram", false}, {"Nagaland", false}, {"Odisha", false},
        {"Puducherry", true}, {"Punjab", false}, {"Rajasthan", false}, {"Sikkim", false},
        {"Tamil Nadu", false}, {"Telangana", false}, {"Tripura", false}, {"Uttar Pradesh", false},
        {"Uttarakhand", false}, {"West Bengal", false},
    };
    for (const auto& [name, territory] : states)
        globalIndianStates.append({QString::fromLatin1(name), territory});
    globalGstSchemes = {{QStringLiteral("Regular")}, {QStringLiteral("Composition")}};
    const std::pair<const char*, const char*> types[] = {
        {"OSUP", "Outward Supply"}, {"OEXP", "Outward Export"}, {"OJOB", "Outward Job Work"},
        {"OSCD", "Outward SKD/CKD"}, {"ORNK", "Outward Recipient Not Known"}, {"OFOU", "Outward For Own Use"},
        {"OEOF", "Outward Exhibitions & Fairs"}, {"OLNS", "Outward Line Sales"}, {"OOTH", "Outward Others"},
        {"ISUP", "Inward Supply"}, {"IIMP", "Inward Import"}, {"ISCD", "Inward SKD/CKD"},
        {"IJWR", "Inward Job Work Returns"}, {"ISLR", "Inward Sales Returns"},
        {"IEOF", "Inward Exhibitions & Fairs"}, {"IOTH", "Inward Others"}, {"IFOU", "Inward For Own Use"},
    };
    for (const auto& [code, description] : types)
        globalEwayBillTransactionTypes.append({QString::fromLatin1(code), QString::fromLatin1(description)});
}

// The name must match exactly, letter case included: "Goa" is found, "goa" gives nullptr. The
// pointer leads into the list itself, so the caller must not delete it.
const IndianState* GlobalStates::stateNamed(const QString& name) const
{
    for (const IndianState& state : globalIndianStates)
        if (state.name == name)
            return &state;
    return nullptr;
}

QString GlobalStates::stateGstOf(const QString& name) const
{
    const IndianState* state = stateNamed(name);
    // && binds tighter than ?:, so a null state is never dereferenced and takes the second branch.
    // "Chandigarh" gives "UTGST"; "Goa", an empty name and an unknown one give "SGST".
    return state && state->is_union_territory ? QStringLiteral("UTGST") : QStringLiteral("SGST");
}

}  // namespace nv
