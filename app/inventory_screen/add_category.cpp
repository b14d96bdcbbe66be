#include "inventory_screen/add_category.h"

#include "models/product_category_model.h"
#include "platform/ids/time_ordered_id.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/mounted.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

}  // namespace

AddCategory::AddCategory(std::function<void()> refresh, QWidget* parent)
    : Page(parent)
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("AddCategory"));
    QVBoxLayout* column = pageColumn(this);
    column->addWidget(pageAppBar(this, appData().globalAppName));
    auto* title = new QLabel(t("Add new category", "إضافة فئة جديدة"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 8px;"));
    column->addWidget(title);
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    column->addWidget(strip);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(new QLabel(t("Please enter category details", "الرجاء إدخال تفاصيل الفئة"), body));
    m_code = new FormField(t("Category code", "كود الفئة"), 8, true, body);
    m_code->setObjectName(QStringLiteral("categoryCode"));
    m_code->setText(suggestedCode());
    m_name = new FormField(t("Category name", "اسم الفئة"), 60, true, body);
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->edit()->addInputFilter(DenyFilter(QStringLiteral("^\\s|[\\s]{2}|[#@!$%^&*(),.?\":{}|<>]")));
    for (FormField* f : {m_code, m_name})
        connect(f->edit(), &TextField::tapped, this, [this] { m_code->setText(suggestedCode()); });
    connect(m_code->edit(), &QLineEdit::returnPressed, m_name->edit(), [this] { m_name->edit()->setFocus(); });
    layout->addWidget(m_code);
    layout->addWidget(m_name);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(t("Select color", "اختر اللون") + QLatin1Char(' '), body));
    m_color = new QToolButton(body);
    m_color->setObjectName(QStringLiteral("categoryColor"));
    m_color->setToolTip(t("Select the color", "اختيار اللون"));
    m_color->setIconSize(QSize(30, 30));
    connect(m_color, &QToolButton::clicked, this, [this] { _colorPanelDialog(); });
    colorRow->addWidget(m_color);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    m_save = new QPushButton(QStringLiteral("+  ") + t("ADD CATEGORY", "إضافة فئة"), body);
    m_save->setObjectName(QStringLiteral("addCategorySave"));
    m_save->setMinimumHeight(50);
    connect(m_save, &QPushButton::clicked, this, &AddCategory::save);
    layout->addWidget(m_save);
    layout->addStretch();
    column->addWidget(body, 1);
    rebuild();
}

QString AddCategory::suggestedCode()
{
    return QString::number(appData().globalProductCategories.size() + 1);
}

QString AddCategory::nameProblem(const QString& name)
{
    return name.size() < 2 ? t("Category name", "اسم الفئة") : QString();
}

void AddCategory::rebuild()
{
    m_progress->setVisible(isLoading);
    QPixmap swatch(30, 30);
    swatch.fill(colorFromArgbText(colorText).value_or(QColor(Qt::transparent)));
    m_color->setIcon(QIcon(swatch));
}

void AddCategory::save()
{
    if (isLoading)
        return;
    const bool codeOk = m_code->check(m_code->text().isEmpty()
                                          ? std::optional<QString>(t("Please enter at least 1 digit", "الرجاء إدخال رقم واحد على الأقل"))
                                          : std::nullopt);
    const QString nameProblemText = nameProblem(m_name->text());
    const bool nameOk = m_name->check(nameProblemText.isEmpty() ? std::nullopt : std::optional<QString>(nameProblemText));
    if (codeOk && nameOk)
        _postCategory();
}

QCoro::Task<> AddCategory::_postCategory()
{
    Mounted mounted(this);
    isLoading = true;
    rebuild();
    AppData& d = appData();
    const qint64 code = m_code->text().toLongLong();
    for (const ProductCategoryModel& c : std::as_const(d.globalProductCategories))
        if (c.categoryCode == code) {
            ShowToast::info(this, t("CATEGORY CODE EXISTS", "كود الفئة موجود"));
            isLoading = false;
            rebuild();
            co_return;
        }
    ProductCategoryModel category;
    category.categoryId = ids::next128(ids::Case::Lower);
    category.categoryCode = code;
    category.categoryName = m_name->text();
    category.categoryColor = colorText;
    json::Json body = requestBody(d.globalAuth, "client_id", d.globalClientId, d.globalBusinessId);
    body["category_id"] = category.categoryId.toStdString();
    body["category_code"] = code;
    body["category_name"] = category.categoryName.toStdString();
    body["category_color"] = category.categoryColor.toStdString();
    std::optional<ActionAnswer> answer;
    try {
        const QByteArray reply =
            requireStatusOk(co_await CallApi().postData(body, QStringLiteral("nv-add-product-category")));
        answer = readActionAnswer(reply);
    } catch (const std::exception&) {
    }
    if (answer && answer->isSuccess()) {
        d.globalProductCategories.append(category);
        d.globalCategoryList = d.globalProductCategories;
        if (m_refresh)
            m_refresh();
        if (mounted)
            if (Navigator* nav = Navigator::of(this))
                nav->pop();
        co_return;
    }
    if (!mounted)
        co_return;
    isLoading = false;
    rebuild();
    if (answer)
        globalAlertDialog(this, answer->response, answer->message);
    else
        globalNoConnectivity(this, [self = QPointer<AddCategory>(this)] {
            if (self)
                self->_postCategory();
        });
}

QCoro::Task<> AddCategory::_colorPanelDialog()
{
    Mounted mounted(this);
    const std::optional<QColor> colour = co_await colorPanelDialog(this, ColorPickerKind::Block, QColor(0xFF3FC6F3u));
    if (!mounted || !colour)
        co_return;
    colorText = argbText(*colour);
    rebuild();
}

}  // namespace nv
