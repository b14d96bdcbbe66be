#pragma once

#include "printing/core/print_colors.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace nv {

class AppData;
class GlobalPrinters;
class SharedPreferences;

// What the invoice settings screen keeps in its own text fields until a save.
struct PrintSettingsForm {
    QString paperFeed;
    QString tokenNumber;
    QString footerText1;
    QString footerText2;
    QString billCopies;
    QString orderSlipCopies;
};

// The messages of the checks run before a save, one for each field that failed.
struct PrintSettingsCheck {
    std::optional<QString> paperFeed;
    std::optional<QString> billCopies;
    std::optional<QString> orderSlipCopies;

    bool passed() const { return !paperFeed && !billCopies && !orderSlipCopies; }
};

// The invoice print settings: 22 keys of the settings store, the fields in memory that hold
// them (in AppData, GlobalPrinters and PrintColors), their reads, checks and save.
class PrintSettings {
public:
    // Where the settings live in memory.
    struct Memory {
        AppData& app;
        PrintColors& colors;
        GlobalPrinters& printers;
    };

    static constexpr qint64 kDefaultPaperFeed = 3;
    static constexpr qint64 kDefaultBillCopies = 1;
    static constexpr qint64 kDefaultOrderSlipCopies = 0;
    static constexpr qint64 kMaxCount = 10;

    // What the fields admit while typing: the token field whole numbers of up to five digits,
    // the feed and copy fields up to two digits (empty included: the checks judge that).
    static const QString& tokenPattern();
    static const QString& countPattern();

    // At start: the pictures, the alignment, both print flags, the colours, the token
    // counter, the shift id, the footers (a missing one keeps its field), the feed and the cut.
    static void readAtStart(const SharedPreferences& store, Memory memory);
    // Each time the screen opens: the pictures, the alignment, both print flags, the colours,
    // the cut and the order-slip printer go into memory; the token, the footers, the copies
    // and the feed come back for the screen's fields (a missing footer: its field's text).
    static PrintSettingsForm readForScreen(const SharedPreferences& store, Memory memory);

    // The checks of UPDATE, over every field. A feed that passes goes into memory at once;
    // an empty order-slip count becomes "0".
    static PrintSettingsCheck check(PrintSettingsForm& form, Memory memory);

    // Writes every setting and removes the order-slip keys when there is no order-slip
    // printer, in one transaction; then takes the token counter, the footers and whether an
    // order-slip printer is chosen into memory. False, with nothing written or changed, when
    // a count of the form is not a whole number or the store refused.
    static bool save(SharedPreferences& store, Memory memory, const PrintSettingsForm& form);

    // A count field's number: digits only ("00" is 0); none for anything else.
    static std::optional<qint64> countOf(const QString& text);
    // A tick box in front of a count shows ticked unless its count is empty or 0.
    static bool isTicked(const QString& text);

    // The token tick box: off turns numbering on at 1 with a new shift id, on turns it off
    // (0, no shift id).
    static void tapTokenTick(PrintSettingsForm& form, AppData& app);
    // The token reset: numbering that is on starts again at 1 with a new shift id.
    static void resetToken(PrintSettingsForm& form, AppData& app);
    // The order-slip tick box: forgets the order-slip printer and turns 0 into 1, any other
    // count into 0.
    static void tapOrderSlipTick(PrintSettingsForm& form, GlobalPrinters& printers);

    // The business's last invoice number from the service; none on any failure.
    static QCoro::Task<std::optional<QString>> fetchLastInvoiceNo();
};

}  // namespace nv
