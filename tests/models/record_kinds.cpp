/*
 * Gives the record tests one text form for each record class, so a test can compare records
 * without knowing their type. A record is found by class name in a fixed list, and its entry holds
 * functions instantiated for that class. They choose their path at compile time: a class with a
 * read and a write table is read and written back, one with a read table alone is listed field by
 * field, and one with a write table alone is filled from the JSON and then written. Fields are
 * reached through the byte offsets in those tables. Nothing here catches, so a failed read reaches
 * the caller as an exception.
 */
#include "models/record_kinds.h"

#include "platform/json/json_reader.h"

#include "models/basket_list_model.h"
#include "models/receipt_print_model.h"
#include "models/offline_sales_model.h"
#include "models/saved_estimate_model.h"
#include "models/sales_list_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_return_list_model.h"
#include "models/returned_sales_list_model.h"
#include "models/return_sales_invoice_model.h"
#include "models/estimate_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_return_list_model.h"
#include "models/top_selling_product_list.h"
#include "models/top_sales_performer_model.h"
#include "models/purchase_model.h"
#include "models/purchase_list_model.h"
#include "models/purchase_invoice_list_model.h"
#include "models/purchase_return_list_model.h"
#include "models/returned_purchase_list_model.h"
#include "models/return_purchase_invoice_model.h"
#include "models/customer_payments_model.h"
#include "models/vendor_list_model.h"
#include "models/vendor_payments_model.h"
#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/product_category_model.h"
#include "models/cess_list_model.h"
#include "models/shop_list_model.h"
#include "models/user_list_model.h"
#include "models/customer_list_model.h"

#include <type_traits>

