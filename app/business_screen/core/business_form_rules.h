#pragma once

#include "platform/json/json_writer.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace nv {

// The fiscal year that holds `today`: 1 April to 31 March, as "yyyy/MM/dd" texts.
std::pair<QString, QString> fiscalYearOf(QDate today);

// The telephone country code that fixes the fiscal year to April - March and picks the
// Indian GST layouts.
inline bool isIndia(const QString& countryCode) { return countryCode == QLatin1String("91"); }

enum class BusinessFormKind { First, Further };

// The checks of the business forms, each the message of a refused field or nothing.
struct BusinessFormRules {
    static std::optional<QString> fiscalStart(const QString& text);
    static std::optional<QString> fiscalEnd(const QString& text);
    static std::optional<QString> name(const QString& text);
    static std::optional<QString> type(const QString& text, BusinessFormKind kind);
    static std::optional<QString> address(const QString& text);
    static std::optional<QString> contactNumber(const QString& text, BusinessFormKind kind);

    static constexpr int nameLimit = 50;
    static constexpr int typeLimit = 50;
    static constexpr int addressLimit = 100;
    static constexpr int contactLimit = 15;
    static constexpr int emailLimit = 50;
    static constexpr int websiteLimit = 50;
};

// What the business forms send, as typed.
struct NewBusiness {
    QString businessId;
    QString fiscalStart;
    QString fiscalEnd;
    QString name;
    QString type;
    QString address;
    QString country;       // English name
    QString countryCode;   // telephone code, digits only
    QString contactNumber;
    QString email;
    QString website;
};

// The body of "nv-add-first-business" (business id before the fiscal year) or of
// "nv-add-business" (fiscal year first).
nv::json::Json newBusinessBody(const NewBusiness& business, BusinessFormKind kind);

// The checks of the profile form.
struct ProfileFormRules {
    static std::optional<QString> name(const QString& text);
    static std::optional<QString> address(const QString& text);
    // Both QR print flags follow the UPI id: set for an id with "@".
    static bool upiIdAllowsQr(const QString& upiId) { return upiId.contains(QLatin1Char('@')); }
};

class AppData;
// Empties the bank and UPI texts of the business in the record and clears its three print flags.
void clearBankDetails(AppData& data);

// The threshold of the e-way bill offer: none or not a number, or below 1000.
std::optional<QString> ewayBillThresholdProblem(const QString& text);

}  // namespace nv
