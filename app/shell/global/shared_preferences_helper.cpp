#include "shell/global/shared_preferences_helper.h"

#include "shell/global/program_settings.h"

#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace nv {

SharedPreferences& localStorage()
{
    static SharedPreferences store;
    return store;
}

QString SharedPreferencesHelper::defaultFilePath()
{
    return QDir(ProgramSettings::instance().supportFolder()).filePath(QStringLiteral("settings.sqlite"));
}

namespace {

QString g_problem;
std::function<void(const QString&)> g_problemListener;

QString settingsCount(int n)
{
    return L10n::pick(n == 1 ? QStringLiteral("1 setting") : QStringLiteral("%1 settings").arg(n),
                      QString::number(n));
}

// What the user calls the data under a sealed key.
QString sealedKeyName(const QString& key)
{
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
    return L10n::pick(QStringLiteral("the saved sign-in"), QStringLiteral("تسجيل الدخول المحفوظ"));
}

}  // namespace

QString SharedPreferencesHelper::unreadableText(const QStringList& keys)
{
    QStringList names;
    for (const QString& key : keys)
        if (const QString name = sealedKeyName(key); !names.contains(name))
            names.append(name);
    return L10n::pick(QStringLiteral("Some saved data could not be opened (%1): it was sealed for another user of this "
                                     "computer, or its key is gone. Norvado keeps it as it is and does not write over "
                                     "the waiting sales and items."),
                      QStringLiteral("تعذر فتح بعض البيانات المحفوظة (%1): فقد خُتمت لمستخدم آخر لهذا الحاسوب أو "
                                     "فُقد مفتاحها. يحتفظ نورفادو بها كما هي ولا يكتب فوق المبيعات والأصناف المنتظرة."))
        .arg(names.join(L10n::pick(QStringLiteral(", "), QStringLiteral("، "))));
}

QString SharedPreferencesHelper::recoveryText(const StoreRecovery& recovery)
{
    QStringList text;
    if (recovery.keptKeys == 0)
        text << L10n::pick(QStringLiteral("The saved settings could not be read, so Norvado started with fresh ones."),
                           QStringLiteral("تعذرت قراءة الإعدادات المحفوظة، لذلك بدأ نورفادو بإعدادات جديدة."));
    else if (recovery.whileOpen)
        text << L10n::pick(QStringLiteral("The settings file was damaged while Norvado was running. Norvado carried "
                                          "the %1 it held into a fresh file."),
                           QStringLiteral("تلف ملف الإعدادات أثناء عمل نورفادو، فنقل نورفادو ما كان فيه إلى ملف "
                                          "جديد (عدد الإعدادات: %1)."))
                    .arg(settingsCount(recovery.keptKeys));
    else
        text << L10n::pick(QStringLiteral("The saved settings were damaged. Norvado carried the %1 it could still "
                                          "read into a fresh file."),
                           QStringLiteral("الإعدادات المحفوظة كانت تالفة، فنقل نورفادو ما أمكن قراءته منها إلى ملف "
                                          "جديد (عدد الإعدادات: %1)."))
                    .arg(settingsCount(recovery.keptKeys));
    if (recovery.lostKeys > 0)
        text << L10n::pick(QStringLiteral("%1 could not be read."),
                           QStringLiteral("عدد الإعدادات التي تعذرت قراءتها: %1."))
                    .arg(settingsCount(recovery.lostKeys));

    const QString sales = SharedPreferences::offlineQueueKeys().constFirst();
    if (recovery.keptQueues.contains(sales))
        text << L10n::pick(QStringLiteral("The waiting offline sales were saved."),
                           QStringLiteral("تم حفظ المبيعات المنتظرة دون اتصال."));
    else if (recovery.lostQueues.contains(sales))
        text << L10n::pick(QStringLiteral("The waiting offline sales could not be read."),
                           QStringLiteral("تعذرت قراءة المبيعات المنتظرة دون اتصال."));
    else if (recovery.complete)
        text << L10n::pick(QStringLiteral("There were no waiting offline sales."),
                           QStringLiteral("لم تكن هناك مبيعات منتظرة دون اتصال."));
    else
        text << L10n::pick(QStringLiteral("No waiting offline sales could be read."),
                           QStringLiteral("لم يمكن قراءة أي مبيعات منتظرة دون اتصال."));

    // The isolates keep a path left to right inside Arabic text.
    const QString aside = leftToRight(QDir::toNativeSeparators(recovery.damagedPath));
    if (QFileInfo(recovery.damagedPath).isDir())
        text << L10n::pick(QStringLiteral("The folder that stood in the file's place was moved to %1."),
                           QStringLiteral("تم نقل المجلد الذي كان في مكان الملف إلى %1."))
                    .arg(aside);
    else
        text << L10n::pick(QStringLiteral("The damaged file was kept as %1."),
                           QStringLiteral("تم الاحتفاظ بالملف التالف باسم %1."))
                    .arg(aside);
    return text.join(QLatin1Char(' '));
}

bool SharedPreferencesHelper::initialize()
{
    auto& store = localStorage();
    if (store.isOpen())
        return true;
    g_problem.clear();
    store.setRecoveryListener([](const StoreRecovery& recovery) {
        g_problem = recoveryText(recovery);
        if (recovery.whileOpen && g_problemListener)
            // After the write that met the damage has returned.
            QTimer::singleShot(0, [text = g_problem] {
                if (g_problemListener)
                    g_problemListener(text);
            });
    });
    if (store.open(defaultFilePath())) {
        if (const QStringList unreadable = store.unreadableKeys(); !unreadable.isEmpty())
            g_problem = (g_problem.isEmpty() ? QString() : g_problem + QLatin1Char(' ')) + unreadableText(unreadable);
        return true;
    }
    g_problem = L10n::pick(
        QStringLiteral("Norvado cannot save its settings (%1). Sign-in, print settings and offline sales "
                       "will not be kept until this is fixed.").arg(store.errorString()),
        QStringLiteral("لا يستطيع نورفادو حفظ إعداداته (%1). لن يتم الاحتفاظ بتسجيل الدخول وإعدادات الطباعة "
                       "والمبيعات دون اتصال حتى يتم إصلاح ذلك.").arg(store.errorString()));
    return false;
}

QString SharedPreferencesHelper::problem()
{
    return g_problem;
}

void SharedPreferencesHelper::setProblemListener(std::function<void(const QString&)> listener)
{
    g_problemListener = std::move(listener);
}

void SharedPreferencesHelper::close()
{
    localStorage().close();
}

}  // namespace nv
