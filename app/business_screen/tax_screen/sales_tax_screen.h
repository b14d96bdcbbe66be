#pragma once

#include "business_screen/form_page.h"
#include "shell/global/dialogs/loading_state.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace nv {

// The tax settings of the current business ("update-tax-system"): the tax system (chosen
// once), the registration number, the common VAT or (outside India) GST rate, for India the
// state and the GST scheme, tax-inclusive prices and the e-way bill offer.
class SalesTaxScreen : public FormPage {
    Q_OBJECT
public:
    explicit SalesTaxScreen(QWidget* parent = nullptr);

    bool onBackPressed() override;
    bool isSetTax() const;
    void _taxSystemChanged(int value);
    void stateChosen(const QString& name);
    void schemeChosen(const QString& scheme);
    bool canUpdate() const;
    // "UPDATE TAX DETAILS": checks the shown fields, then updates.
    void submit();
    QCoro::Task<> _updateTaxInfo();
    nv::json::Json body() const;
    void _setLoadingFalse();

    FormField* ctrTxtTaxRegId = nullptr;
    FormField* ctrTxtGSTRate = nullptr;
    FormField* ctrTxtVATRate = nullptr;
    FormField* ctrTxtEwayBillThreshold = nullptr;
    QString ctrTxtCGSTRate;
    QString ctrTxtSGSTRate;
    QString ctrTxtUTGSTRate;

    std::optional<int> taxSystemChoice;
    QString taxSystem;
    QString stateGst;
    std::optional<QString> chosenState;
    std::optional<QString> chosenScheme;
    bool unionTerritory = false;
    bool isLoading = false;

    QRadioButton* gstRadio() const { return m_gst; }
    QRadioButton* vatRadio() const { return m_vat; }
    QComboBox* stateBox() const { return m_state; }
    QComboBox* schemeBox() const { return m_scheme; }
    QCheckBox* ewayBillCheck() const { return m_eway; }
    QCheckBox* inclusiveCheck() const { return m_inclusive; }
    QCheckBox* exclusiveCheck() const { return m_exclusive; }
    QPushButton* submitButton() const { return m_submit; }

private:
    void rebuild();

    LoadingState m_loading{this, [this] { rebuild(); }};
    QRadioButton* m_gst = nullptr;
    QRadioButton* m_vat = nullptr;
    QComboBox* m_state = nullptr;
    QComboBox* m_scheme = nullptr;
    QCheckBox* m_eway = nullptr;
    QCheckBox* m_inclusive = nullptr;
    QCheckBox* m_exclusive = nullptr;
    QLabel* m_explain = nullptr;
    QPushButton* m_submit = nullptr;
    bool m_updating = false;
};

}  // namespace nv
