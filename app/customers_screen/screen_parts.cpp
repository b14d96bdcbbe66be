/*
 * Builds the widgets that the account screens share: the search row, the list page's frame, tiles
 * with their labels and buttons, the bottom strip, and a date picker that writes into a field. The
 * functions keep no state. They return the created widgets, owned by their Qt parents, and the
 * calling screen fills and updates them. Search state stays with the caller and is changed through
 * a pointer by the search row's handlers, which then run the caller's load function. Texts follow
 * the reading direction, since a screen may be in Arabic.
 */
#include "customers_screen/screen_parts.h"

#include "customers_screen/tile_list.h"
#include "platform/decimal/number_format.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::customer_screen {

// The handlers keep the search pointer, so the object must live as long as the page can receive
// signals. Each connection names the page as its context and is cut when the page is destroyed.
SearchRow searchRow(QWidget* page, customer_rules::Search* search, std::function<void()> load)
{
    SearchRow r;
    r.row = new QWidget(page);
    auto* row = new QHBoxLayout(r.row);
    row->setContentsMargins(12, 6, 12, 6);
    TextField* field = r.field = new TextField(r.row);
    field->setObjectName(QStringLiteral("search"));
    field->setPlaceholderText(L10n::pick(QStringLiteral("Search"), QStringLiteral("بحث")));
    field->setInputLimit(75);
    field->addAction(page->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    // textEdited comes only from the user's typing, not from clear() or setText(). Code that
    // empties the field must therefore reset the search itself, as both buttons do below.
    QObject::connect(
        field, &QLineEdit::textEdited, page, [search](const QString& text) { customer_rules::assign(*search, text); });
    QObject::connect(field, &QLineEdit::returnPressed, page, [search, field, load] {
        // submit() decides whether Enter leads to a load; when it answers false nothing is
        // requested.
        if (customer_rules::submit(*search, field->text()))
            load();
    });
    row->addWidget(field, 1);
    r.clear = new QToolButton(r.row);
    r.clear->setObjectName(QStringLiteral("clearSearch"));
    r.clear->setIcon(QIcon(homeIcon(QStringLiteral("clear"), 20, home_colors::primary)));
    r.clear->setAutoRaise(true);
    QObject::connect(r.clear, &QToolButton::clicked, page, [page, search, field, load] {
        // Puts the work off until the click has been fully handled. With the page as context, it
        // is dropped if the page goes away first.
        QTimer::singleShot(0, page, [search, field, load] {
            field->clear();
            *search = {};
            // Comes after the reset, so the request is made with an empty search and not the old
            // one.
            load();
            field->clearFocus();
        });
    });
    row->addWidget(r.clear);
    r.reload = new QToolButton(r.row);
    r.reload->setObjectName(QStringLiteral("refreshSearch"));
    r.reload->setIcon(QIcon(homeIcon(QStringLiteral("replay"), 20, home_colors::primary)));
    r.reload->setAutoRaise(true);
    QObject::connect(r.reload, &QToolButton::clicked, page, [search, field, load] {
        // Reload keeps a search that has text: with "Ali" in the field the same search runs again.
        // Only an empty field resets the search state, so no earlier term lingers behind it.
        if (field->text().isEmpty()) {
            field->clear();
            *search = {};
        }
        load();
        field->clearFocus();
    });
    row->addWidget(r.reload);
    return r;
}

// Widgets go into the layout from top to bottom in the order of the code: app bar, busy strip,
// title, search row, then spinner and tiles. An empty addTip means no add button.
AccountListParts accountListParts(
    Page* page, QVBoxLayout* layout, const QString& title, const QString& addTip, customer_rules::Search* search,
    std::function<void()> load, int tileHeight, std::function<QWidget*(int index, QWidget* parent)> makeTile)
{
    AccountListParts parts;
    QHBoxLayout* barRow = nullptr;
    // pageAppBar hands its row back through the last argument, which is how the add button gets
    // into the bar.
    layout->addWidget(pageAppBar(page, appData().globalAppName, &barRow));
    if (!addTip.isEmpty()) {
        parts.add = new QToolButton(page);
        parts.add->setIcon(QIcon(homeIcon(QStringLiteral("people"), 26, Qt::white)));
        parts.add->setIconSize(QSize(26, 26));
        parts.add->setAutoRaise(true);
        parts.add->setToolTip(addTip);
        parts.add->setAccessibleName(addTip);
        barRow->addWidget(parts.add);
    }
    QWidget* strip = nullptr;
    parts.progress = busyBar(page, &strip);
    layout->addWidget(strip);

    auto* band = new QLabel(title, page);
    band->setObjectName(QStringLiteral("title"));
    band->setAlignment(Qt::AlignCenter);
    band->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding: 8px; background: #ECEFF1;"));
    layout->addWidget(band);

    // The load function is moved away here and must not be used further down.
    parts.search = searchRow(page, search, std::move(load));
    layout->addWidget(parts.search.row);

    parts.spinner = new Spinner(Spinner::Kind::FadingCircle, 50, page);
    layout->addWidget(parts.spinner, 1, Qt::AlignCenter);
    parts.tiles = new TileList(tileHeight, page);
    parts.tiles->setObjectName(QStringLiteral("tiles"));
    parts.tiles->setBuilder(std::move(makeTile));
    // Spinner and tiles have the same stretch and would share the space if both were visible; this
    // function hides neither.
    layout->addWidget(parts.tiles, 1);
    return parts;
}

// The caller adds its lines to the returned column, which takes all the width left beside the
// avatar.
AccountTile accountTile(QWidget* parent, const char* name, const QString& letter, const QString& colour)
{
    AccountTile t;
    t.frame = new QFrame(parent);
    const QString id = QString::fromLatin1(name);
    t.frame->setObjectName(id);
    // The selector uses the object name, so background and border apply to the frame and do not
    // spread to the labels inside. The name "tile" gives "#tile { ... }", so it must be usable as
    // a style sheet id.
    t.frame->setStyleSheet(QStringLiteral("#%1 { background: white; border-bottom: 1px solid #CFD8DC; }").arg(id));
    auto* row = new QHBoxLayout(t.frame);
    row->setContentsMargins(12, 6, 12, 6);
    t.avatar = new QLabel(letter, t.frame);
    t.avatar->setObjectName(QStringLiteral("avatar"));
    t.avatar->setAlignment(Qt::AlignCenter);
    t.avatar->setFixedSize(40, 40);
    // A radius of 20px on the fixed 40 by 40 size makes a circle; changing one means changing the
    // other.
    t.avatar->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 20px; font-weight: bold;").arg(colour));
    row->addWidget(t.avatar, 0, Qt::AlignTop);
    t.column = new QVBoxLayout;
    t.column->setSpacing(1);
    row->addLayout(t.column, 1);
    return t;
}

QLabel* balancesLine(const QString& greenLabel, double green, const QString& redLabel, double red, QWidget* parent)
{
    auto* balances = new QLabel(parent);
    balances->setObjectName(QStringLiteral("balances"));
    balances->setTextFormat(Qt::RichText);
    balances->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    // The label is rich text, so the captions are escaped, or a < in one would be read as a tag.
    // The amounts are wrapped so that sign and digits keep their order inside an Arabic line.
    balances->setText(
        QStringLiteral("<span style='color:#2E7D32'>%1: %2</span> &nbsp; <span style='color:#D32F2F'>%3: %4</span>")
            .arg(
                greenLabel.toHtmlEscaped(),
                leftToRight(NumberFormat::money(green)),
                redLabel.toHtmlEscaped(),
                leftToRight(NumberFormat::money(red))));
    return balances;
}

QPushButton* paymentButton(const QString& text, QWidget* tile)
{
    auto* pay = new QPushButton(text, tile);
    pay->setObjectName(QStringLiteral("payment"));
    pay->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; font-weight: bold;"
                                      " padding: 3px 10px; }"));
    return pay;
}

