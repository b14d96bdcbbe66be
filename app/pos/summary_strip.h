#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;

namespace nv {

struct ShownTotals;

// The strip above the scan field: the IGST switch (GST only), the gross total less the
// discount with the cess, and the tax or the total quantity, as the tax system shows them.
// It hides under VAT and without tax while a sale is held.
class SummaryStrip : public QFrame {
    Q_OBJECT
public:
    explicit SummaryStrip(QWidget* parent = nullptr);

    // The texts and the switch as AppData stands now, with the gross total and the discounts
    // as shown (a bill discount typed at checkout counts at once).
    void refresh(const ShownTotals& shown);

    QCheckBox* igstSwitch() const { return m_igst; }
    QLabel* summaryText() const { return m_summaryText; }
    QLabel* taxText() const { return m_taxText; }

Q_SIGNALS:
    // A press on the switch; the counter decides whether it turns.
    void igstPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* m_igst = nullptr;
    QLabel* m_summaryText = nullptr;
    QLabel* m_taxText = nullptr;
    QLabel* m_qtyText = nullptr;
};

}  // namespace nv
