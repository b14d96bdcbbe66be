#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Reads back what a printed document of a sale says about its money and checks that it adds
// up, as an examiner would with the printed text alone: its lines sum to its totals, CGST and
// SGST make the GST, the taxable amount, the taxes and the rounding make the NET, the words
// say the NET, and every UPI payment code asks for the NET.
//
//   const auto check = DocumentChecker::invoiceA4(pdf::text(bytes, true), pdf::qrCodes(bytes, pages));
//   QVERIFY2(check.ok(), qPrintable(check.report()));
//
// The texts it reads: `pdftotext -layout` of an A4 tax invoice or estimate, or of an 80 mm
// invoice, and the decoded text of a receipt (escpos::decodeToText). The QR texts are what
// zbarimg reads from a rendering of the document (pdf_tools.h qrCodes, or qrCodesIn on a
// receipt's paper picture).
//
// Amounts are compared in whole paise, exactly: printed parts add up to their printed total
// with no paisa over or short (Ledger::sumsTo), and two figures that are one amount (CGST +
// SGST against the GST, the words against the NET) are equal. "INCLUDING PREV DUE" is the
// previous due and the NET.
namespace nv::test {

// Problems found, one text each, with the figures read.
class Ledger {
public:
    // `parts` summed against `total`, to the paisa.
    void sumsTo(const QString& what, const QList<qint64>& parts, qint64 total);
    void equals(const QString& what, qint64 a, qint64 b);
    void problem(const QString& text) { m_problems.append(text); }
    // A figure read, kept for the report.
    void note(const QString& name, qint64 paise) { m_figures.insert(name, paise); }

    const QStringList& problems() const { return m_problems; }
    const QMap<QString, qint64>& figures() const { return m_figures; }
    std::optional<qint64> figure(const QString& name) const;
    bool ok() const { return m_problems.isEmpty(); }
    // The problems, then the figures read.
    QString report() const;

private:
    QStringList m_problems;
    QMap<QString, qint64> m_figures;
};

struct DocumentChecker {
    // pdftotext -layout of an A4 tax invoice or estimate (every page).
    static Ledger invoiceA4(const QString& layoutText, const QStringList& qrTexts);
    // pdftotext -layout of the counter's 80 mm invoice.
    static Ledger invoice80mm(const QString& layoutText, const QStringList& qrTexts);
    // The decoded text of a receipt (lines as "  7|TEXT|", commands in brackets). Its UPI code
    // is read from `qrTexts`, or from the decoded QR data when none are given.
    static Ledger receipt(const QString& decodedText, const QStringList& qrTexts = {});

    // --- The pieces, for other documents ----------------------------------------------------

    // "1180.50", "-0.40", "+0.50" in paise; none for anything else.
    static std::optional<qint64> paiseOf(const QString& number);
    // The amount an amount in words names: Indian English ("ONE LAKH FIFTY THOUSAND RUPEES AND
    // ONE PAISA ONLY", "MINUS FIVE RUPEES ONLY") or the form without a currency ("ONE THOUSAND
    // AND 50/100 ONLY"). None when it is not such a text.
    static std::optional<qint64> wordsToPaise(const QString& words);
    // The am= of a "upi://pay?" link in paise; none when it is not a payment link or has no
    // amount.
    static std::optional<qint64> upiAmount(const QString& link);
    // The texts zbarimg reads from a picture (a receipt's paper).
    static QStringList qrCodesIn(const QImage& picture);
};

}  // namespace nv::test
