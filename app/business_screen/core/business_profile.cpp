/*
 * Carries the 27 profile fields between a JSON answer, the settings store and AppData. A single
 * table ties each field's answer key, settings key, conversion and AppData member together, and
 * the reading and copying methods loop over it. Row i of the table owns slot i of both m_texts and
 * m_flags; a row uses one of the two and the other slot keeps its default. Writing to the store
 * follows a second list, which gives the order and is matched to the table by settings key.
 */
#include "business_screen/core/business_profile.h"

#include "shell/global/app_data.h"
#include "shell/global/stored_value.h"

#include "platform/json/json_reader.h"

#include <simdjson.h>

#include <optional>

namespace nv {

namespace {

// Conversions apply in fromAnswer() and fromStore(); of() and applyTo() copy values as they stand.
// Yes and True differ just in the word expected from the answer, since the store holds both as a
// bool.
enum class Conversion {
    Text,       // a JSON text as it is
    TaxSystem,  // a text, "vat" in any case as "VAT"
    Rate,       // a decimal text; read back as "0.00" when missing or empty
    Yes,        // true only for the text "yes"
    True,       // true only for the text "true"
};

// Exactly one of `text` and `flag` is set in a row. The loops test `flag` alone and use the other
// pointer unchecked, so a row with neither would be undefined behaviour.
struct Field {
    const char* answerKey;
    const char* settingsKey;
    Conversion conversion;
    QString AppData::*text;
    bool AppData::*flag;
};

// In the order the answer is copied into AppData.
const std::array<Field, BusinessProfile::kFieldCount>& fields()
{
    using C = Conversion;
    using A = AppData;
    // Built on the first call and shared afterwards. "tax_inclusive" is the one row whose two keys
    // differ: it is stored as "tax_inclusive_price". A new field needs a row here, an entry in
    // kStoreOrder and a higher kFieldCount; a count above the number of rows would leave rows with
    // null keys.
    static const std::array<Field, BusinessProfile::kFieldCount> table{{
        {"business_id", "business_id", C::Text, &A::globalBusinessId, nullptr},
        {"business_country_code", "business_country_code", C::Text, &A::globalBusinessCountryCode, nullptr},
        {"business_name", "business_name", C::Text, &A::globalBusinessName, nullptr},
        {"business_description", "business_description", C::Text, &A::globalBusinessDescription, nullptr},
        {"business_address", "business_address", C::Text, &A::globalBusinessAddress, nullptr},
        {"contact_number", "contact_number", C::Text, &A::globalContactNumber, nullptr},
        {"business_email", "business_email", C::Text, &A::globalBusinessEmail, nullptr},
        {"business_website", "business_website", C::Text, &A::globalBusinessWebsite, nullptr},
        {"business_bank_name", "business_bank_name", C::Text, &A::globalBusinessBankName, nullptr},
        {"business_bank_account_holder_name", "business_bank_account_holder_name", C::Text,
         &A::globalBusinessBankAccountHolderName, nullptr},
        {"business_bank_account_number", "business_bank_account_number", C::Text, &A::globalBusinessBankAccountNumber,
         nullptr},
        {"business_bank_branch", "business_bank_branch", C::Text, &A::globalBusinessBankBranch, nullptr},
        {"business_bank_ifsc", "business_bank_ifsc", C::Text, &A::globalBusinessBankIfsc, nullptr},
        {"business_upi_id", "business_upi_id", C::Text, &A::globalBusinessUpiId, nullptr},
        {"business_print_bank_details_invoice", "business_print_bank_details_invoice", C::Yes, nullptr,
         &A::globalPrintBankDetailsInInvoice},
        {"business_print_qr_code_invoice", "business_print_qr_code_invoice", C::Yes, nullptr,
         &A::globalPrintQrCodeInInvoice},
        {"business_qr_code_thermal_print", "business_qr_code_thermal_print", C::Yes, nullptr,
         &A::globalPrintUPIQrCodeInThermalBill},
        {"tax_inclusive", "tax_inclusive_price", C::True, nullptr, &A::globalTaxInclusivePrice},
        {"campaign_name", "campaign_name", C::Text, &A::globalCampaignName, nullptr},
        {"tax_system", "tax_system", C::TaxSystem, &A::globalTaxSystem, nullptr},
        {"state_gst", "state_gst", C::Text, &A::globalStateGst, nullptr},
        {"tax_id", "tax_id", C::Text, &A::globalTaxId, nullptr},
        {"gst_rate", "gst_rate", C::Rate, &A::globalGstRate, nullptr},
        {"vat_rate", "vat_rate", C::Rate, &A::globalVatRate, nullptr},
        {"cgst_rate", "cgst_rate", C::Rate, &A::globalCgstRate, nullptr},
        {"sgst_rate", "sgst_rate", C::Rate, &A::globalSgstRate, nullptr},
        {"utgst_rate", "utgst_rate", C::Rate, &A::globalUtgstRate, nullptr},
    }};
    return table;
}

// The settings keys in the order the selection writes them.
constexpr std::array<const char*, BusinessProfile::kFieldCount> kStoreOrder{
    "business_name", "business_description", "business_address", "contact_number", "business_email",
    "business_website", "business_bank_name", "business_bank_account_holder_name", "business_bank_account_number",
    "business_bank_branch", "business_bank_ifsc", "business_upi_id", "business_print_bank_details_invoice",
    "business_print_qr_code_invoice", "business_qr_code_thermal_print", "campaign_name", "business_id",
    "business_country_code", "tax_system", "tax_inclusive_price", "state_gst", "tax_id", "gst_rate", "vat_rate",
    "cgst_rate", "sgst_rate", "utgst_rate",
};

// Decides which of the two arrays, and which member pointer, a row uses.
bool isFlag(const Field& field)
{
    return field.flag != nullptr;
}

// Searches the rows in order by one of the two keys. "tax_inclusive_price" gives 17 by settings
// key and nothing by answer key. `key` must not be null.
std::optional<std::size_t> indexOf(const char* key, bool bySettingsKey)
{
    // A string_view makes the comparison below go by characters; two plain char pointers would be
    // compared by address.
    const std::string_view wanted(key);
    for (std::size_t i = 0; i < fields().size(); ++i) {
        if (wanted == (bySettingsKey ? fields()[i].settingsKey : fields()[i].answerKey))
            return i;
    }
    return std::nullopt;
}

QString toQString(std::string_view text)
{
    // The size is passed along because a view need not end in a zero byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

// Ignores case but not spaces: "Vat" becomes "VAT", while " vat" and "gst" come back as they are.
// Both reading paths call it, so a profile read either way spells the system alike.
QString BusinessProfile::normalizedTaxSystem(const QString& taxSystem)
{
    if (!taxSystem.isEmpty() && taxSystem.compare(QLatin1String("vat"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("VAT");
    return taxSystem;
}

BusinessProfile BusinessProfile::fromAnswer(const simdjson::dom::object& answer)
{
    BusinessProfile profile;
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& field = fields()[i];
        if (isFlag(field)) {
            std::string_view text;
            const bool isText = answer[field.answerKey].get_string().get(text) == simdjson::SUCCESS;
            // The word depends on the row: a print flag sent as "true" is false, and so is
            // "tax_inclusive" sent as "yes". Letter case counts.
            profile.m_flags[i] = isText && text == (field.conversion == Conversion::Yes ? "yes" : "true");
            continue;
        }
        // A throw here drops the local profile, so no caller gets a half-read one. An empty rate
        // stays empty on this path; it turns into "0.00" when read back from the store.
        profile.m_texts[i] = toQString(json::memberText(answer, field.answerKey));
        if (field.conversion == Conversion::TaxSystem)
            profile.m_texts[i] = normalizedTaxSystem(profile.m_texts[i]);
    }
    return profile;
}

BusinessProfile BusinessProfile::fromStore(const SharedPreferences& store)
{
    BusinessProfile profile;
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& field = fields()[i];
        const QString key = QLatin1String(field.settingsKey);
        if (isFlag(field)) {
            // Flags are stored as bools, so the words "yes" and "true" of the answer play no part
            // here.
            profile.m_flags[i] = storedFlag(store, key, false);
            continue;
        }
        QString text = storedText(store, key).value_or(QString());
        // "state_gst" is a plain Text row in the table, so it has to be named here to get the same
        // zero default as the rates.
        const bool zeroWhenEmpty = field.conversion == Conversion::Rate || key == QLatin1String("state_gst");
        if (zeroWhenEmpty && text.isEmpty())
            text = QStringLiteral("0.00");
        if (field.conversion == Conversion::TaxSystem)
            text = normalizedTaxSystem(text);
        profile.m_texts[i] = text;
    }
    return profile;
}

// The reverse of applyTo(): a snapshot of the table's fields, which storeEntries() can then turn
// into settings.
BusinessProfile BusinessProfile::of(const AppData& data)
{
    BusinessProfile profile;
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& field = fields()[i];
        if (isFlag(field))
            profile.m_flags[i] = data.*field.flag;
        else
            profile.m_texts[i] = data.*field.text;
    }
    return profile;
}

// Overwrites all 27 fields, empty texts included, so nothing of the previously selected business
// remains in them.
void BusinessProfile::applyTo(AppData& data) const
{
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& field = fields()[i];
        if (isFlag(field))
            data.*field.flag = m_flags[i];
        else
            data.*field.text = m_texts[i];
    }
}

QList<std::pair<QString, PreferenceValue>> BusinessProfile::storeEntries() const
{
    QList<std::pair<QString, PreferenceValue>> entries;
    entries.reserve(qsizetype(kStoreOrder.size()));
    for (const char* key : kStoreOrder) {
        // Dereferenced without a test, so each key in kStoreOrder must also be a settings key in
        // the table. The first key, "business_name", finds row 2.
        const std::size_t i = *indexOf(key, true);
        // Both branches are wrapped because the conditional needs one common type for a bool and a
        // QString.
        const PreferenceValue value = isFlag(fields()[i]) ? PreferenceValue(m_flags[i]) : PreferenceValue(m_texts[i]);
        entries.append({QLatin1String(key), value});
    }
    return entries;
}

// Hands over all entries in one call and passes on its result; AppData is not touched.
bool BusinessProfile::store(SharedPreferences& store) const
{
    return store.setAll(storeEntries());
}

// An unknown key gives an empty text, and so does the key of a flag, whose text slot is never
// filled.
QString BusinessProfile::text(const char* answerKey) const
{
    const auto i = indexOf(answerKey, false);
    return i ? m_texts[*i] : QString();
}

// Expects the answer key, so "tax_inclusive" and not the settings name. Unknown keys and the keys
// of texts give false.
bool BusinessProfile::flag(const char* answerKey) const
{
    const auto i = indexOf(answerKey, false);
    return i && m_flags[*i];
}

}  // namespace nv
