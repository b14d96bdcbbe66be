/*
 * Opens the program's one settings store and words what its opening, a failed operation or a
 * recovery has to tell the user, in English or Arabic. initialize() runs first: it hooks into the
 * store's recoveries, opens the file and leaves the resulting text, possibly empty, in a variable
 * of this namespace that problem() reads. Damage met later, by a write, replaces that text and is
 * also passed to a registered listener. The text builders take the store's reports as arguments
 * and change nothing, so they can be called again at any time.
 */
#include "shell/global/shared_preferences_helper.h"

#include "shell/global/program_settings.h"

#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace nv {

// The store is built on the first call and lives until the program exits. It starts closed: until
// initialize() has opened it, reads give none and writes return false.
SharedPreferences& localStorage()
{
    static SharedPreferences store;
    return store;
}

QString SharedPreferencesHelper::defaultFilePath()
{
    // Only composes the path; the folder is neither created nor checked here. failureText() takes
    // the folder it names from this same path.
    return QDir(ProgramSettings::instance().supportFolder()).filePath(QStringLiteral("settings.sqlite"));
}

namespace {

// The last text for the user. It is emptied and refilled by an initialize() that has to open the
// store, and replaced whole by a recovery while the store is open.
QString g_problem;
std::function<void(const QString&)> g_problemListener;

QString settingsCount(int n)
{
    // The Arabic form is the bare number, because the Arabic recovery sentences carry their own
    // label in front of it. In English, 1 gives "1 setting" and 3 gives "3 settings".
    return L10n::pick(n == 1 ? QStringLiteral("1 setting") : QStringLiteral("%1 settings").arg(n), QString::number(n));
}

QString listJoin(const QStringList& names)
{
    return names.join(L10n::pick(QStringLiteral(", "), QStringLiteral("، ")));
}

// What the user calls the data under a key.
QString keyName(const QString& key)
{
    // A queue and its outbox share one name, so callers that drop repeated names mention the sales
    // once even when both keys are affected.
    if (key == QLatin1String("last_offline_sales") || key == QLatin1String("sales_outbox"))
        return L10n::pick(QStringLiteral("the waiting offline sales"), QStringLiteral("المبيعات المنتظرة دون اتصال"));
    if (key == QLatin1String("last_estimate"))
        return L10n::pick(QStringLiteral("the waiting estimates"), QStringLiteral("عروض الأسعار المنتظرة"));
    if (key == QLatin1String("new_offline_inventory") || key == QLatin1String("inventory_outbox"))
        return L10n::pick(QStringLiteral("the items added offline"), QStringLiteral("الأصناف المضافة دون اتصال"));
    if (key == QLatin1String("purchase_outbox"))
        return L10n::pick(
            QStringLiteral("the purchase whose saving is not confirmed"), QStringLiteral("الشراء الذي لم يتأكد حفظه"));
    if (key == QLatin1String("last_print"))
        return L10n::pick(QStringLiteral("the last receipt"), QStringLiteral("آخر إيصال"));
    if (key == QLatin1String("business_id") || key == QLatin1String("business_name"))
        return L10n::pick(QStringLiteral("the chosen business"), QStringLiteral("النشاط التجاري المختار"));
    // Has to come after the tests above: the queues and outboxes are protected keys too, and would
    // otherwise be called the saved sign-in.
    if (SharedPreferences::isProtectedKey(key))
        return L10n::pick(QStringLiteral("the saved sign-in"), QStringLiteral("تسجيل الدخول المحفوظ"));
    // An empty name means the user has no word for this key; callers then speak of it as a
    // setting.
    return {};
}

// "2 waiting offline sales" and the like, for records of a queue set aside one by one.
QString recordsName(const QString& queue, int n)
{
    if (queue == QLatin1String("last_offline_sales"))
        return L10n::pick(
            n == 1 ? QStringLiteral("1 waiting offline sale") : QStringLiteral("%1 waiting offline sales").arg(n),
            QStringLiteral("عدد المبيعات المنتظرة دون اتصال: %1").arg(n));
    if (queue == QLatin1String("last_estimate"))
        return L10n::pick(
            n == 1 ? QStringLiteral("1 waiting estimate") : QStringLiteral("%1 waiting estimates").arg(n),
            QStringLiteral("عدد عروض الأسعار المنتظرة: %1").arg(n));
    if (queue == QLatin1String("new_offline_inventory"))
        return L10n::pick(
            n == 1 ? QStringLiteral("1 item added offline") : QStringLiteral("%1 items added offline").arg(n),
            QStringLiteral("عدد الأصناف المضافة دون اتصال: %1").arg(n));
    // Reached by any queue not matched above. Of the four queues the store keeps as records, that
    // is purchase_outbox.
    return L10n::pick(
        n == 1 ? QStringLiteral("1 purchase whose saving is not confirmed")
               : QStringLiteral("%1 purchases whose saving is not confirmed").arg(n),
        QStringLiteral("عدد المشتريات التي لم يتأكد حفظها: %1").arg(n));
}

// The names of what was set aside for one cause, each once.
QString namesOf(const QList<SetAsideValue>& values)
{
    // Whole values are named in the order met, then each queue with its record count, then the
    // number of unnamed settings. Two records of last_offline_sales followed by business_id and
    // business_name give "the chosen business, 2 waiting offline sales": the two business keys
    // share a name, and the records are counted.
    QStringList names;
    QHash<QString, int> records;
    // Keeps the queues in the order first met, since a QHash gives its keys in no dependable
    // order.
    QStringList queues;
    int settings = 0;
    for (const SetAsideValue& value : values) {
        // A record id marks one record of a queue, which is counted; an empty id marks a whole
        // value, which goes by its key's name.
        if (!value.record.isEmpty()) {
            if (!queues.contains(value.key))
                queues.append(value.key);
            // The hash inserts 0 for a queue not seen before, so the first record makes it 1.
            ++records[value.key];
            continue;
        }
        const QString name = keyName(value.key);
        if (name.isEmpty())
            ++settings;
        else if (!names.contains(name))
            names.append(name);
    }
    for (const QString& queue : std::as_const(queues))
        names.append(recordsName(queue, records.value(queue)));
    if (settings > 0)
        names.append(settingsCount(settings));
    return listJoin(names);
}

}  // namespace

