/*
 * Builds the page shared by the category forms and carries its save. save checks both fields and
 * calls the derived class's _postCategory; send does the post and handles the answer. On success
 * the stored callback changes the category data first, then the shown list is copied from it, the
 * opener refreshes and the notice appears, all of which also happens when the page has been left.
 * Only the steps that touch the page itself depend on it still being there.
 */
#include "inventory_screen/category_form.h"

#include "inventory_screen/core/category_rules.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/color_pickers.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/mounted.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// The texts are plain char literals with Arabic in them, so they are decoded as UTF-8.
QString pairText(const char* const pair[2])
{
    return L10n::pick(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
}

}  // namespace

// The notice's language is picked here and kept for the life of the form. The colour button gets
// its swatch only from rebuild, which the constructor does not call, so a derived class has to do
// that after setting colorText.
CategoryForm::CategoryForm(const Texts& texts, std::function<void()> refresh, QWidget* parent)
    : Page(parent),
      m_refresh(std::move(refresh)),
      m_savedText(pairText(texts.saved))
{
    QVBoxLayout* column = pageColumn(this);
    column->addWidget(pageAppBar(this, appData().globalAppName));
    auto* title = new QLabel(pairText(texts.title), this);
    title->setObjectName(QStringLiteral("formTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 8px;"));
    column->addWidget(title);
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    column->addWidget(strip);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(new QLabel(pairText(texts.line), body));
    m_code = new FormField(L10n::pick("Category code", "كود الفئة"), 8, true, body);
    m_code->setObjectName(QStringLiteral("categoryCode"));
    m_code->edit()->addInputFilter(PatternFilter(category_rules::codePattern(), PatternFilter::Mismatch::RefuseEdit));
    // Only a hint to on-screen keyboards; the filter above is what restricts the text.
    m_code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_name = new FormField(L10n::pick("Category name", "اسم الفئة"), 60, true, body);
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->edit()->addInputFilter(DenyFilter(category_rules::namePattern()));
    // Capitals at the start of words.
    m_name->edit()->addInputFilter([](InputEdit& e) {
        // Raises a letter only at the start or after a space: "hot drinks" becomes "Hot Drinks",
        // "semi-dry" becomes "Semi-dry", and "7up" stays as it is. One character replaces one, so
        // the length does not change.
        for (qsizetype i = 0; i < e.text.size(); ++i)
            if (e.text[i].isLetter() && (i == 0 || e.text[i - 1].isSpace()))
                e.text[i] = e.text[i].toUpper();
        return true;
    });
    // Enter moves from the code to the name, and from the name it saves.
    connect(m_code->edit(), &QLineEdit::returnPressed, m_name->edit(), [this] { m_name->edit()->setFocus(); });
    connect(m_name->edit(), &QLineEdit::returnPressed, this, &CategoryForm::save);
    layout->addWidget(m_code);
    layout->addWidget(m_name);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(
        new QLabel(L10n::pick("Select color", "اختر اللون") + QString::fromLatin1(texts.colorLabel), body));
    m_color = new QToolButton(body);
    m_color->setObjectName(QStringLiteral("categoryColor"));
    m_color->setToolTip(L10n::pick("Select the color", "اختيار اللون"));
    m_color->setAccessibleName(m_color->toolTip());
    m_color->setIconSize(QSize(30, 30));
    m_color->setAutoRaise(true);
    m_color->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 6px; }"));
    connect(m_color, &QToolButton::clicked, this, [this] { _colorPanelDialog(); });
    colorRow->addWidget(m_color);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    m_save = new QPushButton(QStringLiteral("+  ") + pairText(texts.save), body);
    m_save->setObjectName(QStringLiteral("categorySave"));
    m_save->setMinimumHeight(50);
    connect(m_save, &QPushButton::clicked, this, &CategoryForm::save);
    layout->addWidget(m_save);
    layout->addStretch();
    column->addWidget(body, 1);
}

