#pragma once

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace nv {

// A vertical list of row widgets, one per index, that can be scrolled to any row by its
// index (the basket and the purchase cart). Rows are made by the screen's builder.
class JumpList : public QScrollArea {
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(int index)>;

    explicit JumpList(QWidget* parent = nullptr);

    void setRowBuilder(RowBuilder builder) { m_builder = std::move(builder); }
    // Builds `count` rows afresh.
    void setCount(int count);
    int count() const { return static_cast<int>(m_rows.size()); }
    // Builds every row again, or one row.
    void rebuild();
    void rebuildRow(int index);
    QWidget* row(int index) const;

    // Scrolls so that the row is in view; -1 (no row) and indexes out of range do nothing.
    // Before the list is laid out the jump waits until it is.
    void jumpTo(int index);
    void jumpToLast() { jumpTo(count() - 1); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyPendingJump();

    RowBuilder m_builder;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<QWidget*> m_rows;
    int m_pendingJump = -1;
};

}  // namespace nv
