#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

namespace nv {

class TypeAheadField;

// The counter's customer field with its reload and clear buttons. Its list offers the
// customers that match the text, each with its type, category and, but for the walk-in
// parties, contact and balances.
class CustomerField : public QWidget {
    Q_OBJECT
public:
    explicit CustomerField(QWidget* parent = nullptr);

    TypeAheadField* field() const { return m_field; }
    QToolButton* reloadButton() const { return m_reload; }
    // The add-customer icon; null without the right to add customers.
    QToolButton* addButton() const { return m_add; }
    // The reload and add buttons are off while the customers reload.
    void setReloading(bool reloading);

Q_SIGNALS:
    void customerChosen(const QString& customerId);
    // A tap on the field: the customer is to be chosen anew.
    void tapped();
    // Enter with no list shown.
    void enterWithoutChoice();
    void reloadClicked();
    void addCustomerClicked();
    // The clear button emptied the field and the chosen customer's text.
    void cleared();

private:
    TypeAheadField* m_field = nullptr;
    QToolButton* m_reload = nullptr;
    QToolButton* m_add = nullptr;
};

}  // namespace nv
