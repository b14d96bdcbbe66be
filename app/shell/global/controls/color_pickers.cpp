/*
 * Draws two colour grids that work by mouse and by keyboard, opens either of them in a modal
 * dialog, and turns colours into decimal text and back. Painting, hit testing and key moves share
 * the same grid arithmetic, so what is drawn, clicked and reached by arrows agrees. The base
 * picker keeps the current colour and the cell with the keyboard's ring; it asks the concrete
 * picker where a key leads and what activating a cell does. A choice goes through pick(), whose
 * signal makes the dialog finish with that colour, whereas setCurrentColor() only preloads a
 * colour and emits nothing.
 */
#include "shell/global/controls/color_pickers.h"

#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace nv {
namespace {

constexpr int kSwatch = 40;
constexpr int kGap = 10;
constexpr int kFamilyColumns = 7;
constexpr int kShadeColumns = 5;
constexpr int kRing = 4;  // room for the ring round the chosen family

// Fills one swatch, as a circle or a rounded square, and ticks it when marked. The painter's pen
// and brush stay changed afterwards, so callers set their own before drawing anything else.
void paintSwatch(QPainter& p, const QRect& r, QRgb colour, bool marked, bool round)
{
    p.setPen(QColor(0, 0, 0, 40));
    p.setBrush(QColor::fromRgba(colour));
    if (round)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 6, 6);
    if (!marked)
        return;
    // A tick in a colour that stands out on the swatch.
    const QColor c = QColor::fromRgba(colour);
    // Weighted brightness on a scale of 0 to 255, with green counting most. Yellow 0xFFFFEB3B
    // comes to about 221 and gets a black tick; blue 0xFF2196F3 comes to about 126 and gets a
    // white one.
    const bool light = (0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()) > 160;
    p.setPen(QPen(light ? Qt::black : Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The tick's points are fractions of the swatch, so it scales with the size. On a 40 pixel
    // swatch they lie at about (11, 21), (18, 27) and (30, 14) from the top left corner.
    const QPointF a(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
    const QPointF b(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68);
    const QPointF d(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34);
    p.drawPolyline(QList<QPointF>{a, b, d});
}

// Rectangle of cell `index` in a grid filled row by row and centred in `width`. With 5 columns of
// 40, top 4 and width 258, the grid uses 240 and starts at 9, so cell 6 (row 1, column 1) lies at
// (59, 54). Right to left mirrors the column to 3, which gives x = 159. `columns` must be at least
// 1, since it divides.
QRect gridCell(int index, int columns, int top, int width, int size, Qt::LayoutDirection direction)
{
    const int row = index / columns;
    int col = index % columns;
    if (direction == Qt::RightToLeft)
        col = columns - 1 - col;
    const int used = columns * size + (columns - 1) * kGap;
    // A widget narrower than the grid pins it to the left edge instead of giving a negative start.
    const int left = std::max(0, (width - used) / 2);
    return QRect(left + col * (size + kGap), top + row * (size + kGap), size, size);
}

// Small negative results of gridMove are real answers (up from the top row), so "no move" needs a
// value that no grid position can produce.
constexpr int kNotAMove = std::numeric_limits<int>::min();

// Where a key leads from cell `from` of a grid of `count` cells laid out by gridCell: the
// arrows (left and right as seen), Home and End. Up from the top row gives a cell below 0,
// down from the bottom row one at `count` or above; a key that moves nothing gives kNotAMove.
int gridMove(int from, int count, int columns, int key, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Cell numbers grow leftwards in a right-to-left layout, so there Right steps back and
        // Left steps forward. The clamp stops at both ends without wrapping, so sideways keys
        // cannot leave the grid.
        const bool forward = (key == Qt::Key_Right) != rtl;
        return std::clamp(from + (forward ? 1 : -1), 0, count - 1);
    }
    case Qt::Key_Up:
        return from - columns;
    // With 20 cells in 7 columns, down from 13 would be 20, but a lower row exists, so the result
    // is 19. From 15, already in the last row, the result is 22, which tells the caller that the
    // move left the grid.
    case Qt::Key_Down:
        // Down from a row above a short last row lands on the last cell.
        if (from + columns >= count && from / columns < (count - 1) / columns)
            return count - 1;
        return from + columns;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return kNotAMove;
    }
}

}  // namespace

