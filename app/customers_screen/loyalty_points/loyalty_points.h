#pragma once

#include "business_screen/form_page.h"
#include "customers_screen/core/loyalty_programme.h"

#include <QCoroTask>

#include <array>

class QPushButton;

namespace nv {

// The business's loyalty programme: loaded when the screen opens, changed and sent back with
// UPDATE, kept in AppData and the settings store. UPDATE waits for a load that answered, so a
// failed load never sends empty fields over a stored programme.
class LoyaltyPoints : public FormPage {
    Q_OBJECT
public:
    explicit LoyaltyPoints(QWidget* parent = nullptr);

    bool onBackPressed() override;

    QCoro::Task<> _getLoyaltySettings();
    QCoro::Task<> _updateLoyaltyPoint();
    void _setLoadingFalse();

    FormField* field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }
    QPushButton* updateButton() const { return m_update; }
    bool isBusy() const { return m_busy; }
    bool hasLoaded() const { return m_loaded; }
    // The id the last save sent.
    QString lastLoyaltyId() const { return m_lastId; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    loyalty_programme::Fields fieldTexts() const;

    std::array<FormField*, 7> m_fields{};
    QPushButton* m_update = nullptr;
    bool m_busy = false;
    bool m_loaded = false;
    bool m_started = false;
    QString m_lastId;
    LoadingState m_loading{this, [this] { rebuild(); }};
};

}  // namespace nv
