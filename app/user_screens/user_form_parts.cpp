/*
 * Supplies the frame, controls and request helpers that the account screens share.
 * UserScreenParts::build stacks a bar, a progress strip, an optional title band and a scrolling
 * form column, and hands back pointers for the page to fill and update. AccountPage ties one
 * loading flag to each page's rebuild() and offers sendCode for the SMS step. An AccountField
 * carries its own validator and error line, which validateAll runs across a form before anything
 * is posted.
 */
#include "user_screens/user_form_parts.h"

#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_images.h"
#include "shell/utils/mounted.h"
#include "user_screens/core/one_time_password.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {
const QColor kErrorRed{0xFFD32F2Fu};
}

// Call this once per page and before adding other layouts, since it installs the page's top-level
// layout. The widgets belong to the page through Qt's parent chain, so the returned struct only
// borrows them. barText is ignored for Bar::IconName, which shows the app name instead.
UserScreenParts UserScreenParts::build(Page* page, Bar bar, const QString& barText, const QString& band)
{
    UserScreenParts parts;
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    parts.appBar = new QFrame(page);
    parts.appBar->setObjectName(QStringLiteral("appBar"));
    parts.appBar->setAutoFillBackground(true);
    QPalette pal = parts.appBar->palette();
    pal.setColor(QPalette::Window, bar == Bar::BackOnly ? Qt::white : home_colors::primary);
    pal.setColor(QPalette::WindowText, bar == Bar::BackOnly ? Qt::black : Qt::white);
    parts.appBar->setPalette(pal);
    parts.appBar->setFixedHeight(64);
    parts.barRow = new QHBoxLayout(parts.appBar);
    parts.barRow->setContentsMargins(8, 4, 12, 4);

    auto* back = backArrow(parts.appBar, L10n::isArabic(), bar == Bar::BackOnly ? QColor(Qt::black) : QColor(Qt::white));
    back->setObjectName(QStringLiteral("backArrow"));
    parts.barRow->addWidget(back);
    // The page is the connection's context, so the lambda cannot run after the page is destroyed.
    // The test for the current page keeps a late click from popping a different one.
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        // The arrow closes the page at once, busy or not.
        if (Navigator* nav = Navigator::of(page); nav && nav->currentPage() == page && Navigator::isMounted(page))
            nav->pop();
    });

    if (bar == Bar::IconName) {
        // brandColumn fills barTitle through the pointer, and the next line depends on it.
        parts.barRow->addLayout(brandColumn(parts.appBar, appData().globalAppName, &parts.barTitle));
        parts.barTitle->setObjectName(QStringLiteral("barTitle"));
    } else {
        parts.barTitle = new QLabel(parts.appBar);
        parts.barTitle->setObjectName(QStringLiteral("barTitle"));
        QFont f = parts.barTitle->font();
        f.setPixelSize(20);
        f.setWeight(QFont::Medium);
        parts.barTitle->setFont(f);
        parts.barTitle->setText(barText);
        parts.barRow->addWidget(parts.barTitle);
    }
    // Whatever a page adds to barRow after this stretch sits at the far end of the bar.
    parts.barRow->addStretch();
    layout->addWidget(parts.appBar);

    parts.progress = new ProgressStrip(page);
    layout->addWidget(parts.progress);

    if (!band.isEmpty()) {
        parts.titleBand = new QLabel(band, page);
        parts.titleBand->setObjectName(QStringLiteral("titleBand"));
        parts.titleBand->setAlignment(Qt::AlignCenter);
        parts.titleBand->setAutoFillBackground(true);
        QPalette bandPal = parts.titleBand->palette();
        bandPal.setColor(QPalette::Window, home_colors::lightTab);
        parts.titleBand->setPalette(bandPal);
        QFont bf = parts.titleBand->font();
        bf.setPixelSize(18);
        bf.setBold(true);
        parts.titleBand->setFont(bf);
        parts.titleBand->setContentsMargins(0, 10, 0, 10);
        layout->addWidget(parts.titleBand);
    }

    parts.scroll = new QScrollArea(page);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setWidgetResizable(true);
    // The holder has no parent at first; setWidget below gives it to the scroll area.
    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(16, 8, 16, 16);
    auto* column = new QWidget(holder);
    // The cap keeps the form readable in a wide window. In a holder 1000 pixels wide, 968 remain
    // inside the margins: the column takes 560 and the two stretches share the other 408, which
    // centres it. A narrow window gives the column the full width.
    column->setMaximumWidth(560);
    parts.form = new QVBoxLayout(column);
    parts.form->setContentsMargins(0, 0, 0, 0);
    parts.form->setSpacing(10);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    parts.scroll->setWidget(holder);
    layout->addWidget(parts.scroll, 1);
    return parts;
}