// Writes the colour, alpha included, as an unsigned decimal number: opaque black 0xFF000000
// becomes "4278190080".
QString argbText(QRgb argb)
{
    return QString::number(static_cast<quint32>(argb));
}

QString argbText(const QColor& color)
{
    return argbText(color.rgba());
}

// Reads a decimal number, ignoring blanks around it; empty or non-numeric text gives nullopt.
// Parsing as a signed 64-bit value accepts both the unsigned form that argbText writes and the
// negative form of the same 32 bits: "-16777216" also gives opaque black.
std::optional<QColor> colorFromArgbText(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Keeps only the low 32 bits, so a larger number is cut down to them and not refused.
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(value) & 0xFFFFFFFFu));
}

// The list order is the cell order of the block picker. The entries match the faces of the
// families below, in the same order. The list is built on the first call and lives until the
// program ends, so the reference stays valid.
const QList<QRgb>& MaterialColors::blockColors()
{
    static const QList<QRgb> colours = {
        0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4,
        0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107,
        0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF9E9E9E, 0xFF607D8B, 0xFF000000,
    };
    return colours;
}

// Positions carry meaning here: the palette picker shows a family by its entry 5, or by entry 0
// when the family has five entries or fewer. Families differ in length (14, 10 or 2 entries), so a
// shade number valid in one may not exist in another.
const QList<QList<QRgb>>& MaterialColors::families()
{
    static const QList<QList<QRgb>> all = {
        // red
        {0xFFFFEBEE, 0xFFFFCDD2, 0xFFEF9A9A, 0xFFE57373, 0xFFEF5350, 0xFFF44336, 0xFFE53935, 0xFFD32F2F, 0xFFC62828,
         0xFFB71C1C, 0xFFFF8A80, 0xFFFF5252, 0xFFFF1744, 0xFFD50000},
        // pink
        {0xFFFCE4EC, 0xFFF8BBD0, 0xFFF48FB1, 0xFFF06292, 0xFFEC407A, 0xFFE91E63, 0xFFD81B60, 0xFFC2185B, 0xFFAD1457,
         0xFF880E4F, 0xFFFF80AB, 0xFFFF4081, 0xFFF50057, 0xFFC51162},
        // purple
        {0xFFF3E5F5, 0xFFE1BEE7, 0xFFCE93D8, 0xFFBA68C8, 0xFFAB47BC, 0xFF9C27B0, 0xFF8E24AA, 0xFF7B1FA2, 0xFF6A1B9A,
         0xFF4A148C, 0xFFEA80FC, 0xFFE040FB, 0xFFD500F9, 0xFFAA00FF},
        // deep purple
        {0xFFEDE7F6, 0xFFD1C4E9, 0xFFB39DDB, 0xFF9575CD, 0xFF7E57C2, 0xFF673AB7, 0xFF5E35B1, 0xFF512DA8, 0xFF4527A0,
         0xFF311B92, 0xFFB388FF, 0xFF7C4DFF, 0xFF651FFF, 0xFF6200EA},
        // indigo
        {0xFFE8EAF6, 0xFFC5CAE9, 0xFF9FA8DA, 0xFF7986CB, 0xFF5C6BC0, 0xFF3F51B5, 0xFF3949AB, 0xFF303F9F, 0xFF283593,
         0xFF1A237E, 0xFF8C9EFF, 0xFF536DFE, 0xFF3D5AFE, 0xFF304FFE},
        // blue
        {0xFFE3F2FD, 0xFFBBDEFB, 0xFF90CAF9, 0xFF64B5F6, 0xFF42A5F5, 0xFF2196F3, 0xFF1E88E5, 0xFF1976D2, 0xFF1565C0,
         0xFF0D47A1, 0xFF82B1FF, 0xFF448AFF, 0xFF2979FF, 0xFF2962FF},
        // light blue
        {0xFFE1F5FE, 0xFFB3E5FC, 0xFF81D4FA, 0xFF4FC3F7, 0xFF29B6F6, 0xFF03A9F4, 0xFF039BE5, 0xFF0288D1, 0xFF0277BD,
         0xFF01579B, 0xFF80D8FF, 0xFF40C4FF, 0xFF00B0FF, 0xFF0091EA},
        // cyan
        {0xFFE0F7FA, 0xFFB2EBF2, 0xFF80DEEA, 0xFF4DD0E1, 0xFF26C6DA, 0xFF00BCD4, 0xFF00ACC1, 0xFF0097A7, 0xFF00838F,
         0xFF006064, 0xFF84FFFF, 0xFF18FFFF, 0xFF00E5FF, 0xFF00B8D4},
        // teal
        {0xFFE0F2F1, 0xFFB2DFDB, 0xFF80CBC4, 0xFF4DB6AC, 0xFF26A69A, 0xFF009688, 0xFF00897B, 0xFF00796B, 0xFF00695C,
         0xFF004D40, 0xFFA7FFEB, 0xFF64FFDA, 0xFF1DE9B6, 0xFF00BFA5},
        // green
        {0xFFE8F5E9, 0xFFC8E6C9, 0xFFA5D6A7, 0xFF81C784, 0xFF66BB6A, 0xFF4CAF50, 0xFF43A047, 0xFF388E3C, 0xFF2E7D32,
         0xFF1B5E20, 0xFFB9F6CA, 0xFF69F0AE, 0xFF00E676, 0xFF00C853},
        // light green
        {0xFFF1F8E9, 0xFFDCEDC8, 0xFFC5E1A5, 0xFFAED581, 0xFF9CCC65, 0xFF8BC34A, 0xFF7CB342, 0xFF689F38, 0xFF558B2F,
         0xFF33691E, 0xFFCCFF90, 0xFFB2FF59, 0xFF76FF03, 0xFF64DD17},
        // lime
        {0xFFF9FBE7, 0xFFF0F4C3, 0xFFE6EE9C, 0xFFDCE775, 0xFFD4E157, 0xFFCDDC39, 0xFFC0CA33, 0xFFAFB42B, 0xFF9E9D24,
         0xFF827717, 0xFFF4FF81, 0xFFEEFF41, 0xFFC6FF00, 0xFFAEEA00},
        // yellow
        {0xFFFFFDE7, 0xFFFFF9C4, 0xFFFFF59D, 0xFFFFF176, 0xFFFFEE58, 0xFFFFEB3B, 0xFFFDD835, 0xFFFBC02D, 0xFFF9A825,
         0xFFF57F17, 0xFFFFFF8D, 0xFFFFFF00, 0xFFFFEA00, 0xFFFFD600},
        // amber
        {0xFFFFF8E1, 0xFFFFECB3, 0xFFFFE082, 0xFFFFD54F, 0xFFFFCA28, 0xFFFFC107, 0xFFFFB300, 0xFFFFA000, 0xFFFF8F00,
         0xFFFF6F00, 0xFFFFE57F, 0xFFFFD740, 0xFFFFC400, 0xFFFFAB00},
        // orange
        {0xFFFFF3E0, 0xFFFFE0B2, 0xFFFFCC80, 0xFFFFB74D, 0xFFFFA726, 0xFFFF9800, 0xFFFB8C00, 0xFFF57C00, 0xFFEF6C00,
         0xFFE65100, 0xFFFFD180, 0xFFFFAB40, 0xFFFF9100, 0xFFFF6D00},
        // deep orange
        {0xFFFBE9E7, 0xFFFFCCBC, 0xFFFFAB91, 0xFFFF8A65, 0xFFFF7043, 0xFFFF5722, 0xFFF4511E, 0xFFE64A19, 0xFFD84315,
         0xFFBF360C, 0xFFFF9E80, 0xFFFF6E40, 0xFFFF3D00, 0xFFDD2C00},
        // brown
        {0xFFEFEBE9, 0xFFD7CCC8, 0xFFBCAAA4, 0xFFA1887F, 0xFF8D6E63, 0xFF795548, 0xFF6D4C41, 0xFF5D4037, 0xFF4E342E,
         0xFF3E2723},
        // grey
        {0xFFFAFAFA, 0xFFF5F5F5, 0xFFEEEEEE, 0xFFE0E0E0, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF757575, 0xFF616161, 0xFF424242,
         0xFF212121},
        // blue grey
        {0xFFECEFF1, 0xFFCFD8DC, 0xFFB0BEC5, 0xFF90A4AE, 0xFF78909C, 0xFF607D8B, 0xFF546E7A, 0xFF455A64, 0xFF37474F,
         0xFF263238},
        // black and white
        {0xFF000000, 0xFFFFFFFF},
    };
    return all;
}

