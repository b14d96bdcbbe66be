#pragma once

// The pages of a settings store file, for tests that damage it as a bad sector or a stray write
// would: where its tables lie, and bytes overwritten in place.

#include "platform/sqlite/sqlite_db.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

#include <limits>

namespace nv::test {

// Page numbers of a table of a store file, read before it is damaged (its index: 0 for none).
struct StoreLayout {
    qint64 pageSize = 0;
    qint64 tableRoot = 0;
    qint64 indexRoot = 0;

    explicit StoreLayout(const QString& path, const std::string& table = "preferences")
    {
        sql::Database db(QFile::encodeName(path).toStdString(), sql::Database::Mode::ReadOnly);
        pageSize = std::get<std::int64_t>(*db.scalar("PRAGMA page_size"));
        tableRoot = std::get<std::int64_t>(*db.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?1", {table}));
        const auto index =
            db.scalar("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1", {table});
        indexRoot = index && std::holds_alternative<std::int64_t>(*index) ? std::get<std::int64_t>(*index) : 0;
    }
};

inline QByteArray readPage(const QString& path, qint64 pageSize, qint64 page)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek((page - 1) * pageSize))
        return {};
    return f.read(pageSize);
}

inline quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

// The children of an interior b-tree page (0x02 index, 0x05 table) in order, each with
// the largest rowid held under it for a table (the right-most child last, without one).
inline QList<QPair<qint64, qint64>> childPages(const QByteArray& page)
{
    QList<QPair<qint64, qint64>> out;
    if (page.size() < 12 || (page[0] != 0x02 && page[0] != 0x05))
        return out;
    const int cells = (quint8(page[3]) << 8) | quint8(page[4]);
    for (int c = 0; c < cells; ++c) {
        const qsizetype cell = (quint8(page[12 + 2 * c]) << 8) | quint8(page[13 + 2 * c]);
        qint64 rowid = 0;
        for (qsizetype i = cell + 4; i < cell + 13; ++i) {
            rowid = (rowid << 7) | (quint8(page[i]) & 0x7f);
            if (!(quint8(page[i]) & 0x80))
                break;
        }
        out.append({bigEndian32(page, cell), rowid});
    }
    out.append({bigEndian32(page, 8), std::numeric_limits<qint64>::max()});
    return out;
}

// Overwrites bytes of the file in place.
inline void overwrite(const QString& path, qint64 at, qint64 length)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QByteArray rubbish(length, '\0');
    for (qint64 i = 0; i < length; ++i)
        rubbish[i] = char(0xA5 ^ (i * 31));
    QCOMPARE(f.write(rubbish), length);
}

// One bit of the value of a row changed in place, as a bad sector or a stray write would.
inline void flipAByte(sql::Database& db, const std::string& table, const std::string& column, const std::string& name)
{
    const std::string where = " WHERE " + column + " = ?1";
    const auto value = db.scalar("SELECT value FROM " + table + where, {name});
    QVERIFY(value);
    const bool blob = std::holds_alternative<sql::Blob>(*value);
    std::string bytes = blob ? std::get<sql::Blob>(*value).bytes : sql::textOf(*value);
    QVERIFY(bytes.size() > 4);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x04);
    db.execute(
        "UPDATE " + table + " SET value = ?2" + where, {name, blob ? sql::Value(sql::Blob{bytes}) : sql::Value(bytes)});
}

}  // namespace nv::test
