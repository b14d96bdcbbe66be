/*
 * Runs one post and turns what comes of it, an answer or an exception, into an ActionResult. Both
 * postAction overloads only wrap their body and route in a callable; sortedAnswer calls it, waits,
 * and sets the outcome ahead of each step that can throw, so that an exception leaves the outcome
 * that fits the step reached.
 */
#include "shell/api/action_call.h"

#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"

namespace nv {

namespace {

// The answer to the post that `call` makes, sorted.
template <class Call>
QCoro::Task<ActionResult> sortedAnswer(Call call, std::optional<std::chrono::milliseconds> bound)
{
    ActionResult result;
    try {
        std::optional<ApiResponse> answer;
        if (bound)
            answer = co_await withTimeout(call(), *bound);
        else
            answer = co_await call();
        // With no answer, requireStatusOk below throws NoInternetException; the AppException
        // handler leaves the outcome alone, so NoConnection stands.
        result.outcome = ActionResult::Outcome::NoConnection;
        result.status = answer ? answer->status : 0;
        if (answer && answer->status != 200) {
            result.outcome = ActionResult::Outcome::OtherStatus;
            result.statusAnswer = statusAnswerOf(*answer);
            result.problem = QStringLiteral("status %1").arg(answer->status);
            co_return result;
        }
        result.body = requireStatusOk(answer);
        // Set before the parse: a body that does not read throws, and Fault with status 200 is
        // what unreadable() tests for.
        result.outcome = ActionResult::Outcome::Fault;
        result.answer = readActionAnswer(result.body);
        result.outcome = result.answer.isSuccess() ? ActionResult::Outcome::Success : ActionResult::Outcome::Refused;
    } catch (const NetworkException& error) {
        result.outcome = ActionResult::Outcome::NoConnection;
        result.problem = error.toString();
    } catch (const AppException& error) {
        result.problem = error.toString();
    } catch (const std::exception& error) {
        result.problem = QString::fromUtf8(error.what());
    }
    co_return result;
}

}  // namespace

QCoro::Task<ActionResult> postAction(nv::json::Json body, QString route, std::optional<std::chrono::milliseconds> bound)
{
    return sortedAnswer([body = std::move(body), route = std::move(route)] { return CallApi().postData(body, route); },
                        bound);
}

QCoro::Task<ActionResult> postAction(QByteArray body, QString route, std::optional<std::chrono::milliseconds> bound)
{
    return sortedAnswer([body = std::move(body), route = std::move(route)] { return CallApi().postText(body, route); },
                        bound);
}

}  // namespace nv
