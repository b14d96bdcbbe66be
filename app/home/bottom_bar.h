#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QVariantAnimation;

namespace nv {

// One tab of the main frame's bar: a block with its icon above its label, drawn dark with a
// white label when selected and light otherwise; the colours change over 200 ms. Tab reaches
// it and Space presses it; its tooltip names its shortcut.
class TabBlock : public QAbstractButton {
    Q_OBJECT
public:
    TabBlock(const QString& iconName, const QString& label, const QKeySequence& shortcut, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return text(); }

    static constexpr int blockHeight = 56;
    static constexpr int animationMs = 200;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    bool m_selected = false;
    double m_mix = 0.0;  // 0 light, 1 selected
    QPointer<QVariantAnimation> m_animation;
};

// The bottom tab bar of the main frame. Other screens switch tabs through
// MainScreen::globalBottomBarKey with tapGlobal.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString iconName;
        QString label;
        QKeySequence shortcut;
    };

    explicit BottomBar(QWidget* parent = nullptr);

    void setItems(const QList<Item>& items, int current);
    int count() const { return static_cast<int>(m_blocks.size()); }
    int currentIndex() const { return m_current; }
    TabBlock* block(int index) const;

    // The tap action of the tab at `index`, as a click on it.
    void onTap(int index);

    // Taps the tab at `index` of the bar that MainScreen::globalBottomBarKey holds; does nothing
    // when that bar is not on screen (or has no such tab). True when a tab was tapped.
    static bool tapGlobal(int index);

Q_SIGNALS:
    void tapped(int index);

private:
    QHBoxLayout* m_layout = nullptr;
    QList<TabBlock*> m_blocks;
    int m_current = -1;
};

}  // namespace nv