// The lambda defers the virtual call, so a loading change after construction reaches the derived
// page's rebuild(). An override must cope with being called whenever loading starts or ends.
AccountPage::AccountPage(QWidget* parent)
    : Page(parent)
    , m_loading(this, [this] { rebuild(); })
{
}

bool AccountPage::onBackPressed()
{
    // This asks the app-wide loading flag, not the page's own m_isLoading. The arrow in the bar
    // does not come through here.
    return !appData().globalIsLoading;
}

void AccountPage::setLoading()
{
    m_loading.setLoading({&m_isLoading});
}

void AccountPage::_setLoadingFalse()
{
    // A coroutine may get here after its page has been closed; the call then does nothing.
    if (Mounted(this))
        m_loading.setLoadingFalse({&m_isLoading});
}

// The parameters are taken by value so that they live in the coroutine's frame across the await.
// Exactly one of the two callbacks is due, and neither runs if the page goes away first.
QCoro::Task<> AccountPage::sendCode(QString mobile, QString text, std::function<void()> onSent,
                                    std::function<void()> onFailed)
{
    const Mounted mounted(this);
    setLoading();
    const bool sent = co_await OneTimePassword::sendSms(mobile, text);
    if (!mounted)
        co_return;
    if (!sent) {
        // Loading ends before onFailed, so a retry offered there starts from an idle page.
        _setLoadingFalse();
        if (onFailed)
            onFailed();
        co_return;
    }
    // Here the order is reversed: onSent opens the next page while this one is still busy, which
    // leaves no moment for a second press. As onSent can change the page stack, _setLoadingFalse
    // checks again that the page is mounted.
    if (onSent)
        onSent();
    _setLoadingFalse();
}

QLabel* productLogo(QWidget* parent)
{
    auto* logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("productLogo"));
    logo->setFixedSize(175, 175);
    logo->setAlignment(Qt::AlignCenter);
    // The logo's lettering is white: it stands on the program's colour.
    logo->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 24px; }").arg(home_colors::primary.name()));
    const QPixmap picture(QStringLiteral(":/assets/images/logo.png"));
    // If the picture cannot be loaded, the coloured tile stays empty. Otherwise it is fitted into
    // 150 by 150 with its proportions kept, so 600 by 300 becomes 150 by 75.
    if (!picture.isNull())
        logo->setPixmap(picture.scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return logo;
}

AccountField::AccountField(const QString& label, int inputLimit, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    m_label = new QLabel(label, this);
    QFont lf = m_label->font();
    lf.setPixelSize(13);
    m_label->setFont(lf);
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::WindowText, home_colors::primary);
    m_label->setPalette(lp);
    layout->addWidget(m_label);
    m_field = new TextField(this);
    // The caption is a separate label, so the input needs its own name for screen readers.
    m_field->setAccessibleName(label);
    m_field->setInputLimit(inputLimit);
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumHeight(36);
    layout->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    QPalette ep = m_error->palette();
    ep.setColor(QPalette::WindowText, kErrorRed);
    m_error->setPalette(ep);
    QFont ef = m_error->font();
    ef.setPixelSize(12);
    m_error->setFont(ef);
    // A hidden label takes no room in the layout, so the field grows only when there is an error
    // to show.
    m_error->hide();
    layout->addWidget(m_error);
}

QString AccountField::text() const
{
    return m_field->text();
}

void AccountField::setText(const QString& text)
{
    m_field->setText(text);
}

void AccountField::setPassword()
{
    m_field->setEchoMode(QLineEdit::Password);
}

bool AccountField::validate()
{
    // A validator returns the message to show, and an empty text means the value is fine. A field
    // without a validator always passes, and a pass also removes an earlier error.
    const QString message = m_validator ? m_validator(text()) : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    return message.isEmpty();
}

QString AccountField::errorText() const
{
    // isVisible() would be false as long as the page itself is not shown. isVisibleTo() asks only
    // about the label within this field, so the error can be read before then.
    return m_error->isVisibleTo(const_cast<AccountField*>(this)) ? m_error->text() : QString();
}

AccountField* passwordField(const QString& label, QWidget* parent)
{
    auto* field = new AccountField(label, kPasswordMaxLength, parent);
    field->setPassword();
    // This is the default check; a caller can put another in its place with setValidator, as the
    // confirmation field does.
    field->setValidator(passwordCheck);
    return field;
}

QString passwordCheck(const QString& password)
{
    // Only the length counts: 5 characters fail and 6 pass, so an empty password is refused too.
    return password.size() < 6 ? L10n::pick(QStringLiteral("Password must contain at least 6 characters"),
                                            QStringLiteral("يجب أن تحتوي كلمة المرور على 6 أحرف على الأقل"))
                               : QString();
}

