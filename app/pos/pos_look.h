#pragma once

#include "platform/decimal/exact_sum.h"
#include "shell/global/controls/text_field.h"

#include <QColor>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace nv {

// The look the counter's parts share: its colours, its buttons and its number texts.
namespace pos_look {

inline const QColor kPrimary{0xFF465866u};
inline const QColor kRed{0xFFE53935u};
inline const QColor kGreen{0xFF2E7D32u};

QString money(double v);
QString qty(double v);
QString money(Decimal v);
QString qty(Decimal v);
// To the paisa, rounded half up once.
QString money(const ExactSum& v);
QString t(const char* en, const char* ar);

QToolButton* iconButton(const QString& icon, const QString& tip, const QColor& ink, int size = 24,
                        QWidget* parent = nullptr);
// A small button of a basket row.
QToolButton* textButton(const QString& text, const QString& tip, QWidget* parent = nullptr);

// A field of a dialog with its own look, and the red line under it that says what is wrong.
TextField* dialogField(const QString& hint, QWidget* parent);
QLabel* messageLine(QWidget* parent);

// A colour kept as a decimal ARGB number in text; invalid when the text is no number.
QColor colorOf(const QString& text);
// The first two Latin letters of an item's name, upper case: the picture of a product.
QString initials(const QString& item);

PatternFilter moneyFilter();
PatternFilter qtyFilter();

}  // namespace pos_look
}  // namespace nv