// ---- pickers ----

ColorPicker::ColorPicker(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// Space, Enter and Select activate the cell under the ring; other keys may move the ring, which by
// itself picks nothing.
void ColorPicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
        // A held key activates once. Its repeats are still accepted, so they do not travel on to a
        // parent widget.
        if (!event->isAutoRepeat())
            activateCell(m_focused);
        event->accept();
        return;
    }
    const int next = cellAfterKey(m_focused, key);
    // A key that means nothing to the grid goes to the base class, so that the parents can still
    // handle it, Escape for one.
    if (next < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_focused = next;
    update();
    event->accept();
}

// The ring is painted only while the widget has focus, so gaining and losing focus both need a
// repaint.
void ColorPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ColorPicker::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ColorPicker::paintFocusRing(QPainter& p, const QRect& swatch, bool round) const
{
    if (!hasFocus())
        return;
    p.setPen(QPen(QColor(0x19, 0x76, 0xD2), 2.5));
    p.setBrush(Qt::NoBrush);
    // The line runs 3 pixels outside the swatch, which is why the grids keep a margin of kRing at
    // their edges.
    const QRect r = swatch.adjusted(-3, -3, 3, 3);
    if (round)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 8, 8);
}

void ColorPicker::setCurrentColor(const QColor& color)
{
    m_current = color;
    update();
}

