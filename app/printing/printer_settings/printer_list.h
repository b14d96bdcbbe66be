#pragma once

#include "printing/core/global_printers.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

class PrinterList;
class Spinner;

// How the main frame reaches the printer list of the Settings tab while it is open.
struct PrinterListKey {
    QPointer<PrinterList> state;
};

// One row of the printer list: the printer icon, the name, SELECT or REMOVE, the kind and
// TEST PRINT. A tap on the row selects it.
class PrinterRow : public QFrame {
    Q_OBJECT
public:
    PrinterRow(const BluetoothPrinter& printer, QWidget* parent = nullptr);
    const BluetoothPrinter& printer() const { return m_printer; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* testPrintButton() const { return m_testPrint; }
    QLabel* nameLabel() const { return m_name; }
    bool isMarked() const { return m_marked; }
    // A row that cannot be tapped is passed over by Tab too.
    void setTapEnabled(bool enabled);
    bool isTapEnabled() const { return m_tapEnabled; }
    void setMarked(bool marked);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Space or Enter taps the row.
    void keyPressEvent(QKeyEvent* event) override;

private:
    BluetoothPrinter m_printer;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_testPrint = nullptr;
    bool m_tapEnabled = true;
    bool m_marked = false;
};

// The screen on which the receipt printer is chosen: its kind, the printers found, the
// paper, saving and removing it, a test page and automatic receipt printing.
class PrinterList : public Page {
    Q_OBJECT
public:
    // The Settings tab passes the main frame's key; other openers pass none.
    PrinterList(std::shared_ptr<PrinterListKey> key, std::function<void()> refresh, QWidget* parent = nullptr);
    ~PrinterList() override;

    // A printer status changed (main frame), or a USB printer connected.
    void callFromMain();
    int callsFromMain() const { return m_calls; }

    QString statusText() const { return m_statusText; }
    bool isBusy() const { return m_isLoading; }
    QString chosenPaperSize() const { return m_paperSize; }
    QList<PrinterRow*> rows() const { return m_rows; }
    QComboBox* kindBox() const { return m_kind; }
    QCheckBox* autoPrintBox() const { return m_autoPrint; }
    QToolButton* discoverButton() const { return m_discover; }
    QLineEdit* addressField() const { return m_address; }
    QPushButton* addAddressButton() const { return m_addAddress; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* emptyLabel() const { return m_emptyText; }

    static constexpr int waitMs = 500;
    static constexpr int disconnectAfterSaveMs = 4000;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initPrinterDevice();
    QCoro::Task<> onPrinterDiscovery();
    QCoro::Task<> getSavedPrinter();
    QCoro::Task<> selectDevice(BluetoothPrinter printer);
    QCoro::Task<> paperSizeDialog();
    QCoro::Task<> connectPrinter();
    QCoro::Task<> runCallFromMain();
    QCoro::Task<> onSavePrinter(QString name, std::optional<QString> address, std::optional<QString> productId,
                                std::optional<QString> vendorId, PrinterType kind, QString paperSize);
    QCoro::Task<> onDisconnectPrinter();
    QCoro::Task<> changeKind(PrinterType kind);
    QCoro::Task<> testPrint();
    QCoro::Task<> onRowButton(BluetoothPrinter printer);
    void openBluetoothSettings();
    void addNetworkAddress();
    void setStatus(const QString& text);
    void connectFailed(const QString& printerName);
    void rebuild();

    std::shared_ptr<PrinterListKey> m_key;
    std::function<void()> m_refresh;
    bool m_isLoading = false;
    QString m_statusText;
    QString m_paperSize;
    int m_calls = 0;

    QComboBox* m_kind = nullptr;
    QWidget* m_addressRow = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_addAddress = nullptr;
    QWidget* m_area = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    Spinner* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_bluetoothSettings = nullptr;
    QCheckBox* m_autoPrint = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_discover = nullptr;
    QList<PrinterRow*> m_rows;
};

}  // namespace nv
