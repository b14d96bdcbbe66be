/*
 * Builds the common list screen and gives each load its fixed steps: startLoad raises the busy
 * flag and makes the request body, took lowers the flag and tells a failure, and showCount sizes
 * the tiles. The loading flags meet in rebuild, which shows the spinner in place of the tiles
 * until the first load has ended, well or badly.
 */
#include "customers_screen/account_list_page.h"

#include "customers_screen/account_payment_entry.h"
#include "customers_screen/screen_parts.h"
#include "customers_screen/tile_list.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/app_bar_parts.h"

#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

AccountListPage::AccountListPage(const Setup& setup, QWidget* parent)
    : Page(parent),
      m_listName(setup.listName)
{
    setObjectName(QString::fromLatin1(setup.objectName));
    m_column = pageColumn(this);
    const customer_screen::AccountListParts parts = customer_screen::accountListParts(
        this,
        m_column,
        setup.title,
        setup.addTip,
        &m_search,
        [this] { load(); },
        setup.tileHeight,
        [this](int index, QWidget* parent) { return makeTile(index, parent); });
    m_add = parts.add;
    m_progress = parts.progress;
    m_searchField = parts.search.field;
    m_clearSearch = parts.search.clear;
    m_refreshButton = parts.search.reload;
    m_spinner = parts.spinner;
    m_tiles = parts.tiles;
    if (m_add)
        m_add->setObjectName(QString::fromLatin1(setup.addName));

    // The entry becomes a child of this page through host.screen, so it is deleted with the page
    // and m_payment needs no delete.
    AccountPaymentEntry::Host host;
    host.screen = this;
    host.reload = [this]() { return load(); };
    host.setBusy = [this](bool busy) { setBusy(busy); };
    m_payment = new AccountPaymentEntry(*setup.payments, std::move(host));
}

bool AccountListPage::onBackPressed()
{
    return !appData().globalIsLoading;
}

void AccountListPage::refresh()
{
    load();
}

void AccountListPage::_setLoadingFalse()
{
    // Cleared before the loading state changes, so that a rebuild run from there already shows the
    // tiles.
    m_firstLoad = false;
    m_loading.setLoadingFalse({&m_busy});
}

void AccountListPage::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

void AccountListPage::push(QWidget* page)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(page));
    else
        delete page;
}

json::Json AccountListPage::startLoad()
{
    m_loading.setLoading({&m_busy});
    return customer_rules::listBody(appData(), m_search);
}

bool AccountListPage::took(const ListStatus& status)
{
    _setLoadingFalse();
    if (status.loaded())
        return true;
    // Retry may be chosen after the page is gone; the guarded pointer then makes it do nothing.
    QPointer<AccountListPage> self = this;
    tellListStatus(this, status, m_listName, [self] {
        if (self)
            self->load();
    });
    return false;
}

void AccountListPage::showCount(qsizetype count)
{
    m_tiles->setCount(int(count));
}

void AccountListPage::rebuild()
{
    m_progress->setVisible(m_firstLoad || m_busy);
    m_spinner->setVisible(m_firstLoad);
    m_tiles->setVisible(!m_firstLoad);
    // Equal counts are left alone here. A reload that swaps 20 records for 20 others still reaches
    // the tiles, because showCount sets the count unconditionally.
    if (m_tiles->count() != listSize())
        m_tiles->setCount(int(listSize()));
    rebuildMore();
}

}  // namespace nv

#include "moc_account_list_page.cpp"
