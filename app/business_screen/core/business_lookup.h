#pragma once

#include "business_screen/core/business_profile.h"
#include "shell/api/api_conventions.h"

#include "platform/json/read_error.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace nv {

// What the business answers carry beside the profile: the GST state and scheme chosen (none
// for a missing or empty text), the e-way bill switch and its threshold.
struct BusinessExtras {
    std::optional<QString> selectedGstState;
    std::optional<QString> selectedGstScheme;
    bool activeSmsEwayBill = false;
    double ewayBillThresholdLimit = 0.0;

    // The state and scheme a text or null; the switch true only for the text "true"; the
    // threshold a decimal text (missing, empty or no number: 0.00), and when present a text.
    // Throws json::ReadError otherwise.
    static BusinessExtras fromAnswer(const simdjson::dom::object& answer);
    static BusinessExtras fromStore(const SharedPreferences& store);
    void applyTo(AppData& data) const;
    // "selected_gst_state" and "selected_gst_scheme" when set, then the switch and threshold.
    QList<std::pair<QString, PreferenceValue>> storeEntries() const;
};

// The stored business: when any of `keys` is stored, AppData takes the stored profile and
// extras and the answer is true; otherwise nothing changes.
bool restoreStoredBusiness(const QStringList& keys);

enum class BusinessLookupOutcome {
    Found,        // the account's one business, now in AppData and the store
    NotExists,    // the account has no business yet
    ManyShops,    // it has several: the user picks one
    Other,        // another "response" (kept in `answer`); nothing changed
    OtherStatus,  // an answer of another status (`status`); nothing changed
    Failed,       // no answer, a time-out, a store that took nothing
    Unreadable,   // status 200 and an answer that does not read (`error` says where); nothing changed
};

struct BusinessLookupResult {
    BusinessLookupOutcome outcome = BusinessLookupOutcome::Failed;
    ActionAnswer answer;
    StatusAnswer status;                   // OtherStatus
    QString problem;                       // why it failed, for a developer's log; never shown
    std::optional<json::ReadError> error;  // Unreadable
};

// What the user is told could not be read when the lookup's answer does not read.
QString businessLookupAnswerName();

// The body of "get-business-id": "auth", "parent_id" (the account's client id).
nv::json::Json businessLookupBody();

// Posts "get-business-id" (the client's own time-out, and `outerBound` when given). On
// "success" the extras and the profile go to the store in one transaction, then to AppData.
// Never throws.
QCoro::Task<BusinessLookupResult> lookUpBusiness(std::optional<std::chrono::milliseconds> outerBound = std::nullopt);

}  // namespace nv
