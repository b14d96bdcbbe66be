/*
 * Finds the business of the signed-in account, either by asking the service or from what was
 * stored earlier. lookUpBusiness() posts the request, sorts the answer by its response text and,
 * on success, reads a BusinessProfile and a BusinessExtras from the same object, saves both and
 * then copies both into AppData. restoreStoredBusiness() takes the short way from the store to
 * AppData with no request. Failures while requesting, reading or saving become an outcome in the
 * result, so callers check the outcome before using the rest.
 */
#include "business_screen/core/business_lookup.h"

#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"

#include "platform/json/json_reader.h"

#include <simdjson.h>

namespace nv {

namespace {

// fromStore() and storeEntries() share these names, so what one writes the other finds; a renamed
// key leaves values stored under the old name unread.
const QString kState = QStringLiteral("selected_gst_state");
const QString kScheme = QStringLiteral("selected_gst_scheme");
const QString kEwaySwitch = QStringLiteral("active_sms_eway_bill");
const QString kEwayLimit = QStringLiteral("eway_bill_threshold_limit");

// Turns an empty text into none, so callers have one case to test for a state or scheme that was
// not chosen.
std::optional<QString> noneWhenEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// A text or null; none for null, missing or empty.
std::optional<QString> textOrNull(const simdjson::dom::object& answer, const char* key)
{
    simdjson::dom::element value;
    // A missing key makes get() fail while a null passes it, so both tests are needed.
    if (answer[key].get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    try {
        const std::string_view text = json::expectText(value);
        return noneWhenEmpty(QString::fromUtf8(text.data(), qsizetype(text.size())));
    } catch (json::ReadError& error) {
        // expectText() is given the value alone, so the key is added here; the bare throw sends on
        // the same error object.
        error.insideKey(key);
        throw;
    }
}

}  // namespace

BusinessExtras BusinessExtras::fromAnswer(const simdjson::dom::object& answer)
{
    BusinessExtras extras;
    extras.selectedGstState = textOrNull(answer, "selected_gst_state");
    extras.selectedGstScheme = textOrNull(answer, "selected_gst_scheme");
    std::string_view flag;
    // A JSON true without quotes is not a string and gives false, as does "True". The && keeps
    // `flag` from being compared when nothing was read into it.
    extras.activeSmsEwayBill =
        answer["active_sms_eway_bill"].get_string().get(flag) == simdjson::SUCCESS && flag == "true";
    simdjson::dom::element limit;
    if (answer["eway_bill_threshold_limit"].get(limit) == simdjson::SUCCESS) {
        std::string_view text;
        try {
            text = json::expectText(limit);
        } catch (json::ReadError& error) {
            error.insideKey("eway_bill_threshold_limit");
            throw;
        }
        // A limit that is no text has already ended the read above; a text that is no number
        // merely counts as 0.0. So "1000.50" gives 1000.5 and "abc" gives 0.0.
        try {
            extras.ewayBillThresholdLimit = text.empty() ? 0.0 : json::parseDecimal(text);
        } catch (const std::exception&) {
            extras.ewayBillThresholdLimit = 0.0;
        }
    }
    return extras;
}

BusinessExtras BusinessExtras::fromStore(const SharedPreferences& store)
{
    BusinessExtras extras;
    extras.selectedGstState = noneWhenEmpty(storedText(store, kState));
    extras.selectedGstScheme = noneWhenEmpty(storedText(store, kScheme));
    extras.activeSmsEwayBill = storedFlag(store, kEwaySwitch, false);
    // A threshold stored as another type counts as 0.0 and does not stop the restore.
    try {
        extras.ewayBillThresholdLimit = store.getDouble(kEwayLimit).value_or(0.0);
    } catch (const PreferenceTypeError&) {
        extras.ewayBillThresholdLimit = 0.0;
    }
    return extras;
}

// Assigns without testing, so an absent state or scheme replaces the one left by the business
// before.
void BusinessExtras::applyTo(AppData& data) const
{
    data.globalSelectedGstState = selectedGstState;
    data.globalSelectedGstScheme = selectedGstScheme;
    data.globalActiveSmsEwayBill = activeSmsEwayBill;
    data.globalEwayBillThresholdLimit = ewayBillThresholdLimit;
}

QList<std::pair<QString, PreferenceValue>> BusinessExtras::storeEntries() const
{
    QList<std::pair<QString, PreferenceValue>> entries;
    if (selectedGstState)
        entries.append({kState, *selectedGstState});
    if (selectedGstScheme)
        entries.append({kScheme, *selectedGstScheme});
    entries.append({kEwaySwitch, activeSmsEwayBill});
    entries.append({kEwayLimit, ewayBillThresholdLimit});
    return entries;
}

bool restoreStoredBusiness(const QStringList& keys)
{
    const auto& store = localStorage();
    // One stored key is enough; fields that are missing then take the defaults of the two
    // fromStore() calls. An empty list finds nothing and gives false.
    const bool stored =
        std::any_of(keys.begin(), keys.end(), [&](const QString& key) { return store.containsKey(key); });
    if (!stored)
        return false;
    BusinessProfile::fromStore(store).applyTo(appData());
    BusinessExtras::fromStore(store).applyTo(appData());
    return true;
}

QString businessLookupAnswerName()
{
    return L10n::pick(QStringLiteral("business details"), QStringLiteral("بيانات النشاط التجاري"));
}

nv::json::Json businessLookupBody()
{
    const auto& data = appData();
    return requestBody(data.globalAuth, "parent_id", data.globalClientId);
}

QCoro::Task<BusinessLookupResult> lookUpBusiness(std::optional<std::chrono::milliseconds> outerBound)
{
    BusinessLookupResult result;
    const nv::json::Json body = businessLookupBody();
    try {
        const QString route = QStringLiteral("get-business-id");
        QCoro::Task<std::optional<ApiResponse>> request = CallApi().postData(body, route);
        // The wrapped task takes the place of the plain one, so a single co_await below serves
        // both cases.
        if (outerBound)
            request = withTimeout(std::move(request), *outerBound);
        const std::optional<ApiResponse> answer = co_await std::move(request);
        const QByteArray reply = requireStatusOk(answer);
        result.answer = readActionAnswer(reply);
        // The two named answers come before the success test, which sends whatever is not a
        // success to Other.
        if (result.answer.is(u"not exists")) {
            result.outcome = BusinessLookupOutcome::NotExists;
            co_return result;
        }
        if (result.answer.is(u"many shops")) {
            result.outcome = BusinessLookupOutcome::ManyShops;
            co_return result;
        }
        if (!result.answer.isSuccess()) {
            result.outcome = BusinessLookupOutcome::Other;
            co_return result;
        }
        const simdjson::dom::object object = answerObject(reply);
        // Both parts are read before anything is written, so an error in either leaves the store
        // and AppData as they were.
        const BusinessProfile profile = BusinessProfile::fromAnswer(object);
        const BusinessExtras extras = BusinessExtras::fromAnswer(object);
        auto& store = localStorage();
        // One setAll() takes the 2 to 4 extras and the 27 profile entries together. It runs before
        // applyTo(), so when it fails the throw skips both copies and AppData keeps its old
        // business.
        if (!store.setAll(extras.storeEntries() + profile.storeEntries()))
            throw AppException(store.errorString());
        profile.applyTo(appData());
        extras.applyTo(appData());
        result.outcome = BusinessLookupOutcome::Found;
    } catch (const AnswerFormatException& error) {
        result.outcome = BusinessLookupOutcome::Unreadable;
        result.problem = error.toString();
        // This exception is not handed on as a ReadError, so one is built from its message to keep
        // `error` filled for both Unreadable paths.
        result.error = json::ReadError(error.message().toStdString());
    } catch (const json::ReadError& error) {
        result.outcome = BusinessLookupOutcome::Unreadable;
        result.problem = QString::fromUtf8(error.what());
        result.error = error;
    } catch (const StatusAnswerException& error) {
        result.outcome = BusinessLookupOutcome::OtherStatus;
        result.problem = error.toString();
        result.status = error.answer();
    } catch (const AppException& error) {
        result.outcome = BusinessLookupOutcome::Failed;
        result.problem = error.toString();
    } catch (const std::exception& error) {
        // Stays last: the first matching handler wins, and this one also matches types derived
        // from std::exception.
        result.outcome = BusinessLookupOutcome::Failed;
        result.problem = QString::fromUtf8(error.what());
    }
    co_return result;
}

}  // namespace nv