QString SharedPreferencesHelper::unreadableText(const QStringList& keys)
{
    QStringList names;
    for (const QString& key : keys) {
        const QString name = keyName(key).isEmpty() ? settingsCount(1) : keyName(key);
        // Keys that share a name are listed once: last_offline_sales and sales_outbox together
        // give a single "the waiting offline sales".
        if (!names.contains(name))
            names.append(name);
    }
    return L10n::pick(
               QStringLiteral("Some saved data cannot be opened (%1) and could not be set aside either. Norvado "
                              "goes on without it and does not write over it."),
               QStringLiteral("تعذر فتح بعض البيانات المحفوظة (%1) وتعذر نقلها جانبًا أيضًا. يتابع نورفادو "
                              "العمل دونها ولا يكتب فوقها."))
        .arg(listJoin(names));
}

// Expects at least one value: the closing sentence about where the data went is added whatever the
// list holds. openedText() checks for an empty list before calling.
QString SharedPreferencesHelper::setAsideText(const QList<SetAsideValue>& values, const QString& path)
{
    QList<SetAsideValue> damaged;
    QList<SetAsideValue> sealed;
    // The conditional yields one of the two lists itself, not a copy, so the append lands in it.
    // Causes other than Damaged go to the sealed list.
    for (const SetAsideValue& value : values)
        (value.cause == SetAsideValue::Cause::Damaged ? damaged : sealed).append(value);
    QStringList text;
    if (!damaged.isEmpty())
        text << L10n::pick(
                    QStringLiteral("Some saved data was damaged (its bytes changed after they were written) and "
                                   "is not used: %1."),
                    QStringLiteral("بعض البيانات المحفوظة تالفة (تغيرت بعد كتابتها) ولا تُستخدم: %1."))
                    .arg(namesOf(damaged));
    if (!sealed.isEmpty())
        text << L10n::pick(
                    QStringLiteral("Some saved data cannot be opened (%1): it was sealed for another user of "
                                   "this computer, or its key is gone."),
                    QStringLiteral("تعذر فتح بعض البيانات المحفوظة (%1): فقد خُتمت لمستخدم آخر لهذا الحاسوب أو "
                                   "فُقد مفتاحها."))
                    .arg(namesOf(sealed));
    text << L10n::pick(
                QStringLiteral("It was set aside, as it was, in %1. Norvado goes on without it: new sales are "
                               "taken, and what is missing is asked for again."),
                QStringLiteral("نُقلت كما هي إلى %1. يتابع نورفادو العمل دونها: تُقبل المبيعات الجديدة، ويُطلب "
                               "ما نقص من جديد."))
                .arg(leftToRight(QDir::toNativeSeparators(path)));
    return text.join(QLatin1Char(' '));
}

