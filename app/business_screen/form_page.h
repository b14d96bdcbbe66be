#pragma once

#include "shell/global/controls/form_field.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCheckBox>
#include <QLabel>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

class ProgressStrip;

// The frame of the business screens: app bar (the program's icon over its name, a back arrow
// when a page lies below, actions at the end), the 4-pixel progress strip, the title band and
// the scrolling content.
class FormPage : public Page {
    Q_OBJECT
public:
    FormPage(const QString& title, QWidget* parent = nullptr);

    ProgressStrip* progress() const { return m_progress; }
    QLabel* titleBand() const { return m_title; }
    QVBoxLayout* content() const { return m_content; }
    QWidget* contentWidget() const { return m_contentWidget; }
    QToolButton* addAction(const QString& iconName, const QString& tooltip);

    static QLabel* introText(const QString& text, QWidget* parent);
    static QLabel* sectionTitle(const QString& text, QWidget* parent);
    // Aligns the text to the start of the layout whatever its own script (a Latin name in an
    // Arabic layout, an Arabic name in an English one).
    static QLabel* alignedToLayout(QLabel* label);
    static QPushButton* wideButton(const QString& text, const QString& iconName, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    // After a successful save: the opener's callback first, then the page closes while it is
    // on top.
    void runAndClose(const std::function<void()>& callback);

private:
    QToolButton* m_back = nullptr;
    QHBoxLayout* m_actions = nullptr;
    ProgressStrip* m_progress = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_contentWidget = nullptr;
    QVBoxLayout* m_content = nullptr;
};

// A FormPage whose content is a list of rows, with a spinner in their place while it loads.
class RowListPage : public FormPage {
    Q_OBJECT
public:
    QList<QWidget*> rows() const { return m_rows; }
    // The add icon of the app bar, for "Admin" only (null otherwise).
    QToolButton* addButton() const { return m_add; }
    // Clears both flags and AppData.globalIsLoading and rebuilds while shown.
    void _setLoadingFalse() { m_loading.setLoadingFalse({&isLoading, &isBusy}); }

    bool isLoading = true;   // the list is not loaded yet
    bool isBusy = false;     // a request of the page runs

protected:
    RowListPage(const QString& title, QWidget* parent);
    virtual void rebuild() = 0;
    // Puts the add icon in the app bar when the user is "Admin".
    void addAdminAction(const QString& tooltip, std::function<void()> open);
    LoadingState m_loading{this, [this] { rebuild(); }};
    // The strip runs while loading or busy; the spinner replaces the rows while loading.
    void showRows(bool loading, bool busy, int count, const std::function<QWidget*(int)>& makeRow);
    // The arrow at the end of a row that opens its form.
    QToolButton* forwardArrow(QWidget* row, std::function<void()> open);

private:
    QWidget* m_spinner = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<QWidget*> m_rows;
    QToolButton* m_add = nullptr;
};

namespace business_colors {
inline const QColor primary{0xFF465866u};
inline const QColor accent{0xFF2E7D32u};
inline const QColor band{0xFFECEFF1u};
inline const QColor error{0xFFC62828u};
}  // namespace business_colors

}  // namespace nv
