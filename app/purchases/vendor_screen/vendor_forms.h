#pragma once

#include "customers_screen/account_form_page.h"
#include "purchases/core/vendor_form.h"
#include "shell/global/dialogs/network_dialogs.h"

#include <QCoroTask>
#include <QPointer>

#include <array>
#include <functional>

class QPushButton;

namespace nv {

// The supplier form shared by the add and the edit screens: the instruction, the four fields
// (checked when the button is pressed) and the button.
class VendorFormPage : public AccountFormPage {
    Q_OBJECT
public:
    FormField* field(vendor_form::Field f) const { return m_fields[static_cast<std::size_t>(f)]; }
    QPushButton* bottomButton() const { return m_bottom; }
    QLabel* instruction() const { return m_instruction; }
    vendor_form::Values values() const;

protected:
    VendorFormPage(
        const QString& title, const QString& buttonText, const QString& buttonIcon, std::function<void()> refresh,
        QWidget* parent);
    // The keyboard starts in the name field.
    void showEvent(QShowEvent* event) override;
    void rebuild() override;

    // The retry dialog of the form, while it is open (its Retry follows the busy flag).
    QPointer<NetworkDialog> m_retry;

private:
    void onBottom();

    std::array<FormField*, vendor_form::FieldCount> m_fields{};
    bool m_shown = false;
    QLabel* m_instruction = nullptr;
    QPushButton* m_bottom = nullptr;
};

// A new supplier of the business, opened with the opener's reload, which runs once the
// service has taken the supplier.
class AddVendor : public VendorFormPage {
    Q_OBJECT
public:
    explicit AddVendor(std::function<void()> refresh, QWidget* parent = nullptr);

    // A press of the button makes a new supplier id; the Retry of a failed save keeps it, so
    // a save that the service stored but did not answer makes one supplier.
    QCoro::Task<> _addVendor(QString vendorId);
    QString lastVendorId() const { return m_lastId; }
    // The form's own retry dialog.
    NetworkDialog* _noConnectivity(QString vendorId, const ActionResult& result);

private:
    void save() override;
    QString m_lastId;
};

// One stored supplier changed, from the map the supplier list builds. It waits while the
// counter's basket or the purchase cart holds a line.
class EditVendor : public VendorFormPage {
    Q_OBJECT
public:
    EditVendor(nv::json::Json map, std::function<void()> refresh, QWidget* parent = nullptr);

    QCoro::Task<> _editVendor();

private:
    void save() override;
    QString m_businessId;
    QString m_vendorId;
};

}  // namespace nv