// Gives whole sentences that stand alone, while problemOf() gives a phrase to place inside another
// sentence. The detail is shown only for damage and for the general case; a full disk and a
// read-only folder get advice instead.
QString SharedPreferencesHelper::failureText(SharedPreferences::Failure failure, const QString& detail)
{
    switch (failure) {
    case SharedPreferences::Failure::DiskFull:
        return L10n::pick(
            QStringLiteral("The disk is full: Norvado cannot save its settings. Free some space on the "
                           "disk, then try again."),
            QStringLiteral("القرص ممتلئ: لا يستطيع نورفادو حفظ إعداداته. أفرغ بعض المساحة على القرص ثم "
                           "حاول مرة أخرى."));
    case SharedPreferences::Failure::ReadOnly:
        // The folder named is that of defaultFilePath(), not one asked of a store, so the text
        // fits a failure of the store kept there.
        return L10n::pick(
                   QStringLiteral("Norvado cannot write in its data folder %1 (it is read-only, or not yours). "
                                  "Make it writable, then try again."),
                   QStringLiteral("لا يستطيع نورفادو الكتابة في مجلد بياناته %1 (فهو للقراءة فقط أو ليس لك). "
                                  "اجعله قابلًا للكتابة ثم حاول مرة أخرى."))
            .arg(leftToRight(QDir::toNativeSeparators(QFileInfo(defaultFilePath()).absolutePath())));
    case SharedPreferences::Failure::Damaged:
        return L10n::pick(
                   QStringLiteral("The settings file is damaged and cannot be recovered (%1)."),
                   QStringLiteral("ملف الإعدادات تالف ولا يمكن استعادته (%1)."))
            .arg(detail);
    // Both leave the switch for the general text below. With no default label, a compiler that
    // warns about unhandled enumerators can point out a Failure value added later.
    case SharedPreferences::Failure::None:
    case SharedPreferences::Failure::Other:
        break;
    }
    return L10n::pick(
               QStringLiteral("Norvado cannot save its settings (%1)."),
               QStringLiteral("لا يستطيع نورفادو حفظ إعداداته (%1)."))
        .arg(detail);
}

QString SharedPreferencesHelper::problemOf(const SharedPreferences& store)
{
    switch (store.failure()) {
    case SharedPreferences::Failure::DiskFull:
        return L10n::pick(
            QStringLiteral("the disk is full; free some space on the disk and try again"),
            QStringLiteral("القرص ممتلئ؛ أفرغ بعض المساحة على القرص ثم حاول مرة أخرى"));
    case SharedPreferences::Failure::ReadOnly:
        return L10n::pick(
            QStringLiteral("the data folder cannot be written"), QStringLiteral("لا يمكن الكتابة في مجلد البيانات"));
    case SharedPreferences::Failure::Damaged:
        return L10n::pick(
                   QStringLiteral("the settings file is damaged (%1)"), QStringLiteral("ملف الإعدادات تالف (%1)"))
            .arg(store.errorString());
    case SharedPreferences::Failure::None:
    case SharedPreferences::Failure::Other:
        break;
    }
    // After an operation that succeeded the store's error is empty, and so is this result.
    return store.errorString();
}

