#pragma once

#include <QList>
#include <QWidget>

namespace nv {

// A text that takes the largest of its sizes at which it fits its box in at most its
// number of lines, and is cut with an ellipsis when even the smallest does not fit.
class FitText : public QWidget {
    Q_OBJECT
public:
    explicit FitText(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // Pixel sizes to try, largest first, such as {27, 25, 22, 20, 18}.
    void setSizes(const QList<int>& sizes);
    // Every size from the largest down to the smallest, in steps of one.
    void setSizeRange(int largest, int smallest);
    QList<int> sizes() const { return m_sizes; }
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    void setAlignment(Qt::Alignment alignment);
    void setBold(bool bold);
    void setColor(const QColor& color);

    // The size the text is shown at in the current box, and whether it is cut.
    int fittedSize() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        int size = 0;
        bool elided = false;
        QStringList lines;
    };
    Fit fit() const;
    QFont fontOf(int size) const;
    QStringList wrap(const QString& text, const QFont& font, int width, bool* overflow) const;

    QString m_text;
    QList<int> m_sizes{14};
    int m_maxLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_bold = false;
    QColor m_color;
};

}  // namespace nv
