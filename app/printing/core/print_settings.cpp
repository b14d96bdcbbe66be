/*
 * Moves the print settings between the preference store, the program's memory and the texts of the
 * settings screen. Start-up fills memory straight from the store; the screen reads a form, edits
 * it and has it checked before saving. Some choices, such as pictures, colours and the paper feed,
 * are saved from memory and not from the form, so memory must be current by then. The tick and
 * reset functions change the form and memory but leave the store alone until a save.
 */
#include "printing/core/print_settings.h"

#include "platform/ids/time_ordered_id.h"
#include "platform/json/json_reader.h"
#include "printing/core/global_printers.h"
#include "shell/api/action_call.h"
#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"

#include <array>

namespace nv {

namespace {

const QString kHeaderLogoPath = QStringLiteral("header_logo_path");
const QString kHeaderPdfLogoPath = QStringLiteral("header_pdf_logo_path");
const QString kSealPath = QStringLiteral("seal_signature_image_path");
const QString kLogoAlign = QStringLiteral("pdf_logo_align");
const QString kPrintName = QStringLiteral("print_business_name");
const QString kPrintDescription = QStringLiteral("print_business_description");
const QString kTokenNumber = QStringLiteral("token_number");
const QString kShiftId = QStringLiteral("shift_id");
const QString kFooter1 = QStringLiteral("footer_text1");
const QString kFooter2 = QStringLiteral("footer_text2");
const QString kBillCopies = QStringLiteral("receipt_print_copies");
const QString kOrderSlipCopies = QStringLiteral("kot_print_copies");
const QString kPaperFeed = QStringLiteral("thermal_paper_feed");
const QString kPaperCut = QStringLiteral("thermal_paper_cut");
const QString kOrderSlipName = QStringLiteral("selected_kot_printer_name");
const QString kOrderSlipAddress = QStringLiteral("selected_kot_printer_address");

// The colour keys in the order they are saved, with their variables.
struct ColorKey {
    // A key paired with a member pointer lets one loop read the colours and another write them, so
    // a colour added to the table is covered by both.
    const char* key;
    quint32 PrintColors::*field;
};
constexpr std::array<ColorKey, 6> kColorKeys{{
    {"print_business_name_color", &PrintColors::globalBusinessNameColor},
    {"print_business_description_color", &PrintColors::globalBusinessDescriptionColor},
    {"print_pdf_title_color", &PrintColors::globalPdfTitleColor},
    {"print_pdf_normal_color", &PrintColors::globalPdfNormalColor},
    {"print_pdf_border_line_color", &PrintColors::globalPdfBorderLineColor},
    {"print_pdf_table_header_cell_color", &PrintColors::globalPdfTableHeaderColor},
}};

// The fallback is for a key that yields no text; a stored empty text is kept as it is.
QString text(const SharedPreferences& store, const QString& key, const QString& fallback = {})
{
    return storedText(store, key).value_or(fallback);
}

qint64 integer(const SharedPreferences& store, const QString& key, qint64 fallback)
{
    return storedInteger(store, key).value_or(fallback);
}

// Rows read alike at start and by the screen: the pictures, the alignment, the print flags,
// the colours and the cut.
void readShared(const SharedPreferences& store, PrintSettings::Memory memory)
{
    AppData& app = memory.app;
    app.globalHeaderLogoPath = text(store, kHeaderLogoPath);
    app.globalHeaderPdfLogoPath = text(store, kHeaderPdfLogoPath);
    app.globalSealSignatureImagePath = text(store, kSealPath);
    app.globalPdfLogoAlign = text(store, kLogoAlign, QStringLiteral("center"));
    app.globalPrintBusinessName = storedFlag(store, kPrintName, true);
    app.globalPrintBusinessDescription = storedFlag(store, kPrintDescription, true);
    // Missing colours take the built-in defaults, not the values now in memory, so reading again
    // drops colour changes that were never saved.
    const PrintColors defaults;
    for (const ColorKey& c : kColorKeys)
        memory.colors.*c.field = static_cast<quint32>(integer(store, QLatin1String(c.key), defaults.*c.field));
    memory.printers.globalThermalPrintCut = storedFlag(store, kPaperCut, false);
}

QString numberText(qint64 value)
{
    return QString::number(value);
}

// Each call gives a new id, which marks the start of a new run of token numbers.
QString newShiftId()
{
    return ids::next64(ids::Case::Lower);
}

}  // namespace

const QString& PrintSettings::tokenPattern()
{
    // Allows an empty text, "0", or one to five digits without a leading zero: "99999" passes,
    // "007" does not.
    static const QString pattern = QStringLiteral("^$|^(0|([1-9][0-9]{0,4}))$");
    return pattern;
}

const QString& PrintSettings::countPattern()
{
    // Limits the typing to two digits at most. It lets through "", "0" and "99", so the real range
    // is left to check().
    static const QString pattern = QStringLiteral("^[0-9]{0,2}$");
    return pattern;
}

// The footers fall back to what AppData already holds, so texts set there before this call survive
// when nothing is stored.
void PrintSettings::readAtStart(const SharedPreferences& store, Memory memory)
{
    readShared(store, memory);
    AppData& app = memory.app;
    app.globalTokenNumber = integer(store, kTokenNumber, 0);
    app.globalShiftId = text(store, kShiftId);
    app.globalFooterText1 = text(store, kFooter1, app.globalFooterText1);
    app.globalFooterText2 = text(store, kFooter2, app.globalFooterText2);
    memory.printers.globalThermalPaperFeed = integer(store, kPaperFeed, kDefaultPaperFeed);
}

// Fills memory with the shared rows and the order slip printer, while token, footers, copies and
// feed go into the form alone. Edits to those fields therefore leave memory untouched until they
// are checked or saved.
PrintSettingsForm PrintSettings::readForScreen(const SharedPreferences& store, Memory memory)
{
    readShared(store, memory);
    memory.printers.globalKOTPrinterName = text(store, kOrderSlipName);
    memory.printers.globalKOTPrinterAddress = text(store, kOrderSlipAddress);
    PrintSettingsForm form;
    form.tokenNumber = numberText(integer(store, kTokenNumber, 0));
    form.footerText1 = text(store, kFooter1, memory.app.globalFooterText1);
    form.footerText2 = text(store, kFooter2, memory.app.globalFooterText2);
    form.billCopies = numberText(integer(store, kBillCopies, kDefaultBillCopies));
    form.orderSlipCopies = numberText(integer(store, kOrderSlipCopies, kDefaultOrderSlipCopies));
    form.paperFeed = numberText(integer(store, kPaperFeed, kDefaultPaperFeed));
    return form;
}

std::optional<qint64> PrintSettings::countOf(const QString& text)
{
    // Eighteen digits always fit in a qint64, so the sum below cannot overflow. Empty text is no
    // number, which is why callers decide for themselves what it means.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    // Only the ASCII digits count; a sign, a blank or an Arabic digit makes the whole text
    // invalid. "12" is built as 1, then 1 * 10 + 2, and "07" gives 7.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool PrintSettings::isTicked(const QString& text)
{
    // Empty or unreadable text counts as 0 and so as not ticked.
    return countOf(text).value_or(0) > 0;
}

// Checks the feed and both copy counts and gives a message for each one refused. It also has
// effects: a valid feed goes into memory even if another field fails, and empty order slip copies
// become "0" in the form. save() takes the feed from memory, so a feed typed in the form is stored
// only if this ran first.
PrintSettingsCheck PrintSettings::check(PrintSettingsForm& form, Memory memory)
{
    PrintSettingsCheck result;
    const QString maximum =
        L10n::pick(QStringLiteral("10 is the maximum value"), QStringLiteral("10 هو القيمة القصوى"));

    const std::optional<qint64> feed = countOf(form.paperFeed);
    if (feed && *feed > 0 && *feed <= kMaxCount)
        memory.printers.globalThermalPaperFeed = *feed;
    else
        result.paperFeed = L10n::pick(
            QStringLiteral("Enter a valid paper feed value below 10"),
            QStringLiteral("أدخل قيمة تغذية ورق صالحة أقل من 10"));

    const std::optional<qint64> bill = countOf(form.billCopies);
    // Text that is not a number gets the same message as 0.
    if (!bill || *bill == 0)
        result.billCopies = L10n::pick(QStringLiteral("1 is the minimum value"), QStringLiteral("1 هو القيمة الدنيا"));
    else if (*bill > kMaxCount)
        result.billCopies = maximum;

    if (form.orderSlipCopies.isEmpty())
        form.orderSlipCopies = QStringLiteral("0");
    // Unlike the bill, order slips may be 0, which needs no printer. Empty text was replaced
    // above, so no value here means characters that are not digits, or too many of them.
    const std::optional<qint64> slips = countOf(form.orderSlipCopies);
    if (!slips || *slips > kMaxCount)
        result.orderSlipCopies = maximum;
    else if (*slips != 0 && !memory.printers.globalKOTPrinterAddress)
        result.orderSlipCopies =
            L10n::pick(QStringLiteral("Select the order slip printer"), QStringLiteral("اختيار طابعة إيصال الطلب"));
    return result;
}

// Saves the settings as one store update. The numbers are parsed first, so an unreadable one
// returns false with nothing written; an empty token or order slip count stands for 0, an empty
// bill count is refused. Limits are not tested again here.
bool PrintSettings::save(SharedPreferences& store, Memory memory, const PrintSettingsForm& form)
{
    const std::optional<qint64> token = form.tokenNumber.isEmpty() ? 0 : countOf(form.tokenNumber);
    const std::optional<qint64> bill = countOf(form.billCopies);
    const std::optional<qint64> slips = form.orderSlipCopies.isEmpty() ? 0 : countOf(form.orderSlipCopies);
    if (!token || !bill || !slips)
        return false;

    const AppData& app = memory.app;
    const GlobalPrinters& printers = memory.printers;
    QList<std::pair<QString, PreferenceValue>> writes{
        {kHeaderLogoPath, app.globalHeaderLogoPath},
        {kHeaderPdfLogoPath, app.globalHeaderPdfLogoPath},
        {kSealPath, app.globalSealSignatureImagePath},
        {kLogoAlign, app.globalPdfLogoAlign},
        {kPrintName, app.globalPrintBusinessName},
        {kPrintDescription, app.globalPrintBusinessDescription},
        {kPaperFeed, printers.globalThermalPaperFeed},
        {kPaperCut, printers.globalThermalPrintCut},
    };
    // Colours are unsigned 32-bit values and are widened to qint64, the integer type the readers
    // get back, so a full alpha byte does not turn them negative.
    for (const ColorKey& c : kColorKeys)
        writes.append({QLatin1String(c.key), static_cast<qint64>(memory.colors.*c.field)});
    writes.append({kTokenNumber, *token});
    writes.append({kShiftId, app.globalShiftId});
    writes.append({kFooter1, form.footerText1});
    writes.append({kFooter2, form.footerText2});
    writes.append({kBillCopies, *bill});
    writes.append({kOrderSlipCopies, *slips});
    QStringList removals;
    // An unset address and an empty one both mean no order slip printer. Its two rows are then
    // removed, so that a printer chosen earlier does not come back at the next reading.
    const bool orderSlipPrinter = printers.globalKOTPrinterAddress && !printers.globalKOTPrinterAddress->isEmpty();
    if (orderSlipPrinter) {
        writes.append({kOrderSlipName, printers.globalKOTPrinterName.value_or(QString())});
        writes.append({kOrderSlipAddress, *printers.globalKOTPrinterAddress});
    } else {
        removals = {kOrderSlipName, kOrderSlipAddress};
    }
    // Memory follows only after the store has taken the update; on failure the token, the footers
    // and the printer flag keep their former values.
    if (!store.update(writes, removals))
        return false;

    memory.printers.globalKotPrinterSelected = orderSlipPrinter;
    memory.app.globalTokenNumber = *token;
    memory.app.globalFooterText1 = form.footerText1;
    memory.app.globalFooterText2 = form.footerText2;
    return true;
}

// Switches token numbering on or off. Zero becomes "1" with a new shift id, and any number above
// zero, say "7", becomes "0" with the id cleared. An empty text is first made "0" and then goes
// through the next test as well, so it ends as "1" with a new id.
void PrintSettings::tapTokenTick(PrintSettingsForm& form, AppData& app)
{
    if (form.tokenNumber.isEmpty()) {
        form.tokenNumber = QStringLiteral("0");
        app.globalShiftId.clear();
    }
    if (countOf(form.tokenNumber).value_or(0) == 0) {
        form.tokenNumber = QStringLiteral("1");
        app.globalShiftId = newShiftId();
    } else {
        form.tokenNumber = QStringLiteral("0");
        app.globalShiftId.clear();
    }
}

// Starts the numbering again at 1 under a new shift id. Exactly "0" means numbering is off and is
// left so, while an empty text does start at 1.
void PrintSettings::resetToken(PrintSettingsForm& form, AppData& app)
{
    if (form.tokenNumber == QLatin1String("0"))
        return;
    form.tokenNumber = QStringLiteral("1");
    app.globalShiftId = newShiftId();
}

// Flips the copies between "0" and "1"; a higher count such as "3" goes to "0". The address is
// forgotten either way, so after ticking, check() asks for a printer until one is chosen again.
void PrintSettings::tapOrderSlipTick(PrintSettingsForm& form, GlobalPrinters& printers)
{
    printers.globalKOTPrinterAddress.reset();
    if (form.orderSlipCopies.isEmpty())
        form.orderSlipCopies = QStringLiteral("0");
    form.orderSlipCopies = countOf(form.orderSlipCopies).value_or(0) == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// Asks the server for the last invoice number of the current business. An empty optional means the
// call failed or the answer could not be read, which a caller can tell apart from a number that is
// an empty text.
QCoro::Task<std::optional<QString>> PrintSettings::fetchLastInvoiceNo()
{
    const AppData& app = appData();
    const ActionResult result = co_await postAction(
        requestBody(app.globalAuth, "client_id", app.globalClientId, app.globalBusinessId),
        QStringLiteral("get-last-sales-invoice-no"));
    if (!result.succeeded())
        co_return std::nullopt;
    // Errors thrown while reading the answer end here as no number and do not reach the awaiting
    // caller. The text is converted by its length because a string_view need not end in a null.
    try {
        const std::string_view number = json::memberText(answerObject(result.body), "invoice_no");
        co_return QString::fromUtf8(number.data(), static_cast<qsizetype>(number.size()));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace nv
