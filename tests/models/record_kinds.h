#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <string>

namespace nv::testing {

// What the record tests need of each record, found by the record's class name.
struct RecordKind {
    QString name;
    // The golden text of a JSON list: the writer's text of the records read from it; for a record
    // without a writer, its read fields in declaration order (same number forms); for a record
    // without a reader, the writer's text of records filled from the keys of its written form.
    std::function<std::string(const QByteArray&)> golden;
    // Reads the list with the record's reader and returns how many records it read; throws
    // json::ReadError. Empty for records without a reader.
    std::function<qsizetype(const QByteArray&)> read;
};

const QList<RecordKind>& recordKinds();
const RecordKind* findRecordKind(const QString& name);

}  // namespace nv::testing
