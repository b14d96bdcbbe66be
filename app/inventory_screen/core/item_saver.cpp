/*
 * Moves a new product from the form to the service, or to the offline queue when that fails.
 * post() first writes the product to the outbox and then sends it; on a failed answer the caller
 * can hand the same request to queue(), which moves it to the stored queue and empties the outbox.
 * recoverInterruptedItem() makes the same move for a product left in the outbox by an earlier run.
 * The state they share is the two keys in local storage, with AppData updated after the store has
 * been written.
 */
#include "inventory_screen/core/item_saver.h"

#include "inventory_screen/core/add_item_form.h"
#include "models/offline_new_inventory_list.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"

#include <QFile>
#include <QFileInfo>

namespace nv {

// Both keys name data that outlives the program. With a changed text, products already waiting
// under the old key would no longer be found.
const QString ItemSaver::kQueueKey = QStringLiteral("new_offline_inventory");
const QString ItemSaver::kOutboxKey = QStringLiteral("inventory_outbox");

namespace {

// None means the store could not be read, with the reason in `problem`.
std::optional<QString> storedQueueText(const QString& key, QString* problem)
{
    return keptText(localStorage(), key, problem);
}

// The records of a stored queue text; none when it does not read.
std::optional<QList<OfflineNewInventoryList>> readRecords(const QString& text, QString* problem)
{
    QList<OfflineNewInventoryList> records;
    if (text.isEmpty())
        return records;
    if (!models::tryReadList(text, records, problem))
        return std::nullopt;
    return records;
}

// A single record is also encoded as a list, so readRecords() can read the outbox and the queue
// alike.
QString encoded(const QList<OfflineNewInventoryList>& records)
{
    return QString::fromStdString(json::dump(OfflineNewInventoryList::encodeToJson(records)));
}

bool write(const QList<std::pair<QString, PreferenceValue>>& entries, QString* problem)
{
    return keepAll(localStorage(), entries, problem);
}

}  // namespace

// `request` is taken by value because the coroutine still needs it after suspending. `data` is a
// reference, so it must outlive the task. Each early return leaves the kind at Failed, the
// default.
QCoro::Task<ItemSaver::Answer> ItemSaver::post(json::Json request, AppData& data)
{
    Answer answer;
    // This replaces whatever the outbox held, so an older product there has to be queued or
    // recovered first. If the write fails nothing is posted, since a crash could then lose the
    // product.
    if (!write({{kOutboxKey, encoded({AddItemForm::queuedRecord(request, data)})}}, nullptr)) {
        answer.message = localStorage().errorString();
        co_return answer;
    }
    std::optional<ApiResponse> reply;
    try {
        reply = co_await CallApi().postData(request, QStringLiteral("nv-add-inventory"));
    } catch (const std::exception&) {
        // An exception or a missing reply ends with no message and no status, which tells the
        // caller that no answer came. The outbox keeps the product.
        co_return answer;
    }
    if (!reply)
        co_return answer;
    if (reply->status != 200) {
        answer.status = statusAnswerOf(*reply);
        co_return answer;
    }
    try {
        const ActionAnswer action = readActionAnswer(reply->body);
        answer.message = action.message;
        if (action.is(u"success"))
            answer.kind = Answer::Kind::Success;
        else if (action.is(u"exists"))
            answer.kind = Answer::Kind::Exists;
    } catch (const std::exception&) {
        co_return answer;
    }
    // Emptying the outbox on a failure would remove the only stored copy before queue() has run.
    // Should the emptying itself fail, the product stays there and joins the queue at the next
    // recovery.
    if (answer.kind != Answer::Kind::Failed)
        dropJournal();
    co_return answer;
}

QString ItemSaver::ImageUpload::notice() const
{
    if (status)
        return L10n::pick(QStringLiteral("UNABLE TO UPLOAD THE IMAGE: "), QStringLiteral("غير قادر على تحميل الصورة: "))
            + status->text();
    return L10n::pick(
        QStringLiteral("NO INTERNET CONNECTION: UNABLE TO UPLOAD THE IMAGE"),
        QStringLiteral("لا يوجد اتصال بالإنترنت: غير قادر على تحميل الصورة"));
}

// The texts are taken by value, so they stay valid while the upload is suspended. The result
// starts as not sent and changes only once a reply has come.
QCoro::Task<ItemSaver::ImageUpload>
ItemSaver::uploadImage(QString productId, QString imageFileName, QString barcode, QString imagePath)
{
    const AppData& d = appData();
    ImageUpload upload;
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        co_return upload;
    const QByteArray bytes = file.readAll();
    file.close();
    // Only the picture has a file name as its third value; the other parts are plain fields.
    // "image_url" carries the name the picture is to have, not the local one.
    const QList<CallApi::FormPart> parts{
        {"auth", d.globalAuth.toUtf8(), {}},
        {"client_id", d.globalClientId.toUtf8(), {}},
        {"business_id", d.globalBusinessId.toUtf8(), {}},
        {"product_id", productId.toUtf8(), {}},
        {"image_url", imageFileName.toUtf8(), {}},
        {"barcode", barcode.toUtf8(), {}},
        {"image", bytes, QFileInfo(imagePath).fileName()},
    };
    try {
        const std::optional<ApiResponse> reply =
            co_await CallApi().postForm(QStringLiteral("nv-add-product-image"), parts);
        upload.sent = reply && reply->status == 200;
        if (reply && !upload.sent)
            upload.status = statusAnswerOf(*reply);
    } catch (const std::exception&) {}
    co_return upload;
}

bool ItemSaver::queue(const json::Json& request, AppData& data, QString* problem)
{
    const OfflineNewInventoryList record = AddItemForm::queuedRecord(request, data);
    // The append and the emptied outbox go into one change. As two writes, a crash between them
    // could leave the product in both places, or in neither if the outbox went first.
    StoreChange change;
    change.append(kQueueKey, QueueRecord{record.productId, encoded({record}).toUtf8()});
    change.set(kOutboxKey, QString());
    if (!keepChange(localStorage(), change, problem))
        return false;
    const std::optional<QList<OfflineNewInventoryList>> queued =
        readRecords(storedQueueText(kQueueKey, nullptr).value_or(QString()), nullptr);
    // The list is read back from the store, so it also shows products queued earlier. If that text
    // does not parse, the list holds this record alone.
    data.globalNewOfflineInventory = queued.value_or(QList<OfflineNewInventoryList>{record});
    return true;
}

void ItemSaver::dropJournal()
{
    write({{kOutboxKey, QString()}}, nullptr);
}

// An empty outbox is a success and changes nothing. An outbox that does not parse stays in place,
// so its text is not lost. When the final write fails the outbox is also kept, and the call can be
// repeated.
bool ItemSaver::recoverInterruptedItem(QString* problem)
{
    const std::optional<QString> outbox = storedQueueText(kOutboxKey, problem);
    if (!outbox)
        return false;
    if (outbox->trimmed().isEmpty())
        return true;
    const std::optional<QList<OfflineNewInventoryList>> waiting = readRecords(*outbox, problem);
    if (!waiting)
        return false;
    // An item of its own id that waits already stays as it is.
    StoreChange change;
    for (const OfflineNewInventoryList& record : *waiting)
        change.append(kQueueKey, QueueRecord{record.productId, encoded({record}).toUtf8()});
    change.set(kOutboxKey, QString());
    if (!keepChange(localStorage(), change, problem))
        return false;
    // Asks the store rather than the recovered list, so products queued before this run count too.
    appData().globalHasNewOfflineInventory = localStorage().hasRecords(kQueueKey);
    return true;
}

}  // namespace nv
