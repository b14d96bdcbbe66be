#pragma once

#include <QFrame>
#include <QVariant>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

class ModalOverlay;

// The look of the program's dialogs: a white rounded panel with a bold title (a close icon
// and a rule may follow it), a justified message or a body of the screen's own, and the
// action buttons at the end. Open it with ModalOverlay::open or showDialog.
class DialogPanel : public QFrame {
    Q_OBJECT
public:
    enum class ButtonStyle { Filled, Outlined, Text };

    explicit DialogPanel(QWidget* parent = nullptr);

    void setTitle(const QString& title, bool ruleBelow = false);
    QLabel* titleLabel() const { return m_title; }
    // The small close icon at the end of the title line; it does what the caller connects.
    QToolButton* addCloseIcon();
    QToolButton* closeIcon() const { return m_closeIcon; }
    void setMessage(const QString& message);
    QLabel* messageLabel() const { return m_message; }
    // A body of the screen's own, under the title (after the message when there is one).
    void addBody(QWidget* body);
    // A button at the end of the action row; `width` fixes its width.
    QPushButton* addButton(const QString& text, ButtonStyle style, int width = -1);
    QList<QPushButton*> buttons() const { return m_buttons; }

    void setPanelWidth(int width);
    QSize sizeHint() const override;

    // The dialog that shows this panel (null before it is opened).
    ModalOverlay* overlay() const;
    void done(const QVariant& result);
    void dismiss();

private:
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QLabel* m_title = nullptr;
    QFrame* m_rule = nullptr;
    QLabel* m_message = nullptr;
    QToolButton* m_closeIcon = nullptr;
    QList<QPushButton*> m_buttons;
    int m_width = 440;
};

}  // namespace nv
