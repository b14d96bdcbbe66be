#pragma once

#include <QString>

namespace nv {

// An amount in English words in the Indian numbering (lakhs and crores): "One Thousand Two
// Hundred and Thirty Four Rupees and Fifty Paise". The paise come from the amount written with
// 2 decimals, as it is printed (1.005 reads 1.01: "One Rupees and One Paise"). Below 0 it gives
// "Zero", above 999,999,999 "Number is too large".
QString amountInWords(double amount);

// The line a document prints: the words in capitals, blanks run together, " ONLY" after them.
QString amountInWordsLine(double amount);

}  // namespace nv
