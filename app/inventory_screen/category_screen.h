#pragma once

#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nv {

class DataTable;
class TextField;

// The rows AppData::globalCategoryList holds: CODE, CATEGORY and COLOR, the row number (with an
// edit mark) in the left column.
class CategoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The list was replaced.
    void reload();
};

// The product categories of the business: read from the service at every visit into
// AppData::globalProductCategories, searched by code or name, added ("Add new category", with
// the right to export stock) and edited row by row.
class CategoryScreen : public Page {
    Q_OBJECT
public:
    explicit CategoryScreen(QWidget* parent = nullptr);

    bool isLoading = false;
    QString searchText;

    DataTable* table() const { return m_table; }
    TextField* searchField() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QProgressBar* progressBar() const { return m_progress; }

    // Rebuilds from the two AppData lists; the forms' callback.
    void refresh();
    QCoro::Task<> _getCategories();
    // The edit form for a row of the list shown.
    void openRow(int row);
    void search(const QString& text);

private:
    void _setLoadingFalse();

    CategoryTableModel* m_model = nullptr;
    DataTable* m_table = nullptr;
    TextField* m_search = nullptr;
    QPushButton* m_add = nullptr;
    QProgressBar* m_progress = nullptr;
};

}  // namespace nv
