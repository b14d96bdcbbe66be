/*
 * Posts a business id to the service and, on success, turns the reply into a BusinessProfile that
 * goes to the settings store and then to AppData. A refusal leaves before the profile is read.
 * Thrown errors end up in the result as text, and the outcome then keeps its Failed default.
 */
#include "business_screen/core/select_business.h"

#include "business_screen/core/business_profile.h"
#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"

#include "platform/json/json_reader.h"

#include <simdjson.h>

namespace nv {

nv::json::Json selectBusinessBody(const QString& businessId)
{
    const auto& data = appData();
    return requestBody(data.globalAuth, "client_id", data.globalClientId, businessId);
}

QCoro::Task<SelectBusinessResult> selectBusiness(QString businessId)
{
    SelectBusinessResult result;
    const nv::json::Json body = selectBusinessBody(businessId);
    try {
        const std::optional<ApiResponse> answer =
            co_await CallApi().postData(body, QStringLiteral("select-business"));
        const QByteArray reply = requireStatusOk(answer);
        result.answer = readActionAnswer(reply);
        if (!result.answer.isSuccess()) {
            result.outcome = SelectBusinessOutcome::Refused;
            co_return result;
        }
        const simdjson::dom::object object = answerObject(reply);
        const BusinessProfile profile = BusinessProfile::fromAnswer(object);
        auto& store = localStorage();
        // Storing comes first, so a failed write throws before AppData is touched and both keep
        // the old business.
        if (!profile.store(store))
            throw AppException(store.errorString());
        profile.applyTo(appData());
        result.outcome = SelectBusinessOutcome::Selected;
    } catch (const StatusAnswerException& error) {
        // The status answer is kept beside its text, which the two handlers below cannot supply.
        result.problem = error.toString();
        result.status = error.answer();
    } catch (const AppException& error) {
        result.problem = error.toString();
    } catch (const std::exception& error) {
        result.problem = QString::fromUtf8(error.what());
    }
    co_return result;
}

}  // namespace nv
