/*
 * Moves the loyalty programme between its forms, with Values in the middle. readLoad turns an
 * answer into Values, fieldsOf writes them as screen texts and valuesOf reads those texts back.
 * saveBody, apply and store then pass the same Values to the request, AppData and the settings.
 * Failures come back as an outcome or a false, and the caller decides what follows.
 */
#include "customers_screen/core/loyalty_programme.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"

#include "platform/decimal/number_format.h"
#include "platform/json/json_reader.h"

#include <cmath>

namespace nv::loyalty_programme {

namespace {

double fieldAmount(const QString& text)
{
    bool ok = false;
    // Text that is not a number, such as "abc", ends as 0 just like an empty field. The caller
    // cannot tell the two apart.
    const double v = (text.isEmpty() ? QStringLiteral("0.00") : text).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// A text member, empty when absent; false when present with another kind.
bool readText(const simdjson::dom::object& o, const char* key, QString& out)
{
    simdjson::dom::element e;
    // A JSON null is treated like a missing key. In both cases the old content of out is cleared,
    // whereas a member of another kind leaves it as it was.
    if (o.at_key(key).get(e) != simdjson::SUCCESS || e.is_null()) {
        out.clear();
        return true;
    }
    std::string_view v;
    if (e.get_string().get(v) != simdjson::SUCCESS)
        return false;
    // The view points into memory owned by the parser, so the text is copied out with its explicit
    // length.
    out = QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    return true;
}

// A number member, 0 when absent; false when present with another kind (a text too).
bool readNumber(const simdjson::dom::object& o, const char* key, double& out)
{
    simdjson::dom::element e;
    if (o.at_key(key).get(e) != simdjson::SUCCESS || e.is_null()) {
        out = 0.0;
        return true;
    }
    double d = 0.0;
    // A whole number passes as well: 500 is read as 500.0. The text "500" is refused, which makes
    // readLoad report the answer as unreadable.
    if (!e.is_number() || e.get_double().get(d) != simdjson::SUCCESS || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

}  // namespace

Fields fieldsOf(const Values& v)
{
    // The order here must match the indexes in valuesOf. All seven are plain texts, so the
    // compiler would not notice two swapped amounts.
    return {v.name,
            v.startDate,
            v.expiryDate,
            NumberFormat::money(v.maximumPoints),
            NumberFormat::money(v.reduction),
            NumberFormat::money(v.maximumAmount),
            NumberFormat::money(v.threshold)};
}

Values valuesOf(const Fields& f)
{
    // Amounts come back from their written form, so decimals that fieldsOf rounded away are not
    // restored.
    Values v;
    v.name = f[0];
    v.startDate = f[1];
    v.expiryDate = f[2];
    v.maximumPoints = fieldAmount(f[3]);
    v.reduction = fieldAmount(f[4]);
    v.maximumAmount = fieldAmount(f[5]);
    v.threshold = fieldAmount(f[6]);
    return v;
}

LoadResult readLoad(const QByteArray& body)
{
    // The outcome starts as Unreadable, so each early return below reports that unless it sets
    // another one.
    LoadResult r;
    simdjson::dom::object o;
    try {
        o = answerObject(body);
    } catch (const std::exception&) {
        return r;
    }
    QString response;
    simdjson::dom::element e;
    // The kind is checked before readText because readText accepts a missing or null member as
    // empty text. Without the check such an answer would be taken for NoProgramme.
    if (o.at_key("response").get(e) != simdjson::SUCCESS || !e.is_string() || !readText(o, "response", response))
        return r;
    // Case does not matter, so "Success" is accepted too. An empty text counts as NoProgramme.
    if (response.toLower() != QLatin1String("success")) {
        r.outcome = Load::NoProgramme;
        return r;
    }
    // The fields are read into a local and handed over only once all seven are good. A failed load
    // therefore carries default values, never half of an answer.
    Values v;
    if (!readText(o, "loyalty_programme_name", v.name) || !readText(o, "loyalty_start_date", v.startDate)
        || !readText(o, "loyalty_expiry_date", v.expiryDate) || !readNumber(o, "maximum_points", v.maximumPoints)
        || !readNumber(o, "loyalty_points_reduction", v.reduction)
        || !readNumber(o, "loyalty_maximum_amount", v.maximumAmount)
        || !readNumber(o, "loyalty_points_threshold", v.threshold))
        return r;
    r.outcome = Load::Loaded;
    r.values = v;
    return r;
}

nv::json::Json loadBody(const AppData& data)
{
    // The owner's id goes out as "client_id" here, while the customer list sends the same value as
    // "user_id".
    return requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId);
}

nv::json::Json saveBody(const AppData& data, const Values& v, const QString& loyaltyId)
{
    // Starts from the load's body, so a key changed there changes in the save as well.
    nv::json::Json b = loadBody(data);
    b["loyalty_id"] = loyaltyId.toStdString();
    b["loyalty_programme_name"] = v.name.toStdString();
    b["loyalty_start_date"] = v.startDate.toStdString();
    b["loyalty_expiry_date"] = v.expiryDate.toStdString();
    b["loyalty_threshold"] = v.threshold;
    b["loyalty_points_rate"] = v.reduction;
    b["maximum_loyalty"] = v.maximumPoints;
    b["loyalty_maximum_amount"] = v.maximumAmount;
    return b;
}

void apply(AppData& d, const Values& v)
{
    // This changes AppData only. The settings keep their old values until store is called with the
    // same Values.
    d.globalLoyaltyProgrammeName = v.name;
    d.globalLoyaltyStartDate = v.startDate;
    d.globalLoyaltyExpiryDate = v.expiryDate;
    d.globalLoyaltyMaximumPoints = v.maximumPoints;
    d.globalLoyaltyPointsReduction = v.reduction;
    d.globalLoyaltyMaximumAmount = v.maximumAmount;
    d.globalLoyaltyPointsThreshold = v.threshold;
}

bool store(SharedPreferences& s, const Values& v)
{
    bool ok = s.setString(QStringLiteral("loyalty_programme_name"), v.name);
    // The write stands before "&& ok" so that it runs even after an earlier one failed; the other
    // way round, the first failure would skip the rest. The result is true only when all seven
    // succeed, and keys already written are not taken back.
    ok = s.setString(QStringLiteral("loyalty_start_date"), v.startDate) && ok;
    ok = s.setString(QStringLiteral("loyalty_expiry_date"), v.expiryDate) && ok;
    ok = s.setDouble(QStringLiteral("loyalty_points_threshold"), v.threshold) && ok;
    ok = s.setDouble(QStringLiteral("loyalty_points_reduction"), v.reduction) && ok;
    ok = s.setDouble(QStringLiteral("maximum_points"), v.maximumPoints) && ok;
    ok = s.setDouble(QStringLiteral("loyalty_maximum_amount"), v.maximumAmount) && ok;
    return ok;
}

}  // namespace nv::loyalty_programme
