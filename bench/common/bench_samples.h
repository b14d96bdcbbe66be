/*
 * Generates repeatable input for benchmarks: a JSON text of inventory items and a list of offline
 * sale lines. Each value depends only on the arguments and the loop index, so repeated runs work
 * on identical data. The JSON is put together by hand as UTF-8 and uses money() for its varying
 * decimals, while the queue fills model objects directly.
 */
#pragma once

// Sample data of the benchmarks: a large item list as the service answers it and a queue of
// offline sales.

#include "models/offline_sales_model.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <string>

namespace nv::bench {

// Works in whole cents, so no floating-point rounding gets in: 1234 gives "12.34" and 5 gives
// "0.05", thanks to the two-digit padding. The amount must not be negative, as both the quotient
// and the remainder would carry a sign.
inline std::string money(int cents)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", cents / 100, cents % 100);
    return buf;
}

// A "get-inventory" answer of `products` items as the service sends it: decimals as texts,
// ids unique, categories and dates shared.
inline QByteArray inventoryAnswer(int products)
{
    // Both arrays are indexed by i % 8, so they need eight entries each, and names[c] has to suit
    // categories[c]. The Arabic entries bring multi-byte UTF-8 into the text.
    static const char* categories[] = {"Dairy", "ألبان", "Bakery", "مخبوزات", "Snacks", "Beverages", "مشروبات", "Household"};
    static const char* names[] = {"Fresh milk 1 L", "حليب طازج 1 لتر", "Brown bread 400 g", "خبز أسمر",
                                  "Potato chips", "Orange juice 1 L", "عصير برتقال", "Dish soap 500 ml"};
    std::string out = "[";
    // Reserves roughly 1000 bytes per item to spare regrowth while appending. The cast comes
    // before the multiplication, so a large count does not overflow int.
    out.reserve(std::size_t(products) * 1000);
    for (int i = 0; i < products; ++i) {
        const int c = i % 8;
        char id[40];
        // Twenty fixed characters plus twelve hex digits make 32: i = 255 ends in "0000000000ff".
        std::snprintf(id, sizeof id, "0190a1b2c3d4e5f6a1b2%012x", i);
        // The comma goes before every item but the first, so zero products give a valid "[]".
        if (i)
            out += ',';
        out += "{\"client_id\":\"9876543210\",\"business_id\":\"b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6\",\"product_id\":\"";
        out += id;
        out += "\",\"product_image\":\"";
        // Items 0, 3, 6 and so on carry a digits-only text instead of an image address, so both
        // forms occur.
        out += (i % 3) ? "https://images.example.test/9876543210/b1c2d3e4f5a6/" + std::string(id) + ".png" : "4294198070";
        out += "\",\"category_id\":\"cat-" + std::to_string(c) + "\",\"category_name\":\"" + categories[c];
        // The offset keeps the number at ten digits, so barcodes have 13: i = 7 gives
        // "8901000000007".
        out += "\",\"barcode\":\"890" + std::to_string(1000000000 + i) + "\",\"item\":\"" + names[c] + " #" + std::to_string(i);
        // The literal zero before the month works because 1 + c stays between 1 and 8.
        out += "\",\"hsn_code\":\"040" + std::to_string(c) + "\",\"expiry_date\":\"2025/0" + std::to_string(1 + c) + "/01";
        out += "\",\"rack_code\":\"R-" + std::to_string(i % 40) + "\",\"extra\":{},\"listed_date\":\"2024/01/10\"";
        out += ",\"item_qty\":\"" + money((i * 37) % 100000) + "\",\"reorder_qty\":\"10.00\",\"reorder_qty_rate\":\"0.00\"";
        // The differing moduli make cost and price drift apart: i = 6000 gives a cost of "15.00"
        // but a price of "6.50", so price above cost cannot be assumed.
        out += ",\"stock_level\":\"5.00\",\"unit_cost\":\"" + money(500 + i % 5000) + "\",\"unit_price\":\"" + money(650 + i % 6000);
        out += "\",\"price_discount\":\"0.00\",\"wholesale_price\":\"" + money(600 + i % 5500) + "\",\"wholesale_price_c1\":\"";
        out += money(590 + i % 5500) + "\",\"wholesale_price_c2\":\"" + money(580 + i % 5500) + "\",\"wholesale_price_c3\":\"";
        out += money(570 + i % 5500) + "\",\"vat_rate\":\"15.00\",\"gst_rate\":\"5.00\",\"cgst_rate\":\"2.50\",\"sgst_rate\":\"2.50\"";
        out += ",\"utgst_rate\":\"0.00\",\"addl_cess_rate\":\"0.00\",\"loyalty_points\":\"" + money(i % 300) + "\"}";
    }
    out += "]";
    return QByteArray::fromStdString(out);
}


// An offline sales queue of `sales` sales of `linesPerSale` lines each, cash customer.
inline QList<OfflineSalesModel> offlineQueue(int sales, int linesPerSale)
{
    QList<OfflineSalesModel> lines;
    lines.reserve(sales * linesPerSale);
    for (int sale = 0; sale < sales; ++sale) {
        char id[40];
        // Formed once per sale, outside the inner loop, so all lines of a sale share one salesId.
        std::snprintf(id, sizeof id, "0190A1B2C3D4E5F6A1B2%012X", sale);
        for (int n = 0; n < linesPerSale; ++n) {
            OfflineSalesModel l;
            l.auth = QStringLiteral("tok-7f3a9c");
            l.salesId = QString::fromLatin1(id);
            l.clientId = QStringLiteral("9876543210");
            l.userId = QStringLiteral("9876543211");
            l.userDisplayName = QStringLiteral("سارة");
            l.businessId = QStringLiteral("b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6");
            l.invoiceNo = QStringLiteral("0000-0000000");
            l.tokenNumber = sale % 500;
            l.paymentMethod = QStringLiteral("CASH");
            l.customerId = QStringLiteral("1001");
            // The line number is padded to four digits, so n = 12 ends in "0012". The same
            // products recur in every sale.
            l.productId = QStringLiteral("0190a1b2c3d4e5f6a1b2c3d4e5f6%1").arg(n, 4, 10, QLatin1Char('0'));
            l.productImage = QStringLiteral("4294198070");
            l.barcode = QStringLiteral("890100000%1").arg(n);
            l.item = n % 2 ? QStringLiteral("حليب طازج 1 لتر") : QStringLiteral("Brown bread 400 g");
            l.hsnCode = QStringLiteral("0401");
            l.itemQty = 1 + n;
            l.unitCost = 10.25;
            l.unitPrice = 12.5 + n * 0.1;
            l.gstRate = 5.0;
            l.cgstRate = 2.5;
            l.sgstRate = 2.5;
            // In doubles this sum is 0.30000000000000004, not 0.3, so the sample includes a value
            // with a long decimal form.
            l.loyaltyPoints = 0.1 + 0.2;
            l.roundingOff = -0.2;
            // The three amounts agree with each other, 500.0 - 433.3 = 66.7, but are the same on
            // every line and not summed from the items.
            l.paidAmount = 500.0;
            l.billAmt = 433.3;
            l.balanceAmount = 66.7;
            l.salesDate = QStringLiteral("2024/03/05 10:15:42 AM");
            l.taxSystem = QStringLiteral("GST");
            l.taxPreference = QStringLiteral("taxable");
            l.taxInclusive = QStringLiteral("true");
            lines.push_back(l);
        }
    }
    return lines;
}

}  // namespace nv::bench
