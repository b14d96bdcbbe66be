/*
 * Turns amounts, colours and item names into display text, and builds the small controls the
 * counter's parts have in common. The argument type picks the route of a number: doubles are
 * printed here with fixed decimals, while Decimal and ExactSum go through NumberFormat. The
 * builders hand back a control owned by the parent they are given; without a parent the caller has
 * to place it or delete it. Nothing here keeps state.
 */
#include "pos/pos_look.h"

#include "platform/decimal/number_format.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/home_icons.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace nv::pos_look {

// QString::number ignores the user's locale, so 1234.5 gives "1234.50" with no group separator.
QString money(double v) { return QString::number(v, 'f', 2); }
QString qty(double v) { return QString::number(v, 'f', 3); }
QString money(Decimal v)
{
    return NumberFormat::money(v);
}
QString qty(Decimal v)
{
    return NumberFormat::quantity(v);
}
QString money(const ExactSum& v)
{
    return NumberFormat::ofPaise(v.paise());
}
QString t(const char* en, const char* ar) { return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar)); }

QToolButton* iconButton(const QString& icon, const QString& tip, const QColor& ink, int size, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(QIcon(homeIcon(icon, size, ink)));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves the focus where it was (the scan field).
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QToolButton* textButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    // This name ties the button to the #rowButton rules in the screen's style sheet; another name
    // would lose its size and hover colours.
    b->setObjectName(QStringLiteral("rowButton"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

TextField* dialogField(const QString& hint, QWidget* parent)
{
    auto* f = new TextField(parent);
    f->setObjectName(QStringLiteral("dialogField"));
    f->setPlaceholderText(hint);
    f->setStyleSheet(QStringLiteral("border: 1px solid #CFD8DC; border-radius: 6px; padding: 8px; font-size: 15px;"));
    return f;
}

QLabel* messageLine(QWidget* parent)
{
    auto* m = new QLabel(parent);
    m->setObjectName(QStringLiteral("dialogMessage"));
    m->setStyleSheet(QStringLiteral("color: #E53935;"));
    return m;
}

QColor colorOf(const QString& text)
{
    bool ok = false;
    // Read as 64 bits because an opaque colour is beyond a signed 32-bit int: "4282800230" is
    // 0xFF465866. The mask below keeps the low 32 bits, so "-1" gives opaque white.
    const qlonglong v = text.toLongLong(&ok);
    if (!ok)
        return {};
    return QColor::fromRgba(static_cast<QRgb>(v & 0xFFFFFFFF));
}

QString initials(const QString& item)
{
    QString letters;
    // Digits, spaces and other scripts are skipped: "5 kg rice" gives "KG", and a name wholly in
    // Arabic gives an empty text.
    for (QChar c : item)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            letters += c;
    return letters.left(2).toUpper();
}

PatternFilter moneyFilter() { return PatternFilter(PatternFilter::numberPattern(9, 2), PatternFilter::Mismatch::RefuseEdit); }
PatternFilter qtyFilter() { return PatternFilter(PatternFilter::numberPattern(5, 3), PatternFilter::Mismatch::RefuseEdit); }

}  // namespace nv::pos_look
