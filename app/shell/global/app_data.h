#pragma once

#include "models/product_catalog.h"
#include "platform/decimal/exact_sum.h"
#include "shell/global/text_controller.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace nv {

// The records of the lists below: screens that use a list include its record's header.
struct BasketListModel;
struct CessListModel;
struct CustomerListModel;
struct CustomerPaymentsModel;
struct EstimateDetailsListModel;
struct EstimateListModel;
struct EstimateReturnListModel;
struct InventoryListModel;
struct OfflineNewInventoryList;
struct OfflineSalesModel;
struct ProductCategoryModel;
struct PurchaseInvoiceListModel;
struct PurchaseListModel;
struct PurchaseModel;
struct PurchaseReturnListModel;
struct ReceiptPrintModel;
struct ReturnPurchaseInvoiceModel;
struct ReturnSalesInvoiceModel;
struct ReturnedPurchaseListModel;
struct ReturnedSalesListModel;
struct SalesInvoiceListModel;
struct SalesListModel;
struct SalesReturnListModel;
struct SavedEstimateModel;
struct ShopListModel;
struct TopSalesPerformerModel;
struct TopSellingProductList;
struct UserListModel;
struct VendorListModel;
struct VendorPaymentsModel;

class AppData;

// One of the 21 rights of a user: its key (in records, requests, answers and the
// settings store alike) and the member of AppData that holds it for the signed-in user.
struct UserRight {
    const char* key;
    bool AppData::*member;
};

// The one program-wide state record: the working copy of what the settings store
// keeps, plus the basket, the lists on show and the shared flags. Used from the UI
// thread only; every field is public and screens read and write them directly.
//
// Durations are the production values; callers pass them through nv::scaled().
class AppData {
public:
    static AppData& instance();
    ~AppData();

    // Every field back to its default. The two text controllers and the two view keys
    // stay the same objects (screens hold them); the controllers' texts are cleared.
    void reset();
    // Empties the cached and working lists that a sign-out discards (the item list, basket,
    // customers, suppliers, purchase cart, cess, businesses, users, last print, and the
    // sales, return and purchase lists).
    void emptySignedOutLists();

    // The 21 rights in their fixed order.
    static const std::array<UserRight, 21>& userRights();

    // The six keys of the chosen printer, which outlive a sign-out and a change of business.
    static const QStringList& printerKeys();

    // Removes every key of the settings store (localStorage()) but the printer keys (and a
    // queue whose sealed value cannot be opened), in one transaction. Touches nothing in the record: callers reset its
    // fields themselves. False when the store is not open or the removal failed; then nothing is removed and
    // localStorage().errorString() says why.
    bool clearSharedPreference();