void CategoryForm::rebuild()
{
    m_progress->setVisible(isLoading);
    QPixmap swatch(30, 30);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<QColor> colour = colorFromArgbText(colorText)) {
        p.setPen(Qt::NoPen);
        p.setBrush(*colour);
    } else {
        // No colour to show: an empty outline.
        p.setPen(QPen(QColor(0xFF9E9E9Eu), 1.5));
        p.setBrush(Qt::NoBrush);
    }
    // Inset by one pixel, so the 1.5 wide outline, reaching 0.75 beyond the rectangle, is not cut
    // off at the edge of the 30 pixel pixmap.
    p.drawRoundedRect(QRectF(1, 1, 28, 28), 6, 6);
    // The painter has to let go of the pixmap before it is copied into the icon.
    p.end();
    m_color->setIcon(QIcon(swatch));
}

void CategoryForm::save()
{
    if (isLoading)
        return;
    // Both checks run before their results are combined, so both fields show their problem at
    // once. Joined directly with &&, a bad code would hide a bad name.
    const bool codeOk = m_code->check(category_rules::codeProblem(m_code->text()));
    const bool nameOk = m_name->check(category_rules::nameProblem(m_name->text()));
    if (codeOk && nameOk)
        _postCategory();
}

void CategoryForm::changeColor(const QColor& colour)
{
    colorText = argbText(colour);
    rebuild();
}

// The code is stored as a number, so "007" becomes 7, and text that is no number would become 0.
// save has checked the fields before _postCategory runs.
ProductCategoryModel CategoryForm::entered(const QString& id) const
{
    ProductCategoryModel c;
    c.categoryId = id;
    c.categoryCode = m_code->text().toLongLong();
    c.categoryName = m_name->text();
    c.categoryColor = colorText;
    return c;
}

// Compares numbers and not texts, so "007" clashes with an existing 7. Only the local list is
// consulted, and ownId tells the check which category is the form's own.
bool CategoryForm::codeIsFree(const QString& ownId)
{
    if (!category_rules::codeTaken(appData().globalProductCategories, m_code->text().toLongLong(), ownId))
        return true;
    ShowToast::info(this, L10n::pick("CATEGORY CODE EXISTS", "كود الفئة موجود"));
    return false;
}

void CategoryForm::_setLoadingFalse()
{
    isLoading = false;
    appData().globalIsLoading = false;
    rebuild();
}

// The parameters are taken by value because the coroutine may outlive its caller's variables.
QCoro::Task<> CategoryForm::send(QString route, ProductCategoryModel category, std::function<void()> stored)
{
    // The refresh, the window and the notice text are taken now, since the page and its members
    // may be gone when the answer comes. The window shows the notice because it remains after the
    // page is popped.
    const std::function<void()> refreshOpener = m_refresh;
    const QPointer<QWidget> shell = window();
    const QString saved = m_savedText.arg(ownDirection(category.categoryName));
    Mounted mounted(this);
    const json::Json body = category_rules::request(appData(), category);
    const ActionResult result = co_await postAction(body, route);
    if (result.succeeded()) {
        // Runs even if the page has been left, so a callback passed as stored must not rely on the
        // page existing.
        stored();
        AppData& d = appData();
        // The shown list becomes the full list before the opener redraws from it, so a search
        // filter on it is dropped.
        d.globalCategoryList = d.globalProductCategories;
        if (refreshOpener)
            refreshOpener();
        if (shell)
            ShowToast::info(shell, saved);
        if (!mounted)
            co_return;
        _setLoadingFalse();
        Navigator* nav = Navigator::of(this);
        // Pops only when this page is on top; otherwise the pop would close some other page.
        if (nav && nav->currentPage() == this)
            nav->pop();
        co_return;
    }
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    // Retry starts again at _postCategory and not at send, so the derived class prepares the post
    // anew.
    tellNoAnswer(this, result, [self = QPointer<CategoryForm>(this)] {
        if (self)
            self->_postCategory();
    });
}

QCoro::Task<> CategoryForm::_colorPanelDialog()
{
    Mounted mounted(this);
    rebuild();
    const std::optional<QColor> colour = co_await colorPanelDialog(this, ColorPickerKind::Block, QColor(0xFF3FC6F3u));
    // A cancelled panel leaves colorText unchanged.
    if (!mounted || !colour)
        co_return;
    changeColor(*colour);
}

}  // namespace nv

#include "moc_category_form.cpp"