QString SharedPreferencesHelper::listsLostText()
{
    return L10n::pick(
        QStringLiteral("The saved copies of the item, customer and vendor lists were damaged; they are "
                       "fetched again from the service."),
        QStringLiteral("النسخ المحفوظة من قوائم الأصناف والعملاء والموردين كانت تالفة؛ ستُجلب من جديد "
                       "من الخدمة."));
}

QString SharedPreferencesHelper::recoveryText(const StoreRecovery& recovery)
{
    QStringList text;
    // Surviving queues count as well: with no settings kept but some queue records saved, saying
    // that everything started fresh would be untrue.
    if (recovery.keptKeys == 0 && recovery.keptQueues.isEmpty())
        text << L10n::pick(
            QStringLiteral("The saved settings could not be read, so Norvado started with fresh ones."),
            QStringLiteral("تعذرت قراءة الإعدادات المحفوظة، لذلك بدأ نورفادو بإعدادات جديدة."));
    else if (recovery.whileOpen)
        text << L10n::pick(
                    QStringLiteral("The settings file was damaged while Norvado was running. Norvado carried "
                                   "the %1 it held into a fresh file."),
                    QStringLiteral("تلف ملف الإعدادات أثناء عمل نورفادو، فنقل نورفادو ما كان فيه إلى ملف "
                                   "جديد (عدد الإعدادات: %1)."))
                    .arg(settingsCount(recovery.keptKeys));
    else
        text << L10n::pick(
                    QStringLiteral("The saved settings were damaged. Norvado carried the %1 it could still "
                                   "read into a fresh file."),
                    QStringLiteral("الإعدادات المحفوظة كانت تالفة، فنقل نورفادو ما أمكن قراءته منها إلى ملف "
                                   "جديد (عدد الإعدادات: %1)."))
                    .arg(settingsCount(recovery.keptKeys));
    if (recovery.lostKeys > 0)
        text << L10n::pick(
                    QStringLiteral("%1 could not be read."), QStringLiteral("عدد الإعدادات التي تعذرت قراءتها: %1."))
                    .arg(settingsCount(recovery.lostKeys));

    // Only what opens in the fresh file is said to be saved.
    const QString sales = SharedPreferences::offlineQueueKeys().constFirst();
    // The wording below is about sales, so it relies on the first offline queue key being the
    // sales queue. A queue with no entry in keptRecords counts as 0.
    const int keptSales = recovery.keptRecords.value(sales);
    // recordsComplete covers all the queues together, so a record lost from an unknown queue might
    // have been a sale. With 3 sales kept and recordsComplete false, the text says 3 were saved
    // and others could not be read, rather than claiming all were saved.
    if (recovery.lostQueues.contains(sales) || !recovery.recordsComplete) {
        if (keptSales > 0)
            text << L10n::pick(
                QStringLiteral("%1 were saved; others could not be read.").arg(recordsName(sales, keptSales)),
                QStringLiteral("تم حفظ بعض المبيعات المنتظرة (%1)، وتعذرت قراءة غيرها.")
                    .arg(recordsName(sales, keptSales)));
        else
            text << L10n::pick(
                QStringLiteral("The waiting offline sales could not be read."),
                QStringLiteral("تعذرت قراءة المبيعات المنتظرة دون اتصال."));
    } else if (recovery.keptQueues.contains(sales)) {
        text << L10n::pick(
            QStringLiteral("The waiting offline sales were saved (%1).").arg(recordsName(sales, keptSales)),
            QStringLiteral("تم حفظ المبيعات المنتظرة دون اتصال (%1).").arg(recordsName(sales, keptSales)));
    } else if (recovery.complete) {
        // Only a file whose rows were all read can prove that no sales were waiting; otherwise the
        // last branch says merely that none could be read.
        text << L10n::pick(
            QStringLiteral("There were no waiting offline sales."),
            QStringLiteral("لم تكن هناك مبيعات منتظرة دون اتصال."));
    } else {
        text << L10n::pick(
            QStringLiteral("No waiting offline sales could be read."),
            QStringLiteral("لم يمكن قراءة أي مبيعات منتظرة دون اتصال."));
    }

    // The isolates keep a path left to right inside Arabic text.
    const QString aside = leftToRight(QDir::toNativeSeparators(recovery.damagedPath));
    // Asks the disk at the time of the call, so a path that no longer exists gets the wording for
    // a file.
    if (QFileInfo(recovery.damagedPath).isDir())
        text << L10n::pick(
                    QStringLiteral("The folder that stood in the file's place was moved to %1."),
                    QStringLiteral("تم نقل المجلد الذي كان في مكان الملف إلى %1."))
                    .arg(aside);
    else
        text << L10n::pick(
                    QStringLiteral("The damaged file was kept as %1."),
                    QStringLiteral("تم الاحتفاظ بالملف التالف باسم %1."))
                    .arg(aside);
    return text.join(QLatin1Char(' '));
}

