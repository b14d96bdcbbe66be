/*
 * Builds the fixed frame that forms and lists share and lets derived pages fill its scrolling
 * middle. The FormPage constructor stacks app bar, progress strip, title band and scroll area, and
 * leaves an empty layout that addAction() fills later. RowListPage puts a spinner and a row layout
 * into that content, and showRows() redraws both from the flags it is given. Going back and
 * closing look up the Navigator from the page and do nothing when there is none.
 */
#include "business_screen/form_page.h"

#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/app_images.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

FormPage::FormPage(const QString& title, QWidget* parent)
    : Page(parent)
{
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("appBar"));
    // The palette's Window colour is painted only with autoFillBackground on; without it the white
    // text would stand on the page's own background.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, business_colors::primary);
    pal.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(pal);
    bar->setFixedHeight(64);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 12, 4);
    m_back = backArrow(bar, L10n::isArabic(), Qt::white);
    m_back->setObjectName(QStringLiteral("backButton"));
    // Hidden until showEvent(), which can ask the Navigator whether a page lies below.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->maybePop();
    });
    row->addWidget(m_back);
    row->addLayout(brandColumn(bar, appData().globalAppName.toUpper()));
    row->addStretch();
    m_actions = new QHBoxLayout;
    row->addLayout(m_actions);
    page->addWidget(bar);

    m_progress = new ProgressStrip(this);
    page->addWidget(m_progress);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("titleBand"));
    m_title->setAutoFillBackground(true);
    QPalette band = m_title->palette();
    band.setColor(QPalette::Window, business_colors::band);
    m_title->setPalette(band);
    QFont tf = m_title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setContentsMargins(16, 10, 16, 10);
    page->addWidget(m_title);

    auto* scroll = new QScrollArea(this);
    // The content takes the viewport's width, so word-wrapped labels break into lines instead of
    // making the area scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_contentWidget = new QWidget(scroll);
    m_content = new QVBoxLayout(m_contentWidget);
    m_content->setContentsMargins(24, 12, 24, 24);
    m_content->setSpacing(6);
    scroll->setWidget(m_contentWidget);
    page->addWidget(scroll, 1);
}

QToolButton* FormPage::addAction(const QString& text, const QString& tooltip)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(44, 44);
    QFont f = button->font();
    f.setPixelSize(24);
    button->setFont(f);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; }"));
    m_actions->addWidget(button);
    return button;
}

// The Navigator is asked only after the callback, which may itself have opened another page: an
// unchecked pop() would then close that one. An empty callback is skipped.
void FormPage::runAndClose(const std::function<void()>& callback)
{
    if (callback)
        callback();
    if (Navigator* nav = Navigator::of(this))
        if (nav->currentPage() == this)
            nav->pop();
}

QLabel* FormPage::introText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setContentsMargins(0, 4, 0, 8);
    return label;
}

QLabel* FormPage::sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setContentsMargins(0, 14, 0, 4);
    // name() drops the alpha byte, so primary becomes "#465866" in the style sheet.
    label->setStyleSheet(QStringLiteral("color: %1; border-bottom: 1px solid #B0BEC5;").arg(business_colors::primary.name()));
    return label;
}

// Returns the label it was given, so the call can be nested inside addWidget().
QLabel* FormPage::alignedToLayout(QLabel* label)
{
    label->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    return label;
}

QPushButton* FormPage::wideButton(const QString& text, const QString& iconName, QWidget* parent)
{
    // The icon is text put before the caption: "+" and "Save" give "+  Save", while an empty icon
    // gives "Save".
    auto* button = new QPushButton(iconName.isEmpty() ? text : iconName + QStringLiteral("  ") + text, parent);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    // The sheet fixes the background, so a disabled button would look enabled without its own
    // rule.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                         " font-weight: bold; padding: 0 16px; }"
                                         "QPushButton:disabled { background: #B0BEC5; }")
                              .arg(business_colors::primary.name()));
    return button;
}

RowListPage::RowListPage(const QString& title, QWidget* parent)
    : FormPage(title, parent)
{
    content()->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, contentWidget());
    content()->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    content()->addLayout(m_list);
    // The stretch after the rows keeps a short list at the top.
    content()->addStretch();
}

void RowListPage::showRows(bool loading, bool busy, int count, const std::function<QWidget*(int)>& makeRow)
{
    progress()->setBusy(loading || busy);
    m_spinner->setVisible(loading);
    // Deletion is deferred because a redraw can start from a click inside one of these rows, whose
    // handler must still return. The layout drops a deleted widget by itself.
    for (QWidget* row : std::exchange(m_rows, {}))
        row->deleteLater();
    // While loading no row is made, so makeRow is not called on data that has yet to arrive.
    if (loading)
        return;
    for (int i = 0; i < count; ++i) {
        QWidget* row = makeRow(i);
        m_list->addWidget(row);
        m_rows.append(row);
    }
}

// For other roles m_add stays null, so users of addButton() must test it.
void RowListPage::addAdminAction(const QString& tooltip, std::function<void()> open)
{
    if (appData().globalUserRole != QLatin1String("Admin"))
        return;
    m_add = addAction(QStringLiteral("+"), tooltip);
    m_add->setObjectName(QStringLiteral("add"));
    connect(m_add, &QToolButton::clicked, this, std::move(open));
}

// The arrow belongs to the row and goes with it, but the caller has to place it in the row's
// layout. It points left in Arabic, where rows read from right to left.
QToolButton* RowListPage::forwardArrow(QWidget* row, std::function<void()> open)
{
    auto* arrow = new QToolButton(row);
    arrow->setObjectName(QStringLiteral("edit"));
    arrow->setText(L10n::isArabic() ? QStringLiteral("‹") : QStringLiteral("›"));
    QFont f = arrow->font();
    f.setPixelSize(26);
    arrow->setFont(f);
    arrow->setAutoRaise(true);
    connect(arrow, &QToolButton::clicked, this, std::move(open));
    return arrow;
}

void FormPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    const Navigator* nav = Navigator::of(this);
    // Decided anew at each show, since the pages below may have changed in between.
    m_back->setVisible(nav && nav->canPop() && nav->currentPage() == this);
}

}  // namespace nv

#include "moc_form_page.cpp"
