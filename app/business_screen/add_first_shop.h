#pragma once

#include "business_screen/core/business_form_rules.h"
#include "business_screen/country_picker.h"
#include "business_screen/form_page.h"
#include "shell/global/dialogs/loading_state.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;

namespace nv {

// The fields, checks and answer handling that the first-business and further-business forms
// share. The business id is made once when the form opens: every attempt from the form, a
// retry included, sends it, so an answer lost on the way cannot make a second business.
class BusinessForm : public FormPage {
    Q_OBJECT
public:
    BusinessFormKind kind() const { return m_kind; }
    const QString& businessId() const { return m_businessId; }
    const std::optional<Country>& chosenCountry() const { return m_country; }
    void chooseCountry(const Country& country);

    QPushButton* countryButton() const { return m_countryButton; }
    FormField* fiscalStart() const { return m_fiscalStart; }
    FormField* fiscalEnd() const { return m_fiscalEnd; }
    FormField* nameField() const { return m_name; }
    FormField* typeField() const { return m_type; }
    FormField* addressField() const { return m_address; }
    FormField* contactField() const { return m_contact; }
    FormField* emailField() const { return m_email; }
    FormField* websiteField() const { return m_website; }
    QPushButton* submitButton() const { return m_submit; }
    QWidget* details() const { return m_details; }

    // Runs the checks (messages under the refused fields); true when all pass.
    bool validate();
    NewBusiness business() const;
    void _setFiscalDate();
    void _setLoadingFalse();
    // "ADD BUSINESS PROFILE".
    void submit();
    QCoro::Task<> pickCountry();
    QCoro::Task<> pickDate(FormField* field);

    bool isLoading = false;

protected:
    BusinessForm(BusinessFormKind kind, QWidget* parent);
    // Posts the body and handles the answer; the retry of a lost connection posts it again.
    QCoro::Task<> post(nv::json::Json body);
    virtual void onSuccess() = 0;
    // The body of the last request, as sent.
    nv::json::Json m_postedBody;
    LoadingState m_loading{this, [this] { rebuild(); }};

private:
    void rebuild();

    BusinessFormKind m_kind;
    QString m_businessId;
    std::optional<Country> m_country;
    QPushButton* m_countryButton = nullptr;
    QWidget* m_details = nullptr;
    FormField* m_fiscalStart = nullptr;
    FormField* m_fiscalEnd = nullptr;
    FormField* m_name = nullptr;
    FormField* m_type = nullptr;
    FormField* m_address = nullptr;
    FormField* m_contact = nullptr;
    FormField* m_email = nullptr;
    FormField* m_website = nullptr;
    QPushButton* m_submit = nullptr;
};

// The first business of an account ("nv-add-first-business"): on success it becomes the
// current business and the main frame opens as the only page. The back key does nothing.
class AddFirstShop : public BusinessForm {
    Q_OBJECT
public:
    explicit AddFirstShop(QWidget* parent = nullptr);
    bool onBackPressed() override { return false; }
    QCoro::Task<> _postFirstBusiness(nv::json::Json body) { return post(std::move(body)); }

    // Puts the new business into AppData and the settings store (one batch); false when the
    // store refused it.
    bool storeFirstBusiness(const NewBusiness& business);

protected:
    void onSuccess() override;
};

// A further business ("nv-add-business"): on success it runs the opener's callback and closes;
// the current business stays current.
class AddNewShop : public BusinessForm {
    Q_OBJECT
public:
    explicit AddNewShop(std::function<void()> done, QWidget* parent = nullptr);
    bool onBackPressed() override;
    QCoro::Task<> _postAddress();

protected:
    void onSuccess() override;

private:
    std::function<void()> m_done;
};

}  // namespace nv