// Records a choice by the user and announces it. The signal comes last because a receiver may
// close the dialog in answer, and nothing here uses the widget after that.
void ColorPicker::pick(const QColor& color)
{
    m_current = color;
    update();
    Q_EMIT colorPicked(color);
}

BlockColorPicker::BlockColorPicker(const QList<QRgb>& colors, QWidget* parent)
    : ColorPicker(parent)
    , m_colors(colors)
{
    setObjectName(QStringLiteral("BlockColorPicker"));
    setCursor(Qt::PointingHandCursor);
}

// Columns that fit the present width, at least 1 and no more than there are colours. n cells need
// n * 50 - 10 pixels, hence the added gap before dividing: a width of 248 gives (248 - 8 + 10) /
// 50 = 5.
int BlockColorPicker::columns() const
{
    const int fit = std::max(1, (width() - 2 * kRing + kGap) / (kSwatch + kGap));
    return std::min(fit, static_cast<int>(std::max<qsizetype>(1, m_colors.size())));
}

QRect BlockColorPicker::swatchRect(int index) const
{
    return gridCell(index, columns(), kRing, width(), kSwatch, layoutDirection());
}

// The ring starts on the swatch of the given colour, or on the first one when the colour is not in
// the list.
void BlockColorPicker::setCurrentColor(const QColor& color)
{
    ColorPicker::setCurrentColor(color);
    m_focused = std::max(0, markedIndex());
}

