/*
 * Reads the figures back out of the text of an invoice or receipt and checks that they agree with
 * one another. The two invoice readers and the receipt reader work in two stages: one pass over
 * the lines collects rows, totals and labels, then the sums are run over what was collected. Money
 * is held as whole paise in qint64, so the comparisons are exact. Findings go into a Ledger, which
 * gathers problems instead of stopping at the first; a reader returns early when a total that the
 * later sums rest on was not read. The previous due, the payment codes and the amount in words are
 * checked against the NET, so those steps come after it is known. The helpers that turn text into
 * numbers give no value for text of the wrong shape, which keeps an unread figure apart from a
 * zero.
 */
#include "support/document_checker.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace nv::test {

namespace {

// Two decimals exactly, with no grouping commas: "-12.50" is an amount, "12.5" and "1,200.00" are
// not. The readers tell figures from words by this shape.
const QRegularExpression& amountPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+\\.\\d{2}$"));
    return re;
}

// Three decimals and no sign. The number of decimals is what tells a quantity from an amount
// within a row, so the two patterns must stay disjoint.
const QRegularExpression& quantityPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\d+\\.\\d{3}$"));
    return re;
}

bool isAmount(const QString& token)
{
    return amountPattern().match(token).hasMatch();
}
bool isQuantity(const QString& token)
{
    return quantityPattern().match(token).hasMatch();
}

// Thousandths of a quantity.
qint64 milliOf(const QString& quantity)
{
    // Dropping the point scales by 1000 because three decimals are expected: "2.500" becomes 2500.
    // Text with another number of decimals would come out on another scale.
    const QString digits = QString(quantity).remove(QLatin1Char('.'));
    return digits.toLongLong();
}

