#pragma once

#include "shell/global/shared_preferences.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <utility>

namespace simdjson::dom {
class object;
}

namespace nv {

class AppData;

// The profile and tax settings of the selected business, as AppData and the settings store
// keep them: 23 texts and 4 flags, each under the answer key it comes from and its settings
// key. Rates stay decimal texts as the service sends them.
class BusinessProfile {
public:
    static constexpr std::size_t kFieldCount = 27;

    // From the business in an answer of "select-business" (or "get-business-id"). The print
    // flags are true only for "yes", "tax_inclusive" only for "true" (missing or of another
    // kind: false); every other key must hold a JSON text or the whole read throws
    // json::ReadError naming it. A tax system "vat" in any case becomes "VAT".
    static BusinessProfile fromAnswer(const simdjson::dom::object& answer);

    // Read back at start: missing texts read as empty, a missing or empty rate or "state_gst"
    // as "0.00", missing flags as false, a stored tax system "vat" in any case as "VAT".
    static BusinessProfile fromStore(const SharedPreferences& store);

    static BusinessProfile of(const AppData& data);
    void applyTo(AppData& data) const;

    // The settings keys in the order the selection writes them, for one setAll().
    QList<std::pair<QString, PreferenceValue>> storeEntries() const;
    bool store(SharedPreferences& store) const;

    // A field by its answer key ("business_name", "tax_inclusive", ...), as kept.
    QString text(const char* answerKey) const;
    bool flag(const char* answerKey) const;

    // "VAT" for a non-empty text that reads "vat" in any case; anything else unchanged.
    static QString normalizedTaxSystem(const QString& taxSystem);

private:
    std::array<QString, kFieldCount> m_texts;
    std::array<bool, kFieldCount> m_flags{};
};

}  // namespace nv
