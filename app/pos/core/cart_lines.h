#pragma once

// What the counter's basket and the purchase cart do alike with their lines.

#include "models/inventory_list_model.h"

#include <QHash>
#include <QList>
#include <QString>

#include <unordered_map>

namespace nv {

class AppData;

// The lines of a list (the counter's basket, the purchase cart) by a key of each: the first
// line with a key is found in O(1). The list lives in AppData and may be changed behind the
// index; a size that no longer matches, or a line that no longer carries the key it was
// indexed under, rebuilds it.
class LineIndex {
public:
    // The index of a list of AppData: one per AppData and kind of list (Tag), shared by every
    // basket or cart made on it.
    template <class Tag>
    static LineIndex& of(const AppData& data)
    {
        static std::unordered_map<const AppData*, LineIndex> indexes;
        return indexes[&data];
    }

    template <class Line, class KeyOf>
    void rebuild(const QList<Line>& lines, KeyOf keyOf)
    {
        m_byKey.clear();
        m_byKey.reserve(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString key = keyOf(lines[i]);
            if (!m_byKey.contains(key))
                m_byKey.insert(key, i);
        }
        m_indexedSize = lines.size();
    }

    template <class Line, class KeyOf>
    void ensure(const QList<Line>& lines, KeyOf keyOf)
    {
        if (m_indexedSize != lines.size())
            rebuild(lines, keyOf);
    }

    // The first line with this key, or -1.
    template <class Line, class KeyOf>
    qsizetype find(const QString& key, const QList<Line>& lines, KeyOf keyOf)
    {
        ensure(lines, keyOf);
        auto it = m_byKey.constFind(key);
        if (it == m_byKey.cend())
            return -1;
        const qsizetype i = it.value();
        if (i < lines.size() && keyOf(lines[i]) == key)
            return i;
        // The list was changed behind the index.
        rebuild(lines, keyOf);
        it = m_byKey.constFind(key);
        return it == m_byKey.cend() ? -1 : it.value();
    }

    // A line with a key no other line has was appended at `index`.
    void appended(const QString& key, qsizetype index)
    {
        if (m_indexedSize != index)
            return;
        m_byKey.insert(key, index);
        m_indexedSize = index + 1;
    }

    // The line at `index` with this key was removed from `lines`.
    template <class Line, class KeyOf>
    void removed(const QString& key, qsizetype index, const QList<Line>& lines, KeyOf keyOf)
    {
        if (index == lines.size() && m_indexedSize == index + 1) {
            // The last line: no other line moves.
            const auto it = m_byKey.constFind(key);
            if (it != m_byKey.cend() && it.value() == index)
                m_byKey.erase(it);
            m_indexedSize = index;
        } else {
            rebuild(lines, keyOf);
        }
    }

private:
    QHash<QString, qsizetype> m_byKey;
    qsizetype m_indexedSize = -1;
};

// A quantity as a row's field or a dialog gives it: an empty text or one that is no number is
// none.
inline bool readQuantity(const QString& text, double* quantity)
{
    bool ok = false;
    *quantity = text.trimmed().toDouble(&ok);
    return ok;
}

// Running totals moved by what a change made of some lines: `before` out, `after` in.
template <class Totals>
void moveTotals(AppData& data, const Totals& before, const Totals& after)
{
    Totals totals = Totals::of(data);
    totals -= before;
    totals += after;
    totals.storeIn(data);
}

// A new line's product: its id, picture, barcode, name, HSN and rack codes.
template <class Line>
void takeProduct(Line& line, const InventoryListModel& product)
{
    line.productId = product.productId;
    line.productImage = product.productImage;
    line.barcode = product.barcode;
    line.item = product.item;
    line.hsnCode = product.hsnCode;
    line.rackCode = product.rackCode;
}

}  // namespace nv
