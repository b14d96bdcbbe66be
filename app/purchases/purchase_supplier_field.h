#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

namespace nv {

class TypeAheadField;

// The Purchase tab's supplier field with its add, reload and clear icons. Its list, shown
// while the field has the focus (for an empty text too), offers the suppliers that match the
// text with their contact and what each side owes.
class PurchaseSupplierField : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseSupplierField(QWidget* parent = nullptr);

    TypeAheadField* field() const { return m_field; }
    // Null without the right to add suppliers.
    QToolButton* addButton() const { return m_add; }
    QToolButton* reloadButton() const { return m_reload; }
    QToolButton* clearButton() const { return m_clear; }
    // The add and reload icons are off (the reload one yellow) while the suppliers reload.
    void setReloading(bool reloading);

Q_SIGNALS:
    void supplierChosen(const QString& vendorId);
    // A tap into the field: the supplier is to be chosen anew.
    void tapped();
    void enterWithoutChoice();
    void addClicked();
    void reloadClicked();
    // The clear icon emptied the field's text; the supplier chosen stays.
    void cleared();

private:
    TypeAheadField* m_field = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_reload = nullptr;
    QToolButton* m_clear = nullptr;
};

}  // namespace nv