    // Program
    QString globalAppName{QStringLiteral("Norvado")};
    QString globalAppVersion{QStringLiteral("1.8.1")};
    bool globalIsArabic = false;
    bool globalSmartCheckout = true;
    bool globalAutoPrint = true;
    bool globalEnableRoundingOff = true;
    std::chrono::milliseconds globalApiTimeout{14'000};
    std::chrono::milliseconds globalInventoryTimeout{25'000};
    qint64 globalTokenNumber = 0;
    QString globalShiftId;
    QString globalLastInvoiceNo;
    QString globalOfflineInvoiceSegment;

    // SMS gateway, from the auth configuration
    QString globalSmsGatewayApiLink;
    QString globalSmsGatewayUserId;
    QString globalSmsGatewayDltId;
    QString globalSmsGatewayTempId;
    QString globalSmsGatewaySenderId;
    QString globalSmsGatewaySenderName;

    // Rights of the signed-in user (settings keys "user_add_product" ... "user_record_supplier_payments");
    // the defaults are those while nobody is signed in
    bool globalUserAddProduct = false;
    bool globalUserEditProduct = false;
    bool globalUserDeleteProduct = false;
    bool globalUserExportStock = false;
    bool globalUserChangeProductNameBasket = true;
    bool globalUserChangePriceBasket = false;
    bool globalUserAddDiscount = false;
    bool globalUserReportSalesInvoices = true;
    bool globalUserReturnSalesInvoices = false;
    bool globalUserReportReturnSalesInvoices = true;
    bool globalUserDeleteSalesInvoice = false;
    bool globalUserAddCustomer = true;
    bool globalUserEditCustomer = true;
    bool globalUserRecordCustomerPayments = false;
    bool globalUserEnablePurchase = false;
    bool globalUserReportPurchaseInvoices = false;
    bool globalUserReturnPurchaseInvoices = false;
    bool globalUserReportReturnPurchaseInvoices = false;
    bool globalUserAddSupplier = false;
    bool globalUserEditSupplier = false;
    bool globalUserRecordSupplierPayments = false;

    // The last item added, offered again by the item forms
    QString globalLastProductImage;  // file path; empty: none
    QString globalLastProductCategory;
    QString globalLastProductExpiryDate;
    QString globalLastProductColor;
    QString globalLastProductItem;
    QString globalLastProductHsnCode;
    QString globalLastProductRackCode;
    QString globalLastProductItemQty;
    QString globalLastProductUnitCost;
    QString globalLastProductUnitPrice;
    QString globalLastProductGstRate;
    QString globalLastProductVatRate;
    QString globalLastProductPriceDiscount;
    QString globalLastProductWholesalePrice;
    QString globalLastProductWholesalePriceC1;
    QString globalLastProductWholesalePriceC2;
    QString globalLastProductWholesalePriceC3;
    QString globalLastProductReorderQty;
    QString globalLastProductStockLevel;

    // Signed-in user and access
    QString globalUserId;
    QString globalDisplayName;
    QString globalUserRole;
    QString globalClientId;
    QString globalUserEmail;
    QString globalReferralCode;
    QString globalAuth;
    // The session token of the signed-in user, when the service handed one out at sign-in
    // (settings key "session_token", kept sealed); sent as "Authorization: Bearer" to the
    // web service only.
    QString globalSessionToken;
    QString globalCaption{QStringLiteral("SYNCING DATA FROM THE CLOUD")};
    QString globalDevice;

    // Tax settings of the business
    bool globalTaxInclusivePrice = false;
    QString globalTaxId;
    QString globalVatRate{QStringLiteral("0.00")};
    QString globalGstRate{QStringLiteral("0.00")};
    QString globalCgstRate{QStringLiteral("0.00")};
    QString globalSgstRate{QStringLiteral("0.00")};
    QString globalUtgstRate{QStringLiteral("0.00")};
    QString globalTaxSystem;
    std::optional<QString> globalSelectedGstState;
    std::optional<QString> globalSelectedGstScheme;
    QString globalStateGst;
    bool globalIgstSale = false;
    bool globalIgstPurchase = false;
    bool globalActiveSmsEwayBill = false;
    double globalEwayBillThresholdLimit = 0.0;

    // Profile and print settings of the business
    QString globalBusinessName;
    QString globalBusinessDescription;
    QString globalBusinessAddress;
    QString globalContactNumber;
    QString globalBusinessEmail;
    QString globalBusinessWebsite;
    QString globalCampaignName;
    QString globalBusinessId;
    QString globalHeaderLogoPath;
    QString globalHeaderPdfLogoPath;
    QString globalSealSignatureImagePath;
    QString globalPdfLogoAlign;
    bool globalPrintBusinessName = true;
    bool globalPrintBusinessDescription = true;
    QString globalCurrency{QStringLiteral("INR")};
    QString globalSalesDateText;
    QString globalPurchaseDateText;
    QString globalSalesDate;
    QString globalPurchaseDate;

    // Loyalty programme
    QString globalLoyaltyProgrammeName;
    QString globalLoyaltyStartDate;
    QString globalLoyaltyExpiryDate;
    double globalLoyaltyMaximumPoints = 0.0;
    double globalLoyaltyPointsReduction = 0.0;
    double globalLoyaltyPointsThreshold = 0.0;
    double globalLoyaltyMaximumAmount = 0.0;
    QString globalBusinessCountryCode;

    // Cess and tax totals
    double globalCessRate = 0.0;
    ExactSum globalTotalCessTaxIncl;
    Decimal globalSalesTaxTotal;
    Decimal globalPurchaseTaxTotal;
    double globalAdditionalCess = 0.0;
    ExactSum globalAdditionalTaxInclCess;
    double globalLoyaltyPointsEarned = 0.0;

    // Bank and UPI details of the business
    QString globalBusinessBankName;
    QString globalBusinessBankAccountHolderName;
    QString globalBusinessBankAccountNumber;
    QString globalBusinessBankBranch;
    QString globalBusinessBankIfsc;
    QString globalBusinessUpiId;

    // Customer and supplier of the current sale and purchase
    std::shared_ptr<TextController> globalCustomerController = std::make_shared<TextController>();
    QString globalCustomerId;
    QString globalCustomerContactNo;
    QString globalCustomerType{QStringLiteral("retail")};
    QString globalCustomerWholesaleCategory{QStringLiteral("na")};
    QString globalCustomerTaxPreference;
    std::shared_ptr<TextController> globalVendorController = std::make_shared<TextController>();
    QString globalVendorId;
    QString globalUpiPayload;
    bool globalStockLoaded = false;
    QString globalFooterText1{QStringLiteral("We Value Your Business Again!")};
    QString globalFooterText2{QStringLiteral("POWERED BY NORVADO CLOUD")};

    // Cached and shown lists
    // The one product list: the item list, the stock list and the counter's drawer are its
    // views (inventoryList(), stockList(), drawerProducts()).
    ProductCatalog globalProducts;
    // Where the product list stands: what it last came from, when the service's last list was
    // taken (a steady clock, ms), and whether the saved list was read at this start and did not read.
    struct ProductListState {
        enum class From { Nothing, Saved, Service };
        From from = From::Nothing;
        qint64 serviceListAtMs = 0;
        bool savedRead = false;
        bool savedUnreadable = false;
    };
    ProductListState globalProductsState;
    QList<ProductCategoryModel> globalProductCategories;
    QList<ProductCategoryModel> globalCategoryList;
    QList<OfflineNewInventoryList> globalNewOfflineInventory;
    QList<BasketListModel> globalBasket;
    QList<BasketListModel> globalHeldBasket;
    QList<CustomerListModel> globalCustomers;
    QList<CustomerListModel> globalCustomerById;
    QList<CustomerPaymentsModel> globalCustomerPayments;
    QList<VendorListModel> globalVendors;
    QList<VendorPaymentsModel> globalVendorPayments;
    QList<CessListModel> globalCessList;
    QList<ShopListModel> globalShops;
    QList<UserListModel> globalUsers;
    QList<TopSellingProductList> globalTopSellingProducts;
    QList<TopSalesPerformerModel> globalTopSalesPerformers;
    QList<SalesListModel> globalPeriodSales;
    QList<SalesListModel> globalSalesList;
    QList<SalesListModel> globalCollectionSlipSales;
    QList<OfflineSalesModel> globalOfflineSales;
    QList<ReceiptPrintModel> globalLastPrint;
    QList<SalesInvoiceListModel> globalSalesInvoice;
    QList<SalesReturnListModel> globalSalesReturnList;
    QList<ReturnedSalesListModel> globalReturnedSales;
    QList<ReturnSalesInvoiceModel> globalReturnSalesInvoice;
    QList<EstimateListModel> globalEstimates;
    QList<EstimateDetailsListModel> globalEstimateDetails;
    QList<EstimateReturnListModel> globalEstimateReturns;
    QList<SavedEstimateModel> globalSavedEstimates;
    QList<PurchaseModel> globalPurchaseBasket;
    QList<PurchaseListModel> globalPurchases;
    QList<PurchaseInvoiceListModel> globalPurchaseInvoice;
    QList<PurchaseReturnListModel> globalPurchaseReturnList;
    QList<ReturnedPurchaseListModel> globalReturnedPurchases;
    QList<ReturnPurchaseInvoiceModel> globalReturnPurchaseInvoice;

    // Basket and purchase cart
    qint64 globalInventoryCount = 0;
    Decimal globalSalesSubTotal;
    Decimal globalSalesNetAmount;
    Decimal globalSalesGrossTotal;
    Decimal globalSalesDiscount;
    Decimal globalPurchaseNetAmount;
    int globalPaymentMethodIndex = -1;
    Decimal globalBasketQuantity;
    Decimal globalPurchaseQuantity;
    QString globalSalesId;
    QString globalPurchaseId;

    // Progress and connection flags
    bool globalEstimateInBasket = false;
    bool globalIsLoading = false;
    bool globalHasLastPrint = false;
    bool globalHasOfflineSales = false;
    bool globalOfflineSalesIsUploading = false;
    bool globalHasNewOfflineInventory = false;
    bool globalOfflineInventoryIsUploading = false;
    bool globalDataConnected = false;

    // Invoice options of the business (service text "yes")
    bool globalPrintBankDetailsInInvoice = false;
    bool globalPrintQrCodeInInvoice = false;
    bool globalPrintUPIQrCodeInThermalBill = false;

    // Texts of the network dialogs, set by the splash screen
    QString globalNoInternetTitle;
    QString globalNoInternetMessage;
    QString globalNetworkIssueTitle;
    QString globalNetworkIssueMessage;

private:
    // Out of line, where the records are complete.
    AppData();
    AppData(const AppData&);
    AppData& operator=(const AppData&);
};

// The record, as every screen reaches it.
inline AppData& appData()
{
    return AppData::instance();
}

}  // namespace nv
