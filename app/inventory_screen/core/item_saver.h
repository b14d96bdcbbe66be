#pragma once

#include "shell/api/api_conventions.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>
#include <QString>

namespace nv {

class AppData;
class AddItemForm;

// Saving a new product without widgets: the post to "nv-add-inventory", the image upload and
// the offline queue "new_offline_inventory".
//
// A product is on disk before its post: it stands in "inventory_outbox", in the queue's
// record form, until the service answered "success" or "exists", or it joined the queue in
// one write with the outbox emptied. A program that ended meanwhile finds it there at its next
// start (recoverInterruptedItem) and it joins the queue; the service keeps a product once by
// its id.
class ItemSaver {
public:
    static const QString kQueueKey;   // "new_offline_inventory"
    static const QString kOutboxKey;  // "inventory_outbox"

    struct Answer {
        enum class Kind { Success, Exists, Failed };
        Kind kind = Kind::Failed;
        QString message;
        std::optional<StatusAnswer> status;  // Failed by an answer of another status
    };

    // Journals the product, posts it within the client's 15 s and sorts the answer: a status
    // other than 200, an answer that does not read and any other "response" fail. The outbox
    // is emptied on "success" and "exists"; a failure leaves it for queue().
    static QCoro::Task<Answer> post(json::Json request, AppData& data);

    // How the image upload went: sent on status 200; `status` for an answer of another status
    // (a picture the service refuses, its own fault).
    struct ImageUpload {
        bool sent = false;
        std::optional<StatusAnswer> status;
        // The notice of an image that did not go up: the answer that came, or no connection.
        QString notice() const;
    };
    // The multipart upload of the prepared image.
    static QCoro::Task<ImageUpload>
    uploadImage(QString productId, QString imageFileName, QString barcode, QString imagePath);

    // The product's queue record appended to the stored queue (the record alone when the key
    // is absent or ""), written whole with the outbox emptied. False, with the reason and
    // nothing written, when the stored queue cannot be read or the store cannot be written.
    // AppData::globalNewOfflineInventory follows the store.
    static bool queue(const json::Json& request, AppData& data, QString* problem);
    // Empties the outbox of a product that was not saved.
    static void dropJournal();

    // A product that an ended program left in the outbox joins the queue (unless its id is
    // queued already). False, with the reason, when either cannot be read or written.
    static bool recoverInterruptedItem(QString* problem = nullptr);
};

}  // namespace nv