// The sign is set apart before dividing, since -5 / 100 is 0 and would lose its minus: -5 gives
// "-0.05". The paise are padded to two digits, so 1205 gives "12.05".
QString money(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Blanks at either end yield no empty tokens, so a blank line gives an empty list; callers test
// for that before they use first() or last().
QStringList tokens(const QString& line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

// The parts of a layout line that stand apart: runs of three blanks or more divide them.
QStringList segments(const QString& line)
{
    // Words of one phrase stand closer than three blanks and stay together, so "PREVIOUS DUE:
    // 150.00" remains one part while the text in the next column becomes another.
    static const QRegularExpression gap(QStringLiteral("\\s{3,}"));
    QStringList out;
    for (const QString& s : line.split(gap, Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out.append(s.trimmed());
    return out;
}

// A line that is a label and one amount, in either order (an 80 mm invoice in Arabic puts the
// value first).
std::optional<qint64> labelled(const QString& line, const QString& label)
{
    // Blanks are collapsed first, so padding between the label and its figure does not matter.
    const QString l = line.simplified();
    // Labels such as "GST (INCL)" hold parentheses, which would otherwise act as a group in the
    // pattern.
    const QString escaped = QRegularExpression::escape(label);
    // The pattern covers the whole line, so the label "GST" matches neither "CGST 9.00" nor "GST
    // (INCL) 18.00". Both places of %1 are filled by the one arg().
    const QRegularExpression re(
        QStringLiteral("^(?:%1\\s+([+-]?\\d+\\.\\d{2})|([+-]?\\d+\\.\\d{2})\\s+%1)$").arg(escaped));
    const QRegularExpressionMatch m = re.match(l);
    if (!m.hasMatch())
        return std::nullopt;
    // The first capture is empty when the figure came before the label; the second holds it then.
    return DocumentChecker::paiseOf(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
}

// Each UPI code asks for the NET.
void checkPaymentCodes(Ledger& ledger, const QStringList& qrTexts, std::optional<qint64> net)
{
    // Codes of other kinds are passed over. A code that names no payee or no amount is reported
    // and left, while the remaining codes are still checked.
    for (const QString& code : qrTexts) {
        if (!code.startsWith(QLatin1String("upi:")))
            continue;
        // The payee must be the first parameter of the link and must not be empty.
        if (!code.startsWith(QLatin1String("upi://pay?pa=")) || code.contains(QLatin1String("pa=&"))) {
            ledger.problem(QStringLiteral("a payment code that pays nobody: ") + code);
            continue;
        }
        // A blank is reported without skipping the code, so its amount is still compared below.
        if (code.contains(QLatin1Char(' ')))
            ledger.problem(QStringLiteral("a payment code that is not a valid URI (a blank): ") + code);
        const std::optional<qint64> am = DocumentChecker::upiAmount(code);
        if (!am) {
            ledger.problem(QStringLiteral("a payment code without an amount: ") + code);
            continue;
        }
        ledger.note(QStringLiteral("UPI am="), *am);
        // With no NET to hold it against, the amount is just noted in the ledger.
        if (net)
            ledger.equals(QStringLiteral("the payment code's amount against the NET"), *am, *net);
    }
}

// "INCLUDING PREV DUE" against the previous due and the NET.
void checkPreviousDue(
    Ledger& ledger, std::optional<qint64> due, std::optional<qint64> including, std::optional<qint64> net)
{
    // A document without this line is in order; a previous due standing alone is neither noted nor
    // checked here.
    if (!including)
        return;
    ledger.note(QStringLiteral("INCLUDING PREV DUE"), *including);
    // The sum needs both parts, so a missing one is a problem in itself, not a zero.
    if (!due || !net) {
        ledger.problem(QStringLiteral("an INCLUDING PREV DUE without a previous due or a NET"));
        return;
    }
    ledger.note(QStringLiteral("PREV DUE"), *due);
    // For example, a previous due of 150.00 and a NET of 250.00 must print 400.00.
    ledger.equals(QStringLiteral("INCLUDING PREV DUE against the previous due + the NET"), *including, *due + *net);
}

// "PAID: p CHANGE c" or "PAID: p DUE: d" against the NET.
void checkPaymentLine(Ledger& ledger, const QString& line, std::optional<qint64> net)
{
    // The two captured figures have the shape paiseOf accepts, which is why its results are
    // dereferenced below without a test. An empty line, or one of another shape, does not match
    // and raises no problem.
    static const QRegularExpression re(QStringLiteral("PAID: ([+-]?\\d+\\.\\d{2}) (CHANGE|DUE:) ([+-]?\\d+\\.\\d{2})"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch() || !net)
        return;
    const qint64 paid = *DocumentChecker::paiseOf(m.captured(1));
    const qint64 rest = *DocumentChecker::paiseOf(m.captured(3));
    ledger.note(QStringLiteral("PAID"), paid);
    // With a NET of 95.00, PAID 100.00 goes with CHANGE 5.00, and PAID 60.00 goes with DUE 35.00.
    // The subtraction is turned round so that the expected rest is positive in both cases.
    if (m.captured(2) == QLatin1String("CHANGE"))
        ledger.equals(QStringLiteral("PAID less the NET against the CHANGE"), paid - *net, rest);
    else
        ledger.equals(QStringLiteral("the NET less PAID against the DUE"), *net - paid, rest);
}

}  // namespace

// --- Ledger ------------------------------------------------------------------------------------

void Ledger::sumsTo(const QString& what, const QList<qint64>& parts, qint64 total)
{
    // The parts are kept as text beside the sum, so that a mismatch can show the whole addition.
    // "Off by" is the sum less the printed total: parts of 100.00 and 18.00 against 117.00 are off
    // by 1.00.
    qint64 sum = 0;
    QStringList shown;
    for (qint64 p : parts) {
        sum += p;
        shown.append(money(p));
    }
    if (sum != total)
        m_problems.append(
            QStringLiteral("%1: %2 = %3, printed %4 (off by %5)")
                .arg(what, shown.join(QStringLiteral(" + ")), money(sum), money(total), money(sum - total)));
}

void Ledger::equals(const QString& what, qint64 a, qint64 b)
{
    if (a != b)
        m_problems.append(QStringLiteral("%1: %2 and %3").arg(what, money(a), money(b)));
}

std::optional<qint64> Ledger::figure(const QString& name) const
{
    // No value means that the figure was not noted, which a caller can tell from a figure of 0.00.
    const auto at = m_figures.constFind(name);
    if (at == m_figures.cend())
        return std::nullopt;
    return *at;
}

QString Ledger::report() const
{
    // The problems come first, one a line, and the line of figures follows even when there are
    // none. An empty report therefore does not occur; it is no test for success.
    QStringList out = m_problems;
    QStringList figures;
    for (auto it = m_figures.cbegin(); it != m_figures.cend(); ++it)
        figures.append(it.key() + QLatin1Char('=') + money(it.value()));
    out.append(QStringLiteral("figures read: ") + figures.join(QStringLiteral(", ")));
    return out.join(QLatin1Char('\n'));
}

// --- The pieces --------------------------------------------------------------------------------

std::optional<qint64> DocumentChecker::paiseOf(const QString& number)
{
    // "+12.50" gives 1250 and "-0.05" gives -5. Blanks around the number are allowed, anything
    // else beside it gives no value. Digits too many for 64 bits make toLongLong return 0.
    const QString t = number.trimmed();
    if (!isAmount(t))
        return std::nullopt;
    // The sign is read before it is stripped with the point; it cannot be recovered from the
    // digits afterwards.
    const bool negative = t.startsWith(QLatin1Char('-'));
    QString digits = t;
    digits.remove(QLatin1Char('.')).remove(QLatin1Char('+')).remove(QLatin1Char('-'));
    const qint64 v = digits.toLongLong();
    return negative ? -v : v;
}

std::optional<qint64> DocumentChecker::upiAmount(const QString& link)
{
    if (!link.startsWith(QLatin1String("upi://pay?")))
        return std::nullopt;
    for (const QString& field : link.mid(10).split(QLatin1Char('&')))
        if (field.startsWith(QLatin1String("am=")))
            return paiseOf(field.mid(3));
    return std::nullopt;
}

std::optional<qint64> DocumentChecker::wordsToPaise(const QString& words)
{
    // Built once, on the first call. Hundred, thousand, lakh and crore are left out because they
    // multiply what precedes them instead of adding to it.
    static const QHash<QString, int> small = [] {
        QHash<QString, int> h;
        const char* const ones[] = {"ZERO",     "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
                                    "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
                                    "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
        for (int i = 0; i < 20; ++i)
            h.insert(QString::fromLatin1(ones[i]), i);
        const char* const tens[] = {"TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
        for (int i = 0; i < 8; ++i)
            h.insert(QString::fromLatin1(tens[i]), 20 + 10 * i);
        return h;
    }();
    // A count in words ("ONE HUNDRED AND TWENTY THREE CRORE FIFTY LAKH ..."); none when a word
    // is not a number word.
    auto count = [](const QStringList& w) -> std::optional<qint64> {
        // current is the group being read, total the thousands and lakhs since the last crore, and
        // crores what is finished. "ONE HUNDRED AND TWENTY THREE CRORE FIFTY LAKH" takes current
        // through 1, 100, 120 and 123, sets crores to 1,230,000,000, then total to 5,000,000, and
        // returns 1,235,000,000.
        qint64 crores = 0, total = 0, current = 0;
        // Tells "ZERO", which is a count of 0, from an empty phrase or a lone "AND", which is no
        // count.
        bool any = false;
        for (const QString& word : w) {
            if (word == QLatin1String("AND"))
                continue;
            if (small.contains(word)) {
                current += small.value(word);
            } else if (word == QLatin1String("HUNDRED")) {
                current *= 100;
            } else if (word == QLatin1String("THOUSAND")) {
                total += current * 1000;
                current = 0;
            } else if (word == QLatin1String("LAKH")) {
                total += current * 100000;
                current = 0;
            } else if (word == QLatin1String("CRORE")) {
                // Crore multiplies everything gathered before it, lakhs and thousands included, so
                // that "ONE LAKH CRORE" is 100,000 crores and not a lakh plus nothing.
                crores += (total + current) * 10000000;
                total = current = 0;
            } else {
                return std::nullopt;
            }
            any = true;
        }
        if (!any)
            return std::nullopt;
        return crores + total + current;
    };

    // The closing "ONLY" is required, so words cut off before their end are refused instead of
    // being read as a smaller amount.
    QStringList w = tokens(words.toUpper());
    if (w.isEmpty() || w.last() != QLatin1String("ONLY"))
        return std::nullopt;
    w.removeLast();
    // Applied at the end to units and paise together, so that "MINUS ONE RUPEE AND FIFTY PAISE
    // ONLY" is -150 and not -50.
    qint64 sign = 1;
    if (!w.isEmpty() && w.first() == QLatin1String("MINUS")) {
        sign = -1;
        w.removeFirst();
    }
    // Without a currency: "... AND nn/100".
    static const QRegularExpression fraction(QStringLiteral("^(\\d{2})/100$"));
    // "ONE HUNDRED TWENTY AND 05/100 ONLY" gives 120 * 100 + 5 = 12005. This form is tried first,
    // and once the fraction is there a fault in the rest gives no value; the rupee form is not
    // tried after it.
    if (!w.isEmpty() && fraction.match(w.last()).hasMatch()) {
        const qint64 hundredths = fraction.match(w.last()).captured(1).toLongLong();
        w.removeLast();
        if (w.isEmpty() || w.last() != QLatin1String("AND"))
            return std::nullopt;
        w.removeLast();
        const std::optional<qint64> units = count(w);
        if (!units)
            return std::nullopt;
        return sign * (*units * 100 + hundredths);
    }
    // Rupees, then "AND ... PAISA|PAISE".
    const qsizetype rupee = std::max(w.indexOf(QStringLiteral("RUPEES")), w.indexOf(QStringLiteral("RUPEE")));
    // indexOf gives -1 for a word that is absent, so the larger of the two positions is the one
    // found, and a negative one means that neither stands there.
    if (rupee < 0)
        return std::nullopt;
    const std::optional<qint64> rupees = count(w.mid(0, rupee));
    if (!rupees)
        return std::nullopt;
    // The singular goes with exactly one, so "ZERO RUPEES" needs the plural as well.
    const QString unit = w.at(rupee);
    if ((unit == QLatin1String("RUPEE")) != (*rupees == 1))
        return std::nullopt;  // "ONE RUPEES", "TWO RUPEE"
    QStringList rest = w.mid(rupee + 1);
    qint64 paise = 0;
    if (!rest.isEmpty()) {
        // What follows the rupees needs at least "AND", one number word and the unit. Nothing at
        // all is allowed too and means no paise.
        if (rest.first() != QLatin1String("AND") || rest.size() < 3)
            return std::nullopt;
        const QString last = rest.last();
        if (last != QLatin1String("PAISE") && last != QLatin1String("PAISA"))
            return std::nullopt;
        // Leaves out the "AND" in front and the unit at the end: "AND FIFTY PAISE" counts just
        // "FIFTY".
        const std::optional<qint64> p = count(rest.mid(1, rest.size() - 2));
        // Paise run from 1 to 99. Zero paise must be left unsaid, a hundred would belong to the
        // rupees, and "PAISA" goes with one alone.
        if (!p || *p <= 0 || *p > 99 || (last == QLatin1String("PAISA")) != (*p == 1))
            return std::nullopt;
        paise = *p;
    }
    return sign * (*rupees * 100 + paise);
}

// Saves the picture as a PNG and has the zbarimg program read it, then takes each line of its
// output that is not blank as one code. An empty list may mean that no code was found, that the
// picture could not be saved, or that the program did not start or finish in time; a caller that
// expects a code must check for that.
QStringList DocumentChecker::qrCodesIn(const QImage& picture)
{
    // The folder and the PNG in it are removed when this object goes out of scope, so it has to
    // outlive the process that reads the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    // A white margin: a code at the paper's edge needs its quiet zone.
    QImage framed(picture.width() + 80, picture.height() + 80, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill the margin would be noise instead of
    // white.
    framed.fill(Qt::white);
    // The 80 extra pixels each way are split evenly by the offset of 40, giving the same margin on
    // the four sides.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            framed.setPixel(x + 40, y + 40, picture.pixel(x, y));
    if (!framed.save(path, "PNG"))
        return {};
    QProcess p;
    // The raw output matters: without it a prefix naming the kind of code precedes the text, and
    // the "upi:" test on payment codes would not match.
    p.start(
        QStringLiteral("zbarimg"),
        {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path});
    // Fails after 60 seconds, or when the program could not be started.
    if (!p.waitForFinished(60000))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out.append(line.trimmed());
    return out;
}

// --- A4 ----------------------------------------------------------------------------------------

Ledger DocumentChecker::invoiceA4(const QString& layoutText, const QStringList& qrTexts)
{
    // The loop below tries each line against the parts of the invoice in a fixed order, and a part
    // that claims a line ends its turn. The flags inWords and inCess carry the state from line to
    // line. The sums start after the loop, when the rows, the totals and the NET have been
    // gathered.
    Ledger ledger;
    const QStringList lines = layoutText.split(QLatin1Char('\n'));

    // The item table: its header names the columns after the item's name.
    int figuresPerRow = 0;
    bool plain = false;
    // Price, discount, tax and amount are in paise, the quantity in thousandths. Price times
    // quantity is therefore in thousandths of a paisa, and the other fields need a factor of 1000
    // to stand beside it.
    struct Item {
        qint64 price = 0, qty = 0, disc = 0, tax = 0, amount = 0;
    };
    QList<Item> items;
    QStringList totalsHeader;
    QStringList totalsRow;
    // A second source for the rounding, used when no "ROUNDING OFF:" was read beside the words.
    std::optional<qint64> cessRounding;
    QStringList words;
    std::optional<qint64> net;
    std::optional<qint64> rounding;
    std::optional<qint64> due;
    std::optional<qint64> including;
    bool inWords = false;
    bool inCess = false;

    // A row opens with its serial number and some text after it. Other lines can look like that
    // too, so the figures at the line's end are tested as well.
    static const QRegularExpression sl(QStringLiteral("^\\s*(\\d+)\\s+\\S"));
    for (const QString& raw : lines) {
        const QString line = raw;
        const QString simple = line.simplified();
        // Sought on every line before the other tests, because a due may share its line with
        // another part whose branch would end the turn. The lengths 13 and 19 are those of the
        // labels.
        for (const QString& seg : segments(line)) {
            if (seg.startsWith(QLatin1String("PREVIOUS DUE:")))
                due = paiseOf(seg.mid(13).trimmed());
            else if (seg.startsWith(QLatin1String("INCLUDING PREV DUE:")))
                including = paiseOf(seg.mid(19).trimmed());
        }
        if (simple.startsWith(QLatin1String("SL# ITEM"))) {
            // Without the HSN column a row ends in four figures: price, quantity, discount and
            // amount. With it there are six, where the fifth is the tax and the last the amount.
            plain = !simple.contains(QLatin1String(" HSN "));
            figuresPerRow = plain ? 4 : 6;
            continue;
        }
        if (simple.startsWith(QLatin1String("ITEMS PRICE QTY DISC"))) {
            // Its headings word by word (close cells leave one blank between them), the two of
            // two words joined.
            totalsHeader.clear();
            // Joining "NET" with "AMT" and "ADD'L" with "CESS" leaves one heading for each figure.
            // The totals are paired with the headings by position, so an unjoined heading would
            // shift those after it.
            for (const QString& w : tokens(simple)) {
                if (!totalsHeader.isEmpty()
                    && ((w == QLatin1String("AMT") && totalsHeader.last() == QLatin1String("NET"))
                        || (w == QLatin1String("CESS") && totalsHeader.last() == QLatin1String("ADD'L"))))
                    totalsHeader.last() += QLatin1Char(' ') + w;
                else
                    totalsHeader.append(w);
            }
            continue;
        }
        // Taken once, and after the header has been seen, so a later line that begins with "TOTAL"
        // does not replace the row.
        if (simple.startsWith(QLatin1String("TOTAL ")) && !totalsHeader.isEmpty() && totalsRow.isEmpty()) {
            totalsRow = tokens(simple).mid(1);
            continue;
        }
        if (simple.startsWith(QLatin1String("CESS NAME RATE"))) {
            // The rows of this table are of use here just when it has the rounding column; its
            // figure is then taken as the last of the row.
            inCess = simple.contains(QLatin1String("ROUNDING OFF"));
            continue;
        }
        if (inCess) {
            const QStringList t = tokens(simple);
            if (t.isEmpty())
                continue;
            // A row has at least three tokens and ends in an amount. Another line closes the table
            // and goes on to the tests below, since it may open the next part.
            if (t.size() >= 3 && paiseOf(t.last())) {
                // The first row's rounding is kept; later rows do not change it.
                cessRounding = cessRounding ? cessRounding : paiseOf(t.last());
                continue;
            }
            inCess = false;
        }
        if (simple.contains(QLatin1String("NET AMT (IN WORDS)"))) {
            inWords = true;
            continue;
        }
        if (inWords) {
            // Words and figures share lines here, so the parts are sorted one by one. The order
            // counts: labelled parts go first, then the first bare amount becomes the NET, and
            // what is left may be words.
            for (const QString& seg : segments(line)) {
                if (seg.startsWith(QLatin1String("ROUNDING OFF:"))) {
                    rounding = paiseOf(seg.mid(13).trimmed());
                } else if (
                    seg.startsWith(QLatin1String("INCLUDING PREV DUE:"))
                    || seg.startsWith(QLatin1String("LOYALTY POINTS:"))) {
                    continue;
                } else if (!net && paiseOf(seg)) {
                    net = paiseOf(seg);
                } else if (!words.isEmpty() && words.last().endsWith(QLatin1String(" ONLY"))) {
                    // Once the phrase has reached its "ONLY", capitals in later parts belong to
                    // something else and must not be added to it.
                    continue;
                } else if (seg.contains(QRegularExpression(QStringLiteral("^[A-Z0-9][A-Z /0-9]*$")))) {
                    // Digits and the slash are let in for a fraction such as "50/100". Small
                    // letters, points and colons keep other text out.
                    words.append(seg);
                }
            }
            if (simple.startsWith(QLatin1String("DECLARATION:")))
                inWords = false;
            continue;
        }
        if (figuresPerRow > 0 && sl.match(line).hasMatch()) {
            const QStringList t = tokens(simple);
            // Room for the serial number and at least one word of the name before the figures.
            if (t.size() < figuresPerRow + 2)
                continue;
            // Counted from the end, because the name may hold any number of words, some of them
            // numbers.
            const QStringList f = t.mid(t.size() - figuresPerRow);
            bool all = true;
            // The second figure must be a quantity and the others amounts. A line that fails is
            // passed over as no row, and a real row lost that way shows up in the ITEMS count and
            // the sums.
            for (int i = 0; i < f.size(); ++i)
                all = all && (i == 1 ? isQuantity(f[i]) : isAmount(f[i]));
            if (!all)
                continue;
            Item item;
            // The shapes were tested just above, so these dereferences hold a value.
            item.price = *paiseOf(f[0]);
            item.qty = milliOf(f[1]);
            item.disc = *paiseOf(f[2]);
            item.tax = plain ? 0 : *paiseOf(f[4]);
            item.amount = *paiseOf(f[figuresPerRow - 1]);
            items.append(item);
        }
    }

    if (items.isEmpty())
        ledger.problem(QStringLiteral("no item rows read"));
    // Headings and figures are paired by position, so with unequal counts no total could be
    // trusted to its name and the checks end here.
    if (totalsHeader.size() != totalsRow.size()) {
        ledger.problem(QStringLiteral("the totals row does not match its header: %1 / %2")
                           .arg(totalsHeader.join(QLatin1Char('|')), totalsRow.join(QLatin1Char('|'))));
        return ledger;
    }
    QMap<QString, qint64> totals;
    for (int i = 0; i < totalsHeader.size(); ++i) {
        if (totalsHeader[i] == QLatin1String("ITEMS")) {
            // Text that is no number reads as 0 and so differs from the count of rows read.
            if (totalsRow[i].toInt() != items.size())
                ledger.problem(QStringLiteral("ITEMS %1 for %2 rows").arg(totalsRow[i]).arg(items.size()));
            continue;
        }
        if (totalsHeader[i] == QLatin1String("QTY")) {
            qint64 sum = 0;
            for (const Item& it : items)
                sum += it.qty;
            if (sum != milliOf(totalsRow[i]))
                ledger.problem(
                    QStringLiteral("the quantities sum to %1/1000, the total says %2").arg(sum).arg(totalsRow[i]));
            continue;
        }
        // A total that does not read as an amount is reported and left out of the map; the checks
        // below ask with contains() where its absence matters.
        if (const std::optional<qint64> v = paiseOf(totalsRow[i])) {
            totals.insert(totalsHeader[i], *v);
            ledger.note(QStringLiteral("total ") + totalsHeader[i], *v);
        } else {
            ledger.problem(QStringLiteral("the total %1 reads %2").arg(totalsHeader[i], totalsRow[i]));
        }
    }

    QList<qint64> amounts, discounts, taxes, taxable;
    qint64 grossMilli = 0;  // the rows' price x quantity, in thousandths of a paisa
    for (const Item& it : items) {
        amounts.append(it.amount);
        discounts.append(it.disc);
        taxes.append(it.tax);
        taxable.append(it.amount - it.tax);
        // Summed in thousandths and rounded at the end: three rows of 0.4 paisa give 1200 and
        // round to 1, while rounding each row would give 0. Division drops the fraction towards
        // zero, so half a paisa is added with the sum's own sign; -1500 becomes -2.
        grossMilli += it.price * it.qty;
        // A row's own arithmetic: the price times the quantity less the discount, with its tax
        // on top unless the price holds it. Price times quantity is not printed: the row's
        // discount and amount, shares of the sale's totals, stand within a paisa of it.
        const qint64 base = it.price * it.qty - 1000 * it.disc;
        const bool inclusive = std::llabs(base - 1000 * it.amount) < 1000;
        const bool onTop = std::llabs(base + 1000 * it.tax - 1000 * it.amount) < 1000;
        if (!inclusive && !onTop)
            ledger.problem(
                QStringLiteral("a row's AMT %1 is neither price x quantity - discount (%2) nor that with its tax")
                    .arg(money(it.amount), money((base + (base < 0 ? -500 : 500)) / 1000)));
    }
    // The total PRICE is the rows' price x quantity, summed and rounded once.
    if (totals.contains(QStringLiteral("PRICE")))
        ledger.equals(
            QStringLiteral("the rows' PRICE x QTY, summed, against the total PRICE"),
            (grossMilli + (grossMilli < 0 ? -500 : 500)) / 1000,
            totals.value(QStringLiteral("PRICE")));
    // A column that is not in the table gives 0 here and drops out of the sums.
    const qint64 cess = totals.value(QStringLiteral("CESS"));
    const qint64 addl = totals.value(QStringLiteral("ADD'L CESS"));
    if (totals.contains(QStringLiteral("DISC")))
        ledger.sumsTo(
            QStringLiteral("the rows' DISC against the total"), discounts, totals.value(QStringLiteral("DISC")));
    // The tax columns: VAT, or GST and IGST (a sale may hold lines of both).
    const qint64 taxTotal = totals.value(QStringLiteral("VAT")) + totals.value(QStringLiteral("GST"))
        + totals.value(QStringLiteral("IGST"));
    // The plain table has no tax column to add up.
    if (!plain)
        ledger.sumsTo(QStringLiteral("the rows' tax against the totals' tax"), taxes, taxTotal);
    if (totals.contains(QStringLiteral("CGST")) && totals.contains(QStringLiteral("SGST"))
        && totals.contains(QStringLiteral("GST")))
        ledger.equals(
            QStringLiteral("CGST + SGST against the GST"),
            totals.value(QStringLiteral("CGST")) + totals.value(QStringLiteral("SGST")),
            totals.value(QStringLiteral("GST")));
    if (!totals.contains(QStringLiteral("NET AMT"))) {
        ledger.problem(QStringLiteral("no NET AMT in the totals row"));
        return ledger;
    }
    const qint64 bill = totals.value(QStringLiteral("NET AMT"));
    // A row's AMT holds its tax but not the cess, so the cess totals are added before comparing
    // with the bill.
    QList<qint64> billParts = amounts;
    billParts << cess << addl;
    ledger.sumsTo(QStringLiteral("the rows' AMT with cess against the totals' NET AMT"), billParts, bill);

    // The remaining checks measure against the NET, so none of them can run without it.
    if (!net) {
        ledger.problem(QStringLiteral("no NET AMT read"));
        return ledger;
    }
    ledger.note(QStringLiteral("NET"), *net);
    // The figure beside the words goes before the one from the cess table. With neither, the sums
    // below take the rounding as zero.
    const std::optional<qint64> r = rounding ? rounding : cessRounding;
    if (r)
        ledger.note(QStringLiteral("ROUNDING OFF"), *r);
    // The taxable amounts, the taxes and the rounding make the NET.
    QList<qint64> netParts = taxable;
    // In a plain table the taxable parts are the whole amounts, as the rows' tax was set to 0.
    if (!plain)
        netParts << taxTotal;
    // The rounding is taken off the NET instead of being added to the parts: 240.00 and tax 43.20
    // make 283.20, and a NET of 283.00 with rounding -0.20 gives 283.00 + 0.20 = 283.20.
    netParts << cess << addl;
    ledger.sumsTo(
        QStringLiteral("taxable + taxes + cess against the NET less its rounding"), netParts, *net - r.value_or(0));
    ledger.equals(QStringLiteral("the totals' NET AMT with its rounding against the NET"), bill + r.value_or(0), *net);
    checkPreviousDue(ledger, due, including, net);

    // The phrase may be broken over several lines, so its parts are joined in reading order before
    // it is parsed.
    const QString wordText = words.join(QLatin1Char(' ')).simplified();
    // The words name amounts up to 9,999,999,999,999.99; beyond them the NET stands in figures.
    constexpr qint64 kLargestInWords = 999'999'999'999'999;
    // Words that do not parse are a problem, except when there are none and the NET is beyond the
    // limit. Words that do parse are compared whatever the size of the NET.
    if (const std::optional<qint64> w = wordsToPaise(wordText)) {
        ledger.note(QStringLiteral("words"), *w);
        ledger.equals(QStringLiteral("the words (") + wordText + QStringLiteral(") against the NET"), *w, *net);
    } else if (!(wordText.isEmpty() && std::llabs(*net) > kLargestInWords)) {
        ledger.problem(QStringLiteral("the words do not read as an amount: ") + wordText);
    }
    checkPaymentCodes(ledger, qrTexts, net);
    return ledger;
}

// --- 80 mm -------------------------------------------------------------------------------------

Ledger DocumentChecker::invoice80mm(const QString& layoutText, const QStringList& qrTexts)
{
    // Lines are sorted into headings, item figures, the payment line and labelled amounts; the
    // labelled ones go into f under the label's text. The sums below look them up by that text, so
    // a label must read the same in both places.
    Ledger ledger;
    const QStringList lines = layoutText.split(QLatin1Char('\n'));
    QList<qint64> amounts;
    // Stays -1 until a heading is read, and no item figures are taken before that. A heading that
    // begins with AMT is the mirrored layout, with the amount in the first cell instead of the
    // last.
    int amountColumn = -1;
    bool inclusive = false;
    QMap<QString, qint64> f;
    QString paymentLine;
    // Each label is matched against a whole line, so "CESS" does not pick up an "ADDITIONAL CESS"
    // line and the order of the list does not decide between them.
    static const QStringList labels = {
        QStringLiteral("INCLUDING PREV DUE:"),
        QStringLiteral("PREVIOUS DUE:"),
        QStringLiteral("PRICE TOTAL"),
        QStringLiteral("SUB TOTAL"),
        QStringLiteral("DISCOUNT"),
        QStringLiteral("ADDITIONAL CESS"),
        QStringLiteral("CESS"),
        QStringLiteral("ROUNDING OFF"),
        QStringLiteral("NET AMT"),
        QStringLiteral("GST (INCL)"),
        QStringLiteral("IGST (INCL)"),
        QStringLiteral("SGST (INCL)"),
        QStringLiteral("UTGST (INCL)"),
        QStringLiteral("CGST (INCL)"),
        QStringLiteral("VAT (INCL)"),
        QStringLiteral("IGST"),
        QStringLiteral("SGST"),
        QStringLiteral("UTGST"),
        QStringLiteral("CGST"),
        QStringLiteral("GST"),
        QStringLiteral("VAT")};
    for (const QString& line : lines) {
        const QStringList t = tokens(line);
        if (t.isEmpty())
            continue;
        // A heading has PRICE and AMT and no word beyond the four column names, so an item whose
        // name holds one of them is not taken for it.
        bool header = t.contains(QStringLiteral("PRICE")) && t.contains(QStringLiteral("AMT"));
        for (const QString& w : t)
            header = header
                && (w == QLatin1String("PRICE") || w == QLatin1String("DISC") || w == QLatin1String("QTY")
                    || w == QLatin1String("AMT"));
        if (header) {
            // A wrong number of headings is reported, but the line still sets the amount's column
            // so that the rows can be read.
            if (t.size() != 4)
                ledger.problem(
                    QStringLiteral("the item header has %1 headings over 4 value cells: ").arg(t.size())
                    + line.simplified());
            amountColumn = t.first() == QLatin1String("AMT") ? 0 : 3;
            continue;
        }
        // Just four tokens that are all figures make a row; lines of the item's name fall through
        // to the tests below.
        if (amountColumn >= 0 && t.size() == 4) {
            bool all = true;
            for (const QString& w : t)
                all = all && (isAmount(w) || isQuantity(w));
            if (all) {
                amounts.append(*paiseOf(t[amountColumn]));
                continue;
            }
        }
        if (line.contains(QLatin1String("PAID: "))) {
            paymentLine = line;
            continue;
        }
        // Without a tax system the net stands alone, without its label.
        if (f.contains(QStringLiteral("SUB TOTAL")) && !f.contains(QStringLiteral("NET AMT")) && t.size() == 1
            && isAmount(t[0])) {
            // Accepted after the SUB TOTAL and while there is no NET AMT, so a lone amount
            // elsewhere is not mistaken for it.
            f.insert(QStringLiteral("NET AMT"), *paiseOf(t[0]));
            ledger.note(QStringLiteral("NET AMT"), *paiseOf(t[0]));
            continue;
        }
        for (const QString& label : labels) {
            if (const std::optional<qint64> v = labelled(line, label)) {
                f.insert(label, *v);
                ledger.note(label, *v);
                // One inclusive tax label settles it for the whole invoice: the taxes are then
                // looked up under their "(INCL)" names and kept out of the sum for the NET.
                inclusive = inclusive || label.endsWith(QLatin1String("(INCL)"));
                break;
            }
        }
    }
    if (amounts.isEmpty())
        ledger.problem(QStringLiteral("no item figures read"));
    if (!f.contains(QStringLiteral("SUB TOTAL")) || !f.contains(QStringLiteral("NET AMT"))) {
        ledger.problem(QStringLiteral("no SUB TOTAL or NET AMT read"));
        return ledger;
    }
    const qint64 sub = f.value(QStringLiteral("SUB TOTAL"));
    const qint64 net = f.value(QStringLiteral("NET AMT"));
    ledger.sumsTo(QStringLiteral("the items' AMT against the SUB TOTAL"), amounts, sub);
    // The SUB TOTAL already has the discount taken off, so adding it back gives the price: 240.00
    // + 10.00 = 250.00.
    if (f.contains(QStringLiteral("PRICE TOTAL")))
        ledger.sumsTo(
            QStringLiteral("SUB TOTAL + DISCOUNT against the PRICE TOTAL"),
            {sub, f.value(QStringLiteral("DISCOUNT"))},
            f.value(QStringLiteral("PRICE TOTAL")));
    const QString incl = inclusive ? QStringLiteral(" (INCL)") : QString();
    const qint64 gst = f.value(QStringLiteral("GST") + incl);
    const qint64 central = f.value(QStringLiteral("CGST") + incl);
    // The second half of the GST goes by either name; the one that is absent counts as 0.
    const qint64 state = f.value(QStringLiteral("SGST") + incl) + f.value(QStringLiteral("UTGST") + incl);
    if (f.contains(QStringLiteral("GST") + incl) && (central || state))
        ledger.equals(QStringLiteral("CGST + SGST against the GST"), central + state, gst);
    // With inclusive prices the SUB TOTAL holds the tax: 118.00 with 18.00 of GST in it makes a
    // NET of 118.00. Otherwise 100.00 and 18.00 are added to reach the same NET.
    QList<qint64> parts{sub};
    if (!inclusive)
        parts << gst << f.value(QStringLiteral("IGST")) << f.value(QStringLiteral("VAT"));
    parts << f.value(QStringLiteral("CESS")) << f.value(QStringLiteral("ADDITIONAL CESS"))
          << f.value(QStringLiteral("ROUNDING OFF"));
    ledger.sumsTo(QStringLiteral("SUB TOTAL + taxes + cess + rounding against the NET"), parts, net);
    // f.value() gives 0 for a missing label, which would pass for a printed zero. The check of the
    // dues has to know the difference.
    auto value = [&f](const char* label) -> std::optional<qint64> {
        const auto at = f.constFind(QString::fromLatin1(label));
        return at == f.cend() ? std::nullopt : std::optional<qint64>(*at);
    };
    checkPreviousDue(ledger, value("PREVIOUS DUE:"), value("INCLUDING PREV DUE:"), net);
    checkPaymentLine(ledger, paymentLine, net);
    checkPaymentCodes(ledger, qrTexts, net);
    return ledger;
}

// --- Receipts ----------------------------------------------------------------------------------

Ledger DocumentChecker::receipt(const QString& decodedText, const QStringList& qrTexts)
{
    // The text comes from a decoded print stream, so it is first cut down to the printed lines and
    // the payment codes. Those lines are then read in order, with some state kept for items,
    // headings and figures that wrap onto a following line.
    Ledger ledger;
    // The text stands between the first bar and the last one on the line, so a bar within the
    // printed text is kept.
    static const QRegularExpression printed(QStringLiteral("^\\s*\\d+\\|(.*)\\|( \\(no line feed\\))?$"));
    static const QRegularExpression qr(QStringLiteral("^\\[qr print module \\d+\\] (.*)$"));
    QStringList texts;
    QStringList codes = qrTexts;
    // Codes handed in by the caller replace those in the decoded text; taking both would check the
    // same code twice.
    const bool codesGiven = !qrTexts.isEmpty();
    for (const QString& line : decodedText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = printed.match(line);
        if (m.hasMatch())
            texts.append(m.captured(1));
        else if (const QRegularExpressionMatch q = qr.match(line); q.hasMatch() && !codesGiven)
            codes.append(q.captured(1));
    }

    QList<qint64> amounts;
    bool inItems = false;
    // A wide item table stands on several lines a row, its heading as well.
    int headingLines = 0;
    // The heading runs from a line beginning with "MRP" to one ending in "AMOUNT", which may be
    // the same line. The number of lines it takes is also the number each row takes.
    bool inHeading = false;
    QStringList rowTokens;
    int rowLines = 0;
    QMap<QString, qint64> f;
    QString countLine;
    QString paymentLine;
    // A label whose figure had no room beside it stands on the line before the figure.
    QString pendingLabel;
    QString previous;
    static const QRegularExpression countTax(QStringLiteral("^(I?GST|VAT):"));
    static const QRegularExpression cessLabel(QStringLiteral("^(\\d+\\.\\d{2}% )?CESS AMOUNT:$"));
    for (const QString& text : texts) {
        const QString simple = text.simplified();
        const QStringList t = tokens(simple);
        const QString before = previous;
        // Set before blank lines are skipped, so a blank line in between parts a figure from its
        // label and a continuation from its first line.
        previous = simple;
        if (t.isEmpty())
            continue;
        if (t.first() == QLatin1String("MRP") || inHeading) {
            ++headingLines;
            inHeading = t.last() != QLatin1String("AMOUNT");
            inItems = !inHeading;
            continue;
        }
        // Ends the items but not this line's turn: it still has to be read below as a label with
        // its figure.
        if (simple.startsWith(QLatin1String("SUB TOTAL:")))
            inItems = false;
        if (inItems) {
            bool all = true;
            for (const QString& w : t)
                all = all && (isAmount(w) || isQuantity(w) || w.endsWith(QLatin1Char('%')));
            // A line with other words, such as a name, cannot be part of the figures, so a
            // half-gathered row is dropped and counting starts afresh.
            if (!all) {
                rowTokens.clear();
                rowLines = 0;
                continue;
            }
            rowTokens += t;
            // With a heading of two lines, the figures of two lines are joined before the last of
            // them is taken as the row's amount.
            if (++rowLines == headingLines) {
                if (rowTokens.size() >= 3)
                    amounts.append(*paiseOf(rowTokens.last()));
                rowTokens.clear();
                rowLines = 0;
            }
            continue;
        }
        if (simple.startsWith(QLatin1String("ITEM"))) {
            countLine = simple;
            continue;
        }
        // The tax that belongs to the count had no room beside it. Joined with a blank, the line
        // has the shape that countGst looks for at its end.
        if (countTax.match(simple).hasMatch() && before == countLine) {
            countLine += QLatin1Char(' ') + simple;
            continue;
        }
        if (simple.startsWith(QLatin1String("PAID: "))) {
            paymentLine = simple;
            continue;
        }
        // Rejoins a payment broken in two, so that "PAID: 100.00" and "CHANGE 5.00" become the
        // single line checkPaymentLine matches.
        if (!paymentLine.isEmpty() && before == paymentLine
            && (simple.startsWith(QLatin1String("CHANGE ")) || simple.startsWith(QLatin1String("DUE: ")))) {
            paymentLine += QLatin1Char(' ') + simple;
            continue;
        }
        // Worked out before pendingLabel is set for this line, because it depends on the label
        // left by the line before.
        const bool alone = t.size() == 1 && paiseOf(t[0]) && !pendingLabel.isEmpty() && before == pendingLabel;
        // A line that does not end in an amount may be a label waiting for its figure; one that
        // does leaves nothing waiting.
        pendingLabel = paiseOf(t.last()) ? QString() : simple;
        if ((t.size() < 2 && !alone) || !paiseOf(t.last()))
            continue;
        // The label keeps its colon: "SUB TOTAL: 250.00" is stored under "SUB TOTAL:". The lookups
        // below must spell it the same way.
        QString label = alone ? before : t.mid(0, t.size() - 1).join(QLatin1Char(' '));
        // Drops the rate in front, so "12.00% CESS AMOUNT:" is found under the plain name "CESS".
        if (cessLabel.match(label).hasMatch())
            label = QStringLiteral("CESS");
        f.insert(label, *paiseOf(t.last()));
        ledger.note(label, *paiseOf(t.last()));
    }
    if (amounts.isEmpty())
        ledger.problem(QStringLiteral("no item lines read"));
    if (!f.contains(QStringLiteral("SUB TOTAL:")) || !f.contains(QStringLiteral("NET"))) {
        ledger.problem(QStringLiteral("no SUB TOTAL or NET read"));
        return ledger;
    }
    const qint64 sub = f.value(QStringLiteral("SUB TOTAL:"));
    const qint64 discount = f.value(QStringLiteral("DISCOUNT:"));
    const qint64 net = f.value(QStringLiteral("NET"));
    // Here the SUB TOTAL stands before the discount, unlike on the 80 mm invoice: amounts of
    // 240.00 and a discount of 10.00 must print 250.00.
    QList<qint64> lineParts = amounts;
    lineParts << discount;
    ledger.sumsTo(QStringLiteral("the items' AMOUNT + DISCOUNT against the SUB TOTAL"), lineParts, sub);

    // The GST the item count names, against its halves.
    static const QRegularExpression countGst(QStringLiteral("(?:^|\\s)(I?GST|VAT):([+-]?\\d+\\.\\d{2})$"));
    const QRegularExpressionMatch c = countGst.match(countLine);
    const qint64 central = f.value(QStringLiteral("CGST:"));
    const qint64 state = f.value(QStringLiteral("SGST:")) + f.value(QStringLiteral("UTGST:"));
    // Just the GST splits into halves; an IGST or VAT in the count line has none to compare.
    if (c.hasMatch() && c.captured(1) == QLatin1String("GST") && (central || state)) {
        ledger.note(QStringLiteral("GST"), *paiseOf(c.captured(2)));
        ledger.equals(QStringLiteral("CGST + SGST against the GST"), central + state, *paiseOf(c.captured(2)));
    }

    QList<qint64> parts;
    const bool taxed = f.contains(QStringLiteral("TAXABLE")) || f.contains(QStringLiteral("TAXABLE:"));
    if (taxed) {
        // The label occurs with and without a colon. The absent one gives 0, so the sum is the
        // figure that was printed.
        parts << f.value(QStringLiteral("TAXABLE")) + f.value(QStringLiteral("TAXABLE:"));
        if (central || state)
            parts << central + state;
        parts << f.value(QStringLiteral("IGST:")) << f.value(QStringLiteral("VAT:")) << f.value(QStringLiteral("GST:"));
    } else {
        // Without a taxable figure the discount still has to come off the SUB TOTAL: 250.00 less
        // 10.00 leaves 240.00 before cess and rounding.
        parts << sub << -discount;
    }
    parts << f.value(QStringLiteral("CESS")) << f.value(QStringLiteral("ADDITIONAL CESS:"))
          << f.value(QStringLiteral("ROUNDING OFF:"));
    ledger.sumsTo(QStringLiteral("taxable + taxes + cess + rounding against the NET"), parts, net);
    auto value = [&f](const char* label) -> std::optional<qint64> {
        const auto at = f.constFind(QString::fromLatin1(label));
        return at == f.cend() ? std::nullopt : std::optional<qint64>(*at);
    };
    checkPreviousDue(ledger, value("PREV DUE:"), value("INCLUDING PREV DUE:"), net);
    checkPaymentLine(ledger, paymentLine, net);
    checkPaymentCodes(ledger, codes, net);
    return ledger;
}

}  // namespace nv::test