int BlockColorPicker::cellAfterKey(int from, int key) const
{
    const int count = static_cast<int>(m_colors.size());
    const int to = gridMove(from, count, columns(), key, layoutDirection());
    if (to == kNotAMove || count == 0)
        return -1;
    // A move off the top or bottom leaves the ring where it is but still counts as handled; only
    // -1 passes the key on.
    return to < 0 || to >= count ? from : to;
}

void BlockColorPicker::activateCell(int cell)
{
    if (cell >= 0 && cell < m_colors.size())
        pick(QColor::fromRgba(m_colors[cell]));
}

// Compares all four channels, so a half transparent red does not mark the opaque red swatch. An
// invalid colour marks nothing.
int BlockColorPicker::markedIndex() const
{
    return m_current.isValid() ? static_cast<int>(m_colors.indexOf(m_current.rgba())) : -1;
}

QSize BlockColorPicker::sizeHint() const
{
    // The hint assumes five columns: 20 colours make 4 rows and a size of 248 by 198.
    const int cols = 5;
    const int rows = (static_cast<int>(m_colors.size()) + cols - 1) / cols;
    return QSize(cols * kSwatch + (cols - 1) * kGap + 2 * kRing, rows * kSwatch + (rows - 1) * kGap + 2 * kRing);
}

void BlockColorPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cols = columns();
    const int rows = (static_cast<int>(m_colors.size()) + cols - 1) / cols;
    // Fewer columns mean more rows, so the minimum height follows the width and the scroll area
    // scrolls instead of cutting rows off. At width 200, four columns fit and 20 colours need 5
    // rows, 248 pixels high.
    setMinimumHeight(rows * kSwatch + std::max(0, rows - 1) * kGap + 2 * kRing);
}

void BlockColorPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int marked = markedIndex();
    for (int i = 0; i < m_colors.size(); ++i)
        paintSwatch(p, swatchRect(i), m_colors[i], i == marked, true);
    if (m_focused < m_colors.size())
        paintFocusRing(p, swatchRect(m_focused), true);
}

// A click counts on release and is tested against the swatch's square, so the corners outside the
// circle count too. A release in a gap does nothing.
void BlockColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_colors.size(); ++i) {
        if (swatchRect(i).contains(event->position().toPoint())) {
            m_focused = i;
            pick(QColor::fromRgba(m_colors[i]));
            return;
        }
    }
}

// ---- palette picker ----

PaletteColorPicker::PaletteColorPicker(QWidget* parent)
    : ColorPicker(parent)
{
    setObjectName(QStringLiteral("PaletteColorPicker"));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(sizeHint());
}

// The ring uses one numbering for both grids: the families come first, from 0, and the shades of
// the family on show follow. A colour found in no family leaves the shown family as it is and puts
// the ring on it.
void PaletteColorPicker::setCurrentColor(const QColor& color)
{
    ColorPicker::setCurrentColor(color);
    const auto& families = MaterialColors::families();
    m_focused = m_family;
    for (int f = 0; f < families.size(); ++f)
        if (color.isValid() && families[f].contains(color.rgba())) {
            m_family = f;
            // Blue 0xFF2196F3 is shade 5 of family 5; with 20 families the ring goes to cell 25.
            m_focused = static_cast<int>(families.size() + families[f].indexOf(color.rgba()));
        }
    update();
}

// Switches the shades on show and ignores a number out of range. Going from a family of 14 to the
// one of 2 moves a ring on cell 33 to cell 21; a ring on a family cell stays put.
void PaletteColorPicker::setFamily(int family)
{
    const auto& families = MaterialColors::families();
    if (family >= 0 && family < families.size()) {
        m_family = family;
        // The keyboard's ring stays on a shade the family has.
        m_focused = std::min(m_focused, static_cast<int>(families.size() + families[family].size() - 1));
        update();
    }
}