namespace nv::testing {

namespace {

using json::Json;
using models::Kind;

// The offset must come from the table of the record's own class and V must be the member's
// declared type. The cast checks neither, so a table entry with the wrong kind would read the
// bytes as another type.
template <class V>
const V& fieldAt(const void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<const V*>(static_cast<const char*>(record) + offset);
}

// Same preconditions as above, for writing; fill uses it to set members in place.
template <class V>
V& fieldAt(void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<V*>(static_cast<char*>(record) + offset);
}

// These two concepts ask only whether the static table function can be called. A class changes its
// path through golden as soon as it gains or loses one.
template <class T>
concept Readable = requires { T::readTable(); };
template <class T>
concept Writable = requires { T::writeTable(); };

// Declared ahead because describeNested calls it for the redemptions, while its definition below
// calls describeNested.
template <class T>
Json describe(const T& record);

// The kind decides both the member type that is read and the JSON form. A decimal goes in as a
// double and an integer as a 64-bit integer, so 5 becomes 5.0 in a decimal field and stays 5 in an
// integer field.
Json describeValue(const models::ReadField& f, const void* record)
{
    switch (f.kind) {
    case Kind::Text: return fieldAt<QString>(record, f.offset).toStdString();
    case Kind::Decimal: return fieldAt<double>(record, f.offset);
    // qint64 is long long while std::int64_t can be long on 64-bit Linux, hence the cast between
    // types of equal width.
    case Kind::Integer: return static_cast<std::int64_t>(fieldAt<qint64>(record, f.offset));
    case Kind::Boolean: return fieldAt<bool>(record, f.offset);
    case Kind::Object: return fieldAt<Json>(record, f.offset);
    case Kind::None:
    case Kind::Records: break;
    }
    // Reached for None and Records, which describe deals with before it calls this function.
    return nullptr;
}

// The one nested list of the records: a customer's redemptions.
Json describeNested(const CustomerListModel& customer)
{
    Json list = Json::array();
    for (const CustomerLoyaltyRedeemedList& r : customer.redeemedLoyaltyPoints)
        list.push_back(describe(r));
    return list;
}

template <class T>
Json describe(const T& record)
{
    Json out = Json::object();
    for (const models::ReadField& f : T::readTable().fields()) {
        // A skipped entry leaves no key at all, not a null.
        if (f.kind == Kind::None || f.fallback)
            continue;
        if (f.kind == Kind::Records) {
            // describeNested takes a CustomerListModel alone, so the call must not be compiled for
            // other classes. A list field in another record class would need its own branch here
            // to appear in the text.
            if constexpr (std::is_same_v<T, CustomerListModel>)
                out[f.key] = describeNested(record);
            continue;
        }
        out[f.key] = describeValue(f, &record);
    }
    return out;
}

// A record that has no reader, filled from the keys of its written form.
template <class T>
T fill(const simdjson::dom::element& value)
{
    // Starts from the class defaults, which stay in place wherever the input gives no value.
    T record;
    const simdjson::dom::object object = value.get_object().value();
    for (const models::WriteField& f : T::writeTable().fields()) {
        simdjson::dom::element v;
        // get returns a non-zero error code when the key is missing, and then v is not looked at.
        // A missing key and a null are thus treated alike.
        if (object.at_key(f.key).get(v) || v.is_null())
            continue;
        switch (f.kind) {
        case Kind::Text: fieldAt<QString>(&record, f.offset) = QString::fromUtf8(json::expectText(v)); break;
        case Kind::Decimal: fieldAt<double>(&record, f.offset) = json::expectNumberOrText(v); break;
        case Kind::Integer: fieldAt<qint64>(&record, f.offset) = json::expectInteger(v); break;
        case Kind::Boolean: fieldAt<bool>(&record, f.offset) = json::expectBoolean(v); break;
        case Kind::Object: fieldAt<Json>(&record, f.offset) = json::toTree(v); break;
        case Kind::None:
        case Kind::Records: break;
        }
    }
    return record;
}

template <class T>
std::string golden(const QByteArray& text)
{
    if constexpr (Readable<T>) {
        const QList<T> records = models::readList<T>(text);
        if constexpr (Writable<T>)
            return json::dump(models::encodeList(records));
        Json out = Json::array();
        for (const T& r : records)
            out.push_back(describe(r));
        return json::dump(out);
    } else {
        // simdjson elements point into the document of the parser that made them, so the records
        // are filled before anything else is parsed with the shared reader.
        const simdjson::dom::element root = json::Reader::shared().parse(text.toStdString());
        QList<T> records;
        const simdjson::dom::array list = root.get_array().value();
        for (simdjson::dom::element item : list)
            records.push_back(fill<T>(item));
        return json::dump(models::encodeList(records));
    }
}

template <class T>
RecordKind kind(const char* name)
{
    RecordKind k;
    k.name = QString::fromLatin1(name);
    k.golden = &golden<T>;
    // Left empty when the class has no reader; a caller must test it before the call, since
    // calling an empty std::function throws.
    if constexpr (Readable<T>)
        k.read = [](const QByteArray& text) { return models::readList<T>(text).size(); };
    return k;
}

}  // namespace

const QList<RecordKind>& recordKinds()
{
    // Built once, on the first call, and constant from then on, so the pointers findRecordKind
    // returns stay valid until the program ends. A new class needs a line here, with the name
    // spelled as its data directory, and at least one golden case.
    static const QList<RecordKind> kinds{
        kind<BasketListModel>("BasketListModel"),
        kind<ReceiptPrintModel>("ReceiptPrintModel"),
        kind<OfflineSalesModel>("OfflineSalesModel"),
        kind<SavedEstimateModel>("SavedEstimateModel"),
        kind<SalesListModel>("SalesListModel"),
        kind<SalesInvoiceListModel>("SalesInvoiceListModel"),
        kind<SalesReturnListModel>("SalesReturnListModel"),
        kind<ReturnedSalesListModel>("ReturnedSalesListModel"),
        kind<ReturnSalesInvoiceModel>("ReturnSalesInvoiceModel"),
        kind<EstimateListModel>("EstimateListModel"),
        kind<EstimateDetailsListModel>("EstimateDetailsListModel"),
        kind<EstimateReturnListModel>("EstimateReturnListModel"),
        kind<TopSellingProductList>("TopSellingProductList"),
        kind<TopSalesPerformerModel>("TopSalesPerformerModel"),
        kind<PurchaseModel>("PurchaseModel"),
        kind<PurchaseListModel>("PurchaseListModel"),
        kind<PurchaseInvoiceListModel>("PurchaseInvoiceListModel"),
        kind<PurchaseReturnListModel>("PurchaseReturnListModel"),
        kind<ReturnedPurchaseListModel>("ReturnedPurchaseListModel"),
        kind<ReturnPurchaseInvoiceModel>("ReturnPurchaseInvoiceModel"),
        kind<CustomerPaymentsModel>("CustomerPaymentsModel"),
        kind<VendorListModel>("VendorListModel"),
        kind<VendorPaymentsModel>("VendorPaymentsModel"),
        kind<InventoryListModel>("InventoryListModel"),
        kind<OfflineNewInventoryList>("OfflineNewInventoryList"),
        kind<ProductCategoryModel>("ProductCategoryModel"),
        kind<CessListModel>("CessListModel"),
        kind<ShopListModel>("ShopListModel"),
        kind<UserListModel>("UserListModel"),
        kind<CustomerLoyaltyRedeemedList>("CustomerLoyaltyRedeemedList"),
        kind<CustomerListModel>("CustomerListModel")};
    return kinds;
}

// Exact, case-sensitive match; null when no class has that name.
const RecordKind* findRecordKind(const QString& name)
{
    for (const RecordKind& k : recordKinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

}  // namespace nv::testing