AccountField* mobileNumberField(QWidget* parent)
{
    auto* field = new AccountField(L10n::pick(QStringLiteral("Mobile Number"), QStringLiteral("رقم الجوال")), 10, parent);
    field->field()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The check is on length alone: 9 characters bring up the message, 10 pass. The same 10 is the
    // field's input limit.
    field->setValidator([](const QString& text) {
        return text.size() < 10 ? L10n::pick(QStringLiteral("Please enter your valid mobile number"),
                                             QStringLiteral("يرجى إدخال رقم جوال صحيح"))
                                : QString();
    });
    return field;
}

bool validateAll(std::initializer_list<AccountField*> fields)
{
    bool all = true;
    for (AccountField* field : fields)
        all = field->validate() && all;
    return all;
}

QPushButton* formButton(const QString& text, QWidget* parent, const QColor& color)
{
    auto* button = new QPushButton(text, parent);
    // An invalid colour stands for "no choice" and gives the program's primary colour.
    const QColor fill = color.isValid() ? color : home_colors::primary;
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                         " font-weight: bold; padding: 0 18px; }"
                                         "QPushButton:disabled { background: #9aa5ad; }")
                              .arg(fill.name()));
    return button;
}

ChoiceRow::ChoiceRow(const QString& caption, const QString& first, const QString& second, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption + QStringLiteral(":"), this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setMinimumWidth(110);
    row->addWidget(label);
    m_first = new QRadioButton(first, this);
    m_second = new QRadioButton(second, this);
    m_group.setExclusive(true);
    // The ids match the values of choice(), which leaves 0 free for "nothing chosen".
    m_group.addButton(m_first, 1);
    m_group.addButton(m_second, 2);
    row->addWidget(m_first);
    row->addWidget(m_second);
    row->addStretch();
    // idClicked follows clicks only, so setChoice() does not emit chosen.
    connect(&m_group, &QButtonGroup::idClicked, this, &ChoiceRow::chosen);
}

int ChoiceRow::choice() const
{
    const int id = m_group.checkedId();
    // checkedId() is -1 while neither button is checked; callers see that as 0.
    return id < 0 ? 0 : id;
}

void ChoiceRow::setChoice(int choice)
{
    if (choice == 1 || choice == 2) {
        radio(choice)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // both are cleared.
    m_group.setExclusive(false);
    m_first->setChecked(false);
    m_second->setChecked(false);
    m_group.setExclusive(true);
}

QRadioButton* ChoiceRow::radio(int choice) const
{
    return choice == 2 ? m_second : m_first;
}

QPixmap drawnIcon(DrawnIcon icon, int size, const QColor& color)
{
    // The pixmap has twice the pixels and a ratio of 2, so it stays sharp on dense screens while
    // the drawing below uses plain units from 0 to size. A size of 24 gives 48 by 48 pixels and a
    // pen 2.4 units wide.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, size / 10.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const qreal s = size;
    switch (icon) {
    case DrawnIcon::Power:
        p.drawArc(QRectF(s * 0.2, s * 0.22, s * 0.6, s * 0.6), 125 * 16, -250 * 16);
        p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.5));
        break;
    case DrawnIcon::AddUser:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(s * 0.2, s * 0.12, s * 0.32, s * 0.32));
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its box
        // reaches below the picture, to 1.2, but the half that is drawn ends at 0.85.
        p.drawChord(QRectF(s * 0.06, s * 0.5, s * 0.6, s * 0.7), 0, 180 * 16);
        p.setPen(pen);
        p.drawLine(QPointF(s * 0.8, s * 0.3), QPointF(s * 0.8, s * 0.62));
        p.drawLine(QPointF(s * 0.64, s * 0.46), QPointF(s * 0.96, s * 0.46));
        break;
    case DrawnIcon::Clock:
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.26));
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.68, s * 0.6));
        break;
    }
    return pixmap;
}

nv::json::Json userValidateBody(const QString& mobile, const QString& email, const std::optional<QString>& referralCode)
{
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = appData().globalAuth.toStdString();
    body["mobile"] = mobile.toStdString();
    body["email"] = email.toStdString();
    // An absent code leaves the key out altogether, while an empty one is sent as "".
    if (referralCode)
        body["referral_code"] = referralCode->toStdString();
    return body;
}

void showNoCodeAlert(QWidget* screen)
{
    globalAlertDialog(screen, QStringLiteral("OTP"),
                      L10n::pick(QStringLiteral("No code could be made on this device. Please try again."),
                                 QStringLiteral("تعذّر إنشاء رمز على هذا الجهاز. يرجى المحاولة مرة أخرى.")));
}

QString mapText(const nv::json::Json& map, const char* key)
{
    const auto it = map.find(key);
    // A value of another type counts as missing: the number 5 gives an empty text, not "5".
    if (it == map.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace nv

#include "moc_user_form_parts.cpp"
