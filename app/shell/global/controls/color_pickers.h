#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QPainter;

namespace nv {

// Colours travel and are stored as text: the 32-bit ARGB value in unsigned decimal digits
// ("4278430196" is 0xFF03A9F4).
QString argbText(QRgb argb);
QString argbText(const QColor& color);
// The colour a text holds, read as a decimal whole number whose low 32 bits are ARGB;
// nothing for a text that is not a whole number.
std::optional<QColor> colorFromArgbText(const QString& text);

// The Material Design colours.
struct MaterialColors {
    // The 500 shade of each family, red to blue grey, then black: the block picker's 20.
    static const QList<QRgb>& blockColors();
    // Each family with its shades (50 to 900, then the accents A100 to A700 where the family
    // has them); the last family is black and white.
    static const QList<QList<QRgb>>& families();
};

// What both pickers share: the current colour, the signal of a pick, and the keyboard: the
// arrows (mirrored right to left), Home and End move a ring over the swatches, Space or Enter
// takes the ringed one.
class ColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);
    virtual void setCurrentColor(const QColor& color);
    QColor currentColor() const { return m_current; }
    // The swatch the keyboard is on.
    int focusedCell() const { return m_focused; }

Q_SIGNALS:
    void colorPicked(const QColor& color);

protected:
    void pick(const QColor& color);
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The ring round the focused swatch, while the picker has the focus.
    void paintFocusRing(QPainter& p, const QRect& swatch, bool round) const;
    // The cell an arrow key leads to from `from`, or -1 for a key that is not a move.
    virtual int cellAfterKey(int from, int key) const = 0;
    virtual void activateCell(int cell) = 0;
    QColor m_current;
    int m_focused = 0;
};

// A grid of round swatches; a tap on one picks its colour. The current colour, when it is
// one of them, is marked.
class BlockColorPicker : public ColorPicker {
    Q_OBJECT
public:
    explicit BlockColorPicker(const QList<QRgb>& colors = MaterialColors::blockColors(), QWidget* parent = nullptr);
    const QList<QRgb>& colors() const { return m_colors; }
    QRect swatchRect(int index) const;
    int markedIndex() const;
    QSize sizeHint() const override;
    void setCurrentColor(const QColor& color) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    int cellAfterKey(int from, int key) const override;
    void activateCell(int cell) override;

private:
    int columns() const;
    QList<QRgb> m_colors;
};

// The Material palette without labels: the colour families above, the shades of the chosen
// family below. A tap on a family shows its shades; a tap on a shade picks it. For the
// keyboard the families are cells 0 to 19 and the shades follow them.
class PaletteColorPicker : public ColorPicker {
    Q_OBJECT
public:
    explicit PaletteColorPicker(QWidget* parent = nullptr);
    void setCurrentColor(const QColor& color) override;
    int family() const { return m_family; }
    void setFamily(int family);
    QRect familyRect(int family) const;
    QRect shadeRect(int shade) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    int cellAfterKey(int from, int key) const override;
    void activateCell(int cell) override;

private:
    int m_family = 0;
};

enum class ColorPickerKind { Block, Palette };

// The "SELECT COLOR" dialog: the picker on `pickerColor`, no buttons; a pick closes it with
// the colour, a click outside or the back key without one. An empty title takes
// "SELECT COLOR" in the language in force.
QCoro::Task<std::optional<QColor>> colorPanelDialog(QWidget* context, ColorPickerKind kind, QColor pickerColor,
                                                    QString title = {});

}  // namespace nv
