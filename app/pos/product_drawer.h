#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QListView;

namespace nv {

class DrawerModel;
class TextField;

// The counter's product drawer: a panel at the start edge over the whole counter, the rest
// shaded (a press there closes it). Its header holds the number of products shown and the
// add-product button (with the right); below come a search field, the category buttons and
// the product tiles with their price, stock and the basket's quantity. It shows the drawer
// view of the one product list in AppData.
class ProductDrawer : public QWidget {
    Q_OBJECT
public:
    // Laid over `counter`, hidden.
    explicit ProductDrawer(QWidget* counter);

    bool isOpen() const { return isVisible(); }
    // Shown over the counter with the categories as they are now.
    void open();
    // Fits the panel to the counter: at most 750 wide, five tiles a row.
    void place();
    // The tiles again, after the drawer list changed.
    void reload();
    // The count and the tiles' badges as they are now.
    void refresh();

    QFrame* panel() const { return m_panel; }
    TextField* search() const { return m_search; }
    QListView* grid() const { return m_grid; }

Q_SIGNALS:
    void tileTapped(int index);
    void addProductClicked();
    void searchEdited(const QString& text);
    void categoryChosen(const QString& category);
    // The search was cleared: every product is shown again, sorted by item name.
    void searchCleared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* m_panel = nullptr;
    QLabel* m_count = nullptr;
    TextField* m_search = nullptr;
    QWidget* m_categoryBar = nullptr;
    QHBoxLayout* m_categoryLayout = nullptr;
    QListView* m_grid = nullptr;
    DrawerModel* m_model = nullptr;
};

}  // namespace nv
