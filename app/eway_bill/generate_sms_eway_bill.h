#pragma once

#include "eway_bill/core/eway_bill_sms.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace nv {

class Spinner;

// The e-way bill SMS of one sale: the form filled from the sale and its customer, the
// transaction type, distance and vehicle added by the user, and the text handed to the SMS
// gateway for the government system's number. The screen closes 2 s after the hand-over.
class GenerateSmsEwayBill : public Page {
    Q_OBJECT
public:
    explicit GenerateSmsEwayBill(EwayBillEntries entries, QWidget* parent = nullptr);

    const EwayBillEntries& entries() const { return m_entries; }
    // The form as it stands.
    EwayBillForm form() const;
    bool isLoading() const { return m_isLoading; }

    QComboBox* typeBox() const { return m_type; }
    QLineEdit* field(EwayBillForm::Field f) const { return m_fields[f]; }
    QLabel* message(EwayBillForm::Field f) const { return m_messages[f]; }
    QPushButton* submitButton() const { return m_submit; }

    QCoro::Task<> _eWayBillSubmit();

private:
    void rebuild();

    EwayBillEntries m_entries;
    bool m_isLoading = false;
    QProgressBar* m_progress = nullptr;
    QScrollArea* m_formArea = nullptr;
    Spinner* m_spinner = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_fields[EwayBillForm::FieldCount] = {};
    QLabel* m_messages[EwayBillForm::FieldCount] = {};
    QPushButton* m_submit = nullptr;
};

}  // namespace nv
