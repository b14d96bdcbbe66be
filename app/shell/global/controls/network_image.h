#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace nv {

// Pictures fetched by address, kept in memory for the run and on disk in the program's cache
// folder across runs. Only https addresses are fetched: any other gives no picture.
class NetworkImage {
public:
    // Whether an address may be fetched at all.
    static bool fetchable(const QString& url);
    // The picture of a fetched address, when it is held in memory.
    static QImage cached(const QString& url);
    // Fetches the address (or takes it from a cache) and calls `done` with the picture, a
    // null one when none could be had; `done` runs later, on the UI thread, and not once
    // `receiver` is gone.
    static void load(const QString& url, QObject* receiver, std::function<void(const QImage&)> done);
};

}  // namespace nv
