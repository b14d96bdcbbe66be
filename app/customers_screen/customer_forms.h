#pragma once

#include "customers_screen/account_form_page.h"
#include "customers_screen/core/customer_form.h"

#include <QCoroTask>

#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QToolButton;

namespace nv {

// The customer form shared by the add and the edit screens: the four radio groups, the 23
// text fields (8 to 23 behind "More options"), the checks and the bottom button. The edit
// screen adds the customer's own loyalty block.
class CustomerFormPage : public AccountFormPage {
    Q_OBJECT
public:
    using Form = customer_form::Form;

    const customer_form::Values& values() const { return m_values; }
    FormField* field(customer_form::Field f) const { return m_fields[static_cast<std::size_t>(f)]; }
    FormField* loyaltyField(customer_form::LoyaltyField f) const { return m_loyalty[static_cast<std::size_t>(f)]; }
    QButtonGroup* typeGroup() const { return m_type; }
    QButtonGroup* categoryGroup() const { return m_category; }
    QButtonGroup* taxGroup() const { return m_tax; }
    QButtonGroup* placeGroup() const { return m_place; }
    QGroupBox* categoryBox() const { return m_categoryBox; }
    QGroupBox* taxBox() const { return m_taxBox; }
    QPushButton* moreOptions() const { return m_more; }
    QToolButton* copyAllButton() const { return m_copy; }
    QPushButton* loyaltyButton() const { return m_loyaltyButton; }
    QWidget* loyaltyBlock() const { return m_loyaltyBlock; }
    QPushButton* bottomButton() const { return m_bottom; }

    void _customerTypeChanged(int choice);
    void _wholesaleCategoryChanged(int choice);
    void _taxPreferenceChanged(int choice);
    void _placeOfSupplyChanged(int choice);

protected:
    CustomerFormPage(Form form, const QString& title, const QString& instruction, const QString& buttonText,
                     std::function<void()> refresh, QWidget* parent);
    // Fills the fields and the radios from the values (the edit form's start).
    void fill(const customer_form::Values& values);
    void rebuild() override;

    Form m_form;
    customer_form::Values m_values;
    // Edit: a field's check shows once it has been changed or the form submitted.
    std::array<bool, 3> m_touched{};
    bool m_submitted = false;
    QString m_storedTaxPreference;

private:
    QGroupBox* radioGroup(const QString& caption, const QStringList& labels, QButtonGroup** group,
                          std::function<void(int)> changed);
    void readFields();
    void onBottom();
    void buildLoyaltyBlock();

    std::array<FormField*, customer_form::FieldCount> m_fields{};
    std::array<FormField*, customer_form::LoyaltyFieldCount> m_loyalty{};
    QButtonGroup* m_type = nullptr;
    QButtonGroup* m_category = nullptr;
    QButtonGroup* m_tax = nullptr;
    QButtonGroup* m_place = nullptr;
    QGroupBox* m_typeBox = nullptr;
    QGroupBox* m_categoryBox = nullptr;
    QGroupBox* m_taxBox = nullptr;
    QGroupBox* m_placeBox = nullptr;
    QPushButton* m_more = nullptr;
    QWidget* m_moreBlock = nullptr;
    QToolButton* m_copy = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_typeMessage = nullptr;
    QLabel* m_taxMessage = nullptr;
    QLabel* m_placeMessage = nullptr;
    QPushButton* m_loyaltyButton = nullptr;
    QWidget* m_loyaltyBlock = nullptr;
    QPushButton* m_bottom = nullptr;
};

// A new customer of the business. The counter and the customer list open it with their own
// reload, which runs once the service has taken the customer.
class AddCustomer : public CustomerFormPage {
    Q_OBJECT
public:
    explicit AddCustomer(std::function<void()> refresh, QWidget* parent = nullptr);

    // A press makes a new customer id; the Retry of a failed save keeps it.
    QCoro::Task<> _addCustomer(QString customerId);
    QString lastCustomerId() const { return m_lastId; }

private:
    void save() override;
    QString m_lastId;
};

// One stored customer changed, from the map the customer list builds. The radio choices
// reach the shared customer only with a successful save.
class EditCustomer : public CustomerFormPage {
    Q_OBJECT
public:
    EditCustomer(nv::json::Json map, std::function<void()> refresh, QWidget* parent = nullptr);

    QCoro::Task<> _editCustomer();
    // The loyalty block is for an "Admin" who is the account owner.
    static bool showsLoyaltyBlock();

private:
    void save() override;
    nv::json::Json m_map;
    QString m_businessId;
    QString m_customerId;
};

}  // namespace nv
