#pragma once

#include "business_screen/form_page.h"
#include "models/shop_list_model.h"
#include "shell/global/dialogs/loading_state.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

#include <functional>

class QPushButton;

namespace nv {

// The profile form of one business ("nv-edit-shop"): name, type, address, phone, e-mail, web
// site, bank details with their print flag, the UPI id with its two QR print flags, and the
// counter's three device switches (stored at once). The saved profile goes into AppData and the
// settings store only when the form edits the selected business; for another business of the
// account only the service is told.
class EditShop : public FormPage {
    Q_OBJECT
public:
    EditShop(ShopListModel record, std::function<void()> refresh, QWidget* parent = nullptr);

    bool onBackPressed() override;
    QCoro::Task<> _updateBusiness();
    void _setLoadingFalse();
    // "UPDATE BUSINESS": checks name and address, then saves.
    void submit();
    nv::json::Json body() const;

    FormField* field(const char* recordKey) const;
    QCheckBox* bankCheck() const { return m_printBank; }
    QCheckBox* thermalQrCheck() const { return m_printThermalQr; }
    QCheckBox* invoiceQrCheck() const { return m_printInvoiceQr; }
    QCheckBox* smartCheckoutCheck() const { return m_smartCheckout; }
    QCheckBox* autoPrintCheck() const { return m_autoPrint; }
    QCheckBox* roundingCheck() const { return m_rounding; }
    QPushButton* submitButton() const { return m_submit; }

    bool isLoading = false;
    bool printBankDetails = false;
    bool printQrInvoice = false;
    bool printQrThermal = false;

private:
    void rebuild();
    void onUpiChanged(const QString& text);
    bool editsSelectedBusiness() const;

    ShopListModel m_record;
    std::function<void()> m_refresh;
    LoadingState m_loading{this, [this] { rebuild(); }};
    QList<std::pair<const char*, FormField*>> m_fields;
    QCheckBox* m_printBank = nullptr;
    QCheckBox* m_printThermalQr = nullptr;
    QCheckBox* m_printInvoiceQr = nullptr;
    QCheckBox* m_smartCheckout = nullptr;
    QCheckBox* m_autoPrint = nullptr;
    QCheckBox* m_rounding = nullptr;
    QPushButton* m_submit = nullptr;
};

}  // namespace nv
