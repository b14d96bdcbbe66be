#pragma once

#include "platform/json/json_writer.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace nv {

class AppData;
class SharedPreferences;

// The business's loyalty programme: what the load answers, what a save sends, and where the
// values are kept (AppData and the seven settings keys).
namespace loyalty_programme {

struct Values {
    QString name;
    QString startDate;
    QString expiryDate;
    double maximumPoints = 0.0;   // answer "maximum_points", save "maximum_loyalty"
    double reduction = 0.0;       // answer "loyalty_points_reduction", save "loyalty_points_rate"
    double maximumAmount = 0.0;   // "loyalty_maximum_amount" both ways
    double threshold = 0.0;       // answer "loyalty_points_threshold", save "loyalty_threshold"
    friend bool operator==(const Values&, const Values&) = default;
};

// The seven fields of the screen, in their order (name, start, expiry, maximum points,
// reduction rate, maximum bill, redeem threshold).
using Fields = std::array<QString, 7>;
Fields fieldsOf(const Values& values);   // the amounts with exactly 2 decimals
Values valuesOf(const Fields& fields);   // an empty amount as 0, "12." as 12

// How a load ended, from a status-200 body.
enum class Load {
    Loaded,       // "success" with the texts as texts and the amounts as numbers
    NoProgramme,  // a readable answer other than "success": nothing to show yet
    Unreadable,   // not an object, "response" not a text, or a field of another kind
};
struct LoadResult {
    Load outcome = Load::Unreadable;
    Values values;
};
LoadResult readLoad(const QByteArray& body);

nv::json::Json loadBody(const AppData& data);
// "nv-add-loyalty-programme", keys in order, the amounts as numbers.
nv::json::Json saveBody(const AppData& data, const Values& values, const QString& loyaltyId);

// The seven AppData fields.
void apply(AppData& data, const Values& values);
// The seven settings keys, in their order: the three texts, then "loyalty_points_threshold",
// "loyalty_points_reduction", "maximum_points", "loyalty_maximum_amount".
bool store(SharedPreferences& store, const Values& values);

}  // namespace loyalty_programme

}  // namespace nv
