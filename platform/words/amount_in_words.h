#pragma once

#include <QString>

namespace nv {

// How an amount is named in words: in rupees and paise (a business in India), or as whole
// units and hundredths without a currency (any other).
enum class WordsCurrency { Rupees, Units };

// An amount in English words in the Indian numbering, as Indian invoices write it: Thousand,
// Lakh and Crore without a plural "s", "and" after a hundred that has units after it, a count
// of crores above 99 itself in words ("One Hundred Crore"). In rupees: "One Thousand Two
// Hundred and Thirty Four Rupees and Fifty Paise", "One Rupee", "One Paisa"; in units: "One
// Thousand One Hundred and Eighty One and 50/100". The paise come from the amount written with
// 2 decimals, as it is printed (1.005 reads 1.01). Below 0 the words of the amount without its
// sign follow "Minus". Up to 9,999,999,999,999.99; beyond that (and for an amount that is not
// finite) no words: the empty text, the amount standing in figures alone. Not a number reads
// as 0.
QString amountInWords(double amount, WordsCurrency currency = WordsCurrency::Rupees);

// The line a document prints: the words in capitals, blanks run together, " ONLY" after them;
// empty where there are no words.
QString amountInWordsLine(double amount, WordsCurrency currency = WordsCurrency::Rupees);

// Rupees for a business in India: the telephone country code "91", or none with the GST tax
// system (an Indian GST registration); units for any other.
WordsCurrency wordsCurrencyOf(const QString& countryCode, const QString& taxSystem);

}  // namespace nv