// Joins what the last opening has to report, in this order: recovery, values set aside, values
// that could not be set aside, lost lists. Empty when there is nothing to tell.
QString SharedPreferencesHelper::openedText()
{
    const auto& store = localStorage();
    QStringList text;
    if (store.lastRecovery())
        text << recoveryText(*store.lastRecovery());
    if (!store.setAside().isEmpty())
        text << setAsideText(store.setAside(), store.setAsidePath());
    if (const QStringList unreadable = store.unreadableKeys(); !unreadable.isEmpty())
        text << unreadableText(unreadable);
    if (store.listsWereLost())
        text << listsLostText();
    return text.join(QLatin1Char(' '));
}

bool SharedPreferencesHelper::initialize()
{
    auto& store = localStorage();
    // Returns before the text is cleared, so a repeated call keeps what problem() already reports.
    if (store.isOpen())
        return true;
    g_problem.clear();
    // Set before open(), because a recovery can happen during the opening itself. Such a recovery
    // is skipped here, as openedText() describes it together with the other findings.
    store.setRecoveryListener([](const StoreRecovery& recovery) {
        if (!recovery.whileOpen)
            return;  // said with the rest once the store is open
        g_problem = recoveryText(recovery);
        // Without a listener the new text still waits in g_problem for the next call of problem().
        if (g_problemListener)
            // After the write that met the damage has returned.
            QTimer::singleShot(0, [text = g_problem] {
                // Tested again because the listener may have been replaced or emptied before the
                // event loop runs this, and calling an empty std::function throws. The captured
                // copy keeps the text of this recovery even if g_problem changes meanwhile.
                if (g_problemListener)
                    g_problemListener(text);
            });
    });
    if (store.open(defaultFilePath())) {
        g_problem = openedText();
        return true;
    }
    // The store stays closed after this, so a later initialize() tries the opening again and
    // replaces the text.
    g_problem = failureText(store.failure(), store.errorString())
        + L10n::pick(
                    QStringLiteral(" Sign-in, print settings and offline sales will not be kept until this is fixed."),
                    QStringLiteral(" لن يتم الاحتفاظ بتسجيل الدخول وإعدادات الطباعة والمبيعات دون اتصال حتى يتم إصلاح "
                                   "ذلك."));
    return false;
}

QString SharedPreferencesHelper::problem()
{
    return g_problem;
}

// Replaces any earlier listener; an empty function removes it. A problem already present is not
// passed on, so a caller reads problem() for that and uses the listener for later recoveries.
void SharedPreferencesHelper::setProblemListener(std::function<void(const QString&)> listener)
{
    g_problemListener = std::move(listener);
}

void SharedPreferencesHelper::close()
{
    // Lets list texts still being written land first. The problem text and the listener stay, and
    // initialize() can open the store again afterwards.
    localStorage().close();
}

}  // namespace nv
