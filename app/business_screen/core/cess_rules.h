#pragma once

#include "models/cess_list_model.h"

#include "platform/json/json_writer.h"

#include <QString>

#include <optional>

namespace nv {

// The rules of the cess list and forms.
struct CessRules {
    // "##0.00" in en_US: at least one whole digit, two decimals, no group separators.
    static QString format(double rate);
    // The shortest decimal form that reads back the same, with at least one decimal: 5.0, 12.5.
    static QString shortest(double rate);
    // The first character of the name in capitals; "?" for an empty name.
    static QString badgeOf(const QString& name);
    // The rate pattern of both forms: empty, or 0 or up to five whole digits without a leading
    // zero, with at most two decimals after a point.
    static QString ratePattern();
    // The rate field read as a number ("2.5" -> 2.5, "" -> 0).
    static double rateOf(const QString& text);

    static std::optional<QString> nameProblem(const QString& text);
    static std::optional<QString> rateProblem(const QString& text);

    static constexpr int nameLimit = 25;
    static constexpr int addRateLimit = 15;
    static constexpr int editRateLimit = 5;

    // "add-cess" / "edit-cess": auth, client_id, business_id, cess_id, the name in capitals and
    // the rate as a JSON number.
    static nv::json::Json putBody(const QString& cessId, const QString& name, const QString& rateText);
    // "get-cess" and "delete-cess" name the account as "user_id".
    static nv::json::Json listBody();
    static nv::json::Json deleteBody(const QString& cessId);
};

}  // namespace nv
