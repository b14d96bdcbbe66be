#pragma once

#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>

class QVBoxLayout;

namespace nv {

class BottomBar;
class MainScreenSync;
class PosScreen;
struct PrinterListKey;

// The home of a signed-in user with a business: one tab screen at a time above the bottom
// tabs Settings, Products, Basket (the start tab), Purchase (with the purchase right only)
// and More. While it is open the window's close button asks before the program ends.
class MainScreen : public Page {
    Q_OBJECT
public:
    enum class Tab { Settings, Products, Basket, Purchase, More };

    explicit MainScreen(QWidget* parent = nullptr);
    ~MainScreen() override;

    // The tabs for a user with or without the purchase right, in bar order.
    static QList<Tab> tabs(bool purchaseRight);
    // The key that shows a tab, whatever its place in the bar: Alt+1 Settings up to Alt+5 More.
    static QKeySequence shortcut(Tab tab);

    int currentTab() const { return m_currentTab; }
    Tab currentTabKind() const { return m_shownTab; }
    // The one tab screen that exists.
    QWidget* currentScreen() const { return m_screen; }
    BottomBar* bottomBar() const { return m_bar; }
    bool isClosing() const { return m_closing; }
    QString connectionStatus() const;
    PosScreen* counter() const;
    const std::shared_ptr<PrinterListKey>& printerListKey() const { return m_printerListKey; }

    // Reads the rights and the record again; the shown screen stays unless its tab changed.
    void build();

    // Refused; with the counter's product drawer open, the drawer closes.
    bool onBackPressed() override;

    static constexpr std::chrono::milliseconds closeDelay{3000};

    // The tab bar of the latest frame (its object name is kBottomBarKeyName), through which
    // the home screens switch tabs; each frame sets it when it is built.
    static QPointer<BottomBar> globalBottomBarKey;
    static constexpr const char* kBottomBarKeyName = "btm_app_bar";

protected:
    // Tab goes through the shown screen and on through the bar, in reading order.
    bool focusNextPrevChild(bool next) override;

private:
    void initState();
    void selectTab(int index);
    void selectTabByKey(Tab tab);
    QWidget* makeScreen(Tab tab);
    void onWindowClose();
    QCoro::Task<> closeNorvado();
    void onPrinterStatus(int status);

    QVBoxLayout* m_body = nullptr;
    BottomBar* m_bar = nullptr;
    QPointer<QWidget> m_screen;
    Tab m_shownTab = Tab::Basket;
    int m_currentTab = 2;
    bool m_closing = false;
    MainScreenSync* m_sync = nullptr;
    QPointer<PosScreen> m_counterKey;
    std::shared_ptr<PrinterListKey> m_printerListKey;
    QMetaObject::Connection m_connectivitySubscription;
    QMetaObject::Connection m_usbSubscription;
    QMetaObject::Connection m_tcpSubscription;
};

}  // namespace nv
