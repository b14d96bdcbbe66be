/*
 * Counts discovery requests and keeps the address of the latest connection request, in one
 * instance created on first use.
 */
#include "printing/printer_connection.h"

namespace nv {

PrinterConnection& PrinterConnection::instance()
{
    static PrinterConnection connection;
    return connection;
}

void PrinterConnection::startDiscovery(PrinterType)
{
    ++m_discoveries;
}

void PrinterConnection::connectPrinter(PrinterType, const QString&, const QString& address)
{
    m_lastAddress = address;
}

}  // namespace nv