QToolButton* editArrow(QWidget* tile, const QString& tooltip)
{
    auto* edit = new QToolButton(tile);
    edit->setObjectName(QStringLiteral("edit"));
    // The arrow points forward in the reading direction: left in a right-to-left layout, otherwise
    // right.
    edit->setIcon(tile->style()->standardIcon(
        tile->layoutDirection() == Qt::RightToLeft ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
    edit->setAutoRaise(true);
    if (!tooltip.isEmpty()) {
        edit->setToolTip(tooltip);
        edit->setAccessibleName(tooltip);
    }
    return edit;
}

QToolButton* letterButton(const QString& text, const QString& colour, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setFixedSize(35, 25);
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; font-weight: bold; border: none;"
                                    " border-radius: 3px; }")
                         .arg(colour));
    return b;
}

QString isolated(const QString& value)
{
    // U+2068 and U+2069 are the Unicode marks that open and close a direction isolate. A phone
    // number or Latin name between them keeps its own order and does not disturb the Arabic text
    // around it.
    return QChar(0x2068) + value + QChar(0x2069);
}

QLabel* tileLine(const QString& text, QWidget* parent, const char* name)
{
    auto* l = new QLabel(text, parent);
    // Keeps names and other entered text from being read as markup.
    l->setTextFormat(Qt::PlainText);
    // A Latin name keeps to the reading side of an Arabic tile, as the Arabic lines do.
    l->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

ReportHost busyHost(QWidget* screen, LoadingState* loading, bool* busy)
{
    // The callback holds a copy of this guard and may be called after the screen has closed. The
    // check has to come first, because loading and busy are raw pointers that may have gone with
    // the screen.
    const Mounted mounted(screen);
    return ReportHost{screen, [mounted, loading, busy](bool on) {
                          if (!mounted)
                              return;
                          if (on)
                              loading->setLoading({busy});
                          else
                              loading->setLoadingFalse({busy});
                      }};
}

// Both out arguments are written without a check and must not be null. The frame is the parent of
// both widgets, so the caller must not delete them. The summary is rich text, so whoever fills it
// has to escape plain values.
QFrame* bottomStrip(QWidget* page, QPushButton** exportButton, QLabel** summary)
{
    auto* foot = new QFrame(page);
    foot->setObjectName(QStringLiteral("bottomStrip"));
    foot->setStyleSheet(QStringLiteral("#bottomStrip { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(12, 8, 12, 8);
    *exportButton = new QPushButton(L10n::pick(QStringLiteral("Export"), QStringLiteral("تصدير")), foot);
    (*exportButton)->setObjectName(QStringLiteral("export"));
    (*exportButton)->setIcon(page->style()->standardIcon(QStyle::SP_FileIcon));
    row->addWidget(*exportButton);
    row->addStretch();
    *summary = new QLabel(foot);
    (*summary)->setObjectName(QStringLiteral("summary"));
    (*summary)->setTextFormat(Qt::RichText);
    row->addWidget(*summary);
    return foot;
}

// The field is held by a guarded pointer because it can be deleted while the picker is open, even
// if the screen stays.
QCoro::Task<> pickDateInto(QWidget* screen, QPointer<FormField> field)
{
    const Mounted mounted(screen);
    // A named local lives in the coroutine's frame and so lasts through the wait below.
    const QList<QDate> initial{QDate::currentDate()};
    QCoro::Task<std::optional<QDateTime>> picker = datePicker(screen, initial);
    const std::optional<QDateTime> day = co_await std::move(picker);
    // If the screen or field is gone, or no day was chosen, the field keeps its old text.
    if (!mounted || !field || !day)
        co_return;
    // Only the date is kept, with zeros filled in: 5 March 2024 becomes "2024/03/05".
    field->setText(day->date().toString(QStringLiteral("yyyy/MM/dd")));
}

}  // namespace nv::customer_screen