// Moves the ring within and between the two grids. Sideways keys, Home and End stay inside the
// grid they start in; only Down leaves the families and only Up leaves the shades.
int PaletteColorPicker::cellAfterKey(int from, int key) const
{
    const auto& families = MaterialColors::families();
    const int familyCount = static_cast<int>(families.size());
    const int shadeCount = static_cast<int>(families[m_family].size());
    if (from < familyCount) {
        const int to = gridMove(from, familyCount, kFamilyColumns, key, layoutDirection());
        if (to == kNotAMove)
            return -1;
        if (to >= familyCount)  // down into the shades, in the same column where it can
            return familyCount + std::min(from % kFamilyColumns, shadeCount - 1);
        return to < 0 ? from : to;
    }
    const int shade = from - familyCount;
    const int to = gridMove(shade, shadeCount, kShadeColumns, key, layoutDirection());
    if (to == kNotAMove)
        return -1;
    if (to < 0) {  // up into the last row of families
        // The integer division finds the first cell of the last family row: 19 / 7 * 7 = 14. Up
        // from shade 3 therefore lands on family 17.
        const int lastRow = (familyCount - 1) / kFamilyColumns * kFamilyColumns;
        return std::min(lastRow + shade % kShadeColumns, familyCount - 1);
    }
    // Down from the bottom row of shades gives a number past the end, which the cap turns into the
    // last shade: from shade 10 of 14, 15 becomes 13.
    return familyCount + std::min(to, shadeCount - 1);
}

// Choosing by keyboard takes two steps: activating a family opens it and moves the ring among its
// shades, and activating a shade picks it.
void PaletteColorPicker::activateCell(int cell)
{
    const auto& families = MaterialColors::families();
    const int familyCount = static_cast<int>(families.size());
    if (cell < familyCount) {
        // A family shows its shades, and the ring goes to the current colour's or the first.
        setFamily(cell);
        const qsizetype at = m_current.isValid() ? families[cell].indexOf(m_current.rgba()) : -1;
        m_focused = familyCount + static_cast<int>(std::max<qsizetype>(0, at));
        update();
        return;
    }
    const QList<QRgb>& shades = families[m_family];
    if (cell - familyCount < shades.size())
        pick(QColor::fromRgba(shades[cell - familyCount]));
}

// Family circles are 32 pixels wide, smaller than the shades, and this grid is centred separately
// from theirs.
QRect PaletteColorPicker::familyRect(int family) const
{
    return gridCell(family, kFamilyColumns, kRing, width(), 32, layoutDirection());
}

QRect PaletteColorPicker::shadeRect(int shade) const
{
    const int families = static_cast<int>(MaterialColors::families().size());
    const int familyRows = (families + kFamilyColumns - 1) / kFamilyColumns;
    // The shades start below all the family rows plus a double gap that holds the divider: with 3
    // rows, 4 + 3 * 42 + 20 = 150.
    const int top = kRing + familyRows * (32 + kGap) + 2 * kGap;
    return gridCell(shade, kShadeColumns, top, width(), kSwatch, layoutDirection());
}

QSize PaletteColorPicker::sizeHint() const
{
    const int families = static_cast<int>(MaterialColors::families().size());
    const int familyRows = (families + kFamilyColumns - 1) / kFamilyColumns;
    // 14 is the length of the longest family, so the hint stays the same whichever family is open:
    // 292 by 300 with 20 families.
    const int shadeRows = (14 + kShadeColumns - 1) / kShadeColumns;
    return QSize(kFamilyColumns * 32 + (kFamilyColumns - 1) * kGap + 2 * kRing,
                 kRing + familyRows * (32 + kGap) + 2 * kGap + shadeRows * (kSwatch + kGap));
}

void PaletteColorPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& families = MaterialColors::families();
    for (int f = 0; f < families.size(); ++f) {
        // A family shows as its 500 shade (black for the last), ringed when it is the one shown.
        const QList<QRgb>& shades = families[f];
        const QRgb face = shades.size() > 5 ? shades[5] : shades[0];
        const QRect r = familyRect(f);
        paintSwatch(p, r, face, false, true);
        // This dark ring shows which family is open, with or without keyboard focus.
        if (f == m_family) {
            p.setPen(QPen(QColor(0x26, 0x32, 0x38), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(-3, -3, 3, 3));
        }
    }
    // One gap above the first shade row, at y = 140 when the shades start at 150.
    const int divider = shadeRect(0).top() - kGap;
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawLine(0, divider, width(), divider);
    const QList<QRgb>& shades = families[m_family];
    for (int s = 0; s < shades.size(); ++s)
        paintSwatch(p, shadeRect(s), shades[s], m_current.isValid() && m_current.rgba() == shades[s], false);
    // The focus ring is drawn last, so it covers the dark ring when both are on the same family.
    const int familyCount = static_cast<int>(families.size());
    if (m_focused < familyCount)
        paintFocusRing(p, familyRect(m_focused), true);
    else
        paintFocusRing(p, shadeRect(m_focused - familyCount), false);
}

// A click on a family only opens it and leaves the ring there, so the dialog stays open; a click
// on a shade picks it.
void PaletteColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const auto& families = MaterialColors::families();
    for (int f = 0; f < families.size(); ++f) {
        if (familyRect(f).contains(pos)) {
            m_focused = f;
            setFamily(f);
            return;
        }
    }
    const QList<QRgb>& shades = families[m_family];
    for (int s = 0; s < shades.size(); ++s) {
        if (shadeRect(s).contains(pos)) {
            m_focused = static_cast<int>(families.size()) + s;
            pick(QColor::fromRgba(shades[s]));
            return;
        }
    }
}

// ---- the dialog ----

QCoro::Task<std::optional<QColor>> colorPanelDialog(QWidget* context, ColorPickerKind kind, QColor pickerColor,
                                                    QString title)
{
    // A coroutine that shows the picker of the given kind and resumes when the dialog ends. The
    // colour and title are taken by value, because references to a caller's temporaries could
    // dangle once it suspends.
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("ColorPanelDialog"));
    panel->setStyleSheet(QStringLiteral("QFrame#ColorPanelDialog { background: white; border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* heading = new QLabel(title.isEmpty() ? L10n::pick(QStringLiteral("SELECT COLOR"), QStringLiteral("اختر اللون")) : title,
                               panel);
    heading->setObjectName(QStringLiteral("title"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPixelSize(16);
    heading->setFont(f);
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    // The picker takes the width of the viewport, so the block grid rearranges its columns to fit
    // and only vertical scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; } QScrollArea > QWidget > QWidget { background: white; }"));
    ColorPicker* picker = kind == ColorPickerKind::Block ? static_cast<ColorPicker*>(new BlockColorPicker)
                                                        : static_cast<ColorPicker*>(new PaletteColorPicker);
    picker->setCurrentColor(pickerColor);
    // The overlay is looked up when a colour is picked, since the panel is not yet on show when
    // this is connected. Using the picker as context ends the connection with it.
    QObject::connect(picker, &ColorPicker::colorPicked, picker, [picker](const QColor& c) {
        if (auto* overlay = ModalOverlay::of(picker))
            overlay->done(c);
    });
    scroll->setWidget(picker);
    layout->addWidget(scroll, 1);
    // 40 is the sum of the panel's side margins. The height is capped at 480, beyond which the
    // scroll area takes over; the palette asks for 300 + 90 = 390.
    panel->resize(picker->sizeHint().width() + 40 + 12, std::min(480, picker->sizeHint().height() + 90));

    // A dialog that ends without a result gives nullopt, so the caller can tell "nothing chosen"
    // from a colour.
    const DialogResult result = co_await showDialog(context, panel);
    if (!result)
        co_return std::nullopt;
    co_return result->value<QColor>();
}

}  // namespace nv

#include "moc_color_pickers.cpp"
