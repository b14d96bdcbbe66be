#pragma once
// The tests' own exact arithmetic, for figures a test works out itself: fractions of whole
// numbers, and the exact sums of a sale given as a short text of lines.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace nv::test {

// A fraction of whole numbers, the test's own exact arithmetic.
struct Fraction {
    __int128 n = 0;
    __int128 d = 1;

    static __int128 gcd(__int128 a, __int128 b)
    {
        a = a < 0 ? -a : a;
        b = b < 0 ? -b : b;
        while (b != 0) {
            const __int128 t = a % b;
            a = b;
            b = t;
        }
        return a == 0 ? 1 : a;
    }
    static Fraction make(__int128 n, __int128 d)
    {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const __int128 g = gcd(n, d);
        return {n / g, d / g};
    }
    // "10.30", "-2", "0.5"
    static Fraction of(const QString& text)
    {
        const bool negative = text.startsWith(QLatin1Char('-'));
        const QString t = negative ? text.mid(1) : text;
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        const QString digits = point < 0 ? t : t.left(point) + t.mid(point + 1);
        __int128 d = 1;
        for (qsizetype i = point < 0 ? t.size() : point + 1; i < t.size(); ++i)
            d *= 10;
        const __int128 n = digits.toLongLong();
        return make(negative ? -n : n, d);
    }
    Fraction operator+(Fraction o) const { return make(n * o.d + o.n * d, d * o.d); }
    Fraction operator-(Fraction o) const { return make(n * o.d - o.n * d, d * o.d); }
    Fraction operator*(Fraction o) const { return make(n * o.n, d * o.d); }
    Fraction operator/(Fraction o) const { return make(n * o.d, d * o.n); }
    // In paise, half away from zero.
    qint64 paise() const
    {
        const __int128 hundred = n * 100;
        __int128 q = hundred / d;
        const __int128 r = hundred % d;
        if ((r < 0 ? -r : r) * 2 >= d)
            q += hundred < 0 ? -1 : 1;
        return qint64(q);
    }
};

// Whether a printed figure in paise stands within a paisa of its exact value.
inline bool withinAPaisa(qint64 printed, const Fraction& exact)
{
    const Fraction off = Fraction::make(printed, 100) - exact;
    return off.n * 100 > -off.d && off.n * 100 < off.d;
}

// A sale line as a row gives it: "PRICE xQTY" and any of gst=, igst=, vat=, cess=, addl= (per
// cent), disc= (money off each unit, as the cashier gives it) and n= (that many lines).
struct RowLine {
    QString price = QStringLiteral("0");
    QString quantity = QStringLiteral("1");
    QString gst = QStringLiteral("0"), igst = QStringLiteral("0"), vat = QStringLiteral("0");
    QString cess = QStringLiteral("0"), addl = QStringLiteral("0"), discount = QStringLiteral("0");
    int repeat = 1;
};

inline QList<RowLine> rowLines(const QString& spec)
{
    QList<RowLine> out;
    for (const QString& part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        RowLine l;
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        l.price = words.value(0);
        for (const QString& w : words.mid(1)) {
            if (w.startsWith(QLatin1Char('x')))
                l.quantity = w.mid(1);
            const QString value = w.section(QLatin1Char('='), 1);
            if (w.startsWith(QLatin1String("gst=")))
                l.gst = value;
            else if (w.startsWith(QLatin1String("igst=")))
                l.igst = value;
            else if (w.startsWith(QLatin1String("vat=")))
                l.vat = value;
            else if (w.startsWith(QLatin1String("cess=")))
                l.cess = value;
            else if (w.startsWith(QLatin1String("addl=")))
                l.addl = value;
            else if (w.startsWith(QLatin1String("disc=")))
                l.discount = value;
            else if (w.startsWith(QLatin1String("n=")))
                l.repeat = value.toInt();
        }
        out.append(l);
    }
    return out;
}

// The exact sums of a sale, worked here: per line the price times the quantity less the
// discount given, its taxes on top of it or held in it, the cess on the part before the tax.
struct OwnSums {
    Fraction gross, amount, taxable, vat, gst, igst, cess, addl, value;
};

inline OwnSums ownSums(const QList<RowLine>& lines, bool vatSale, bool inclusive)
{
    const Fraction hundred = Fraction::of(QStringLiteral("100"));
    OwnSums s;
    for (const RowLine& l : lines) {
        const Fraction q = Fraction::of(l.quantity);
        const Fraction gross = Fraction::of(l.price) * q;
        const Fraction amount = gross - Fraction::of(l.discount) * q;
        const Fraction v = vatSale ? Fraction::of(l.vat) : Fraction();
        const Fraction g = vatSale ? Fraction() : Fraction::of(l.gst);
        const Fraction i = vatSale ? Fraction() : Fraction::of(l.igst);
        Fraction vat, gst, igst, taxable;
        if (inclusive) {
            vat = amount * v / (hundred + v);
            gst = amount * g / (hundred + g);
            igst = amount * i / (hundred + i);
            taxable = amount - vat - gst - igst;
        } else {
            taxable = amount;
            vat = amount * v / hundred;
            gst = amount * g / hundred;
            igst = amount * i / hundred;
        }
        const Fraction cess = taxable * Fraction::of(l.cess) / hundred;
        const Fraction addl = taxable * Fraction::of(l.addl) / hundred;
        for (int n = 0; n < l.repeat; ++n) {
            s.gross = s.gross + gross;
            s.amount = s.amount + amount;
            s.taxable = s.taxable + taxable;
            s.vat = s.vat + vat;
            s.gst = s.gst + gst;
            s.igst = s.igst + igst;
            s.cess = s.cess + cess;
            s.addl = s.addl + addl;
            s.value = s.value + taxable + vat + gst + igst + cess + addl;
        }
    }
    return s;
}

}  // namespace nv::test
