#pragma once

// The named texts of the message sets: key (the member name), English, Arabic.
// Two-line texts hold a "\n" between their lines.
// clang-format off
#define NV_APP_LOCALIZATION_TEXTS(X) \
    X(billing_details, "Billing details", "تفاصيل الفواتير") \
    X(copy_all, "Copy all", "نسخ الكل") \
    X(edit_customer_instruction, "Edit current customer details and click on the edit button.", "قم بتحرير تفاصيل العميل الحالي وانقر على زر التحرير") \
    X(enter_details_to_add_customer, "Enter details to add a new customer.", "أدخل التفاصيل لإضافة عميل جديد") \
    X(lbl_address_shipping, "Address (Shipping)", "العنوان (الشحن)") \
    X(lbl_billing_address, "Billing Address", "عنوان الفواتير") \
    X(lbl_city, "City", "المدينة") \
    X(lbl_city_shipping, "City (Shipping)", "المدينة (الشحن)") \
    X(lbl_company_name, "Company Name", "اسم الشركة") \
    X(lbl_country, "Country", "البلد") \
    X(lbl_country_shipping, "Country (Shipping)", "البلد (الشحن)") \
    X(lbl_customer_email, "Customer Email", "بريد العميل") \
    X(lbl_customer_name, "Customer Name", "اسم العميل") \
    X(lbl_customer_phone, "Customer Phone", "هاتف العميل") \
    X(lbl_email_billing, "Email (Billing)", "البريد الإلكتروني (الفواتير)") \
    X(lbl_email_shipping, "Email (Shipping)", "البريد الإلكتروني (الشحن)") \
    X(lbl_fax, "Fax", "الفاكس") \
    X(lbl_fax_shipping, "Fax (Shipping)", "الفاكس (الشحن)") \
    X(lbl_loyalty_maximum_allowed_loyalty_points, "Maximum Allowed Points", "الحد الأقصى لنقاط الولاء المسموح بها") \
    X(lbl_loyalty_maximum_bill_amount, "Maximum Bill to Redeem", "الحد الأقصى للفاتورة للتحويل") \
    X(lbl_loyalty_points, "Loyalty Points", "نقاط الولاء") \
    X(lbl_loyalty_points_redeem_threshold, "Redeem Threshold", "عتبة الاستبدال") \
    X(lbl_loyalty_points_reduction_rate, "Reduction Rate / 100 Points", "معدل الخصم / 100 نقطة") \
    X(lbl_loyalty_programme_expiry_date, "Expiry Date", "تاريخ الانتهاء") \
    X(lbl_loyalty_programme_name, "Loyalty Programme Name", "اسم برنامج الولاء") \
    X(lbl_loyalty_programme_start_date, "Start Date", "تاريخ البدء") \
    X(lbl_phone, "Phone", "الهاتف") \
    X(lbl_phone_shipping, "Phone (Shipping)", "الهاتف (الشحن)") \
    X(lbl_recipient_name, "Recipient Name", "اسم المستلم") \
    X(lbl_recipient_name_shipping, "Recipient Name (Shipping)", "اسم المستلم (الشحن)") \
    X(lbl_state_shipping, "State (Shipping)", "الولاية (الشحن)") \
    X(lbl_trn_gstin, "TRN / GSTIN", "رقم التسجيل الضريبي") \
    X(lbl_zip_pin_code, "ZIP / PIN Code", "رقم المنطقة / الرمز البريدي") \
    X(lbl_zip_pin_code_shipping, "Zip/Pin Code (Shipping)", "الرمز البريدي / الرمز السري (الشحن)") \
    X(more_options, "More options", "المزيد من الخيارات") \
    X(out_of_state, "Out of state", "خارج الولاية") \
    X(place_of_supply, "Place of supply", "مكان التوريد") \
    X(retail_b2c, "Retail (B2C)", "التجزئة (B2C)") \
    X(select_customer_type, "Select customer type", "اختر نوع العميل") \
    X(select_customer_type_message, "Please select customer type", "يرجى اختيار نوع العميل") \
    X(select_place_of_supply_message, "Please select place of supply", "يرجى اختيار مكان التوريد") \
    X(select_tax_preference_message, "Please select tax preference", "يرجى اختيار تفضيلات الضريبة") \
    X(shipping_details, "Shipping details", "تفاصيل الشحن") \
    X(state, "State", "الولاية") \
    X(tax_exempt, "Tax exempt", "معفي من الضريبة") \
    X(tax_preference, "Tax preference", "تفضيلات الضريبة") \
    X(taxable, "Taxable", "خاضع للضريبة") \
    X(w_c1, "W.C1", "C1 بالجملة") \
    X(w_c2, "W.C2", "C2 بالجملة") \
    X(w_c3, "W.C3", "C3 بالجملة") \
    X(w_general, "W.General", "عام بالجملة") \
    X(wholesale_b2b, "Wholesale (B2B)", "الجملة (B2B)") \
    X(wholesale_customer_category, "Wholesale customer category", "فئة العميل بالجملة") \
    X(wholesale_general_description, "*W.General = Wholesale General\n*W.C = Wholesale Category", "* W.General = جملة عامة\n* W.C = فئة الجملة") \
    X(add_image_and_product_details, "Add image and product details.", "إضافة صورة وتفاصيل المنتج.") \
    X(add_item_cap, "ADD ITEM", "إضافة العنصر") \
    X(change_details_to_update_product, "Change details to update product.", "قم بتغيير التفاصيل لتحديث المنتج.") \
    X(cost_retail_pricing, "Cost & Retail (R) Pricing", "التكلفة وتسعير التجزئة (R)") \
    X(lbl_addl_cess_rate_percetage, "Additional Cess Rate Percentage", "نسبة الضريبة الإضافية %") \
    X(lbl_barcode_item_code, "Barcode or Item Code", "الباركود أو رمز العنصر") \
    X(lbl_gst_rate_percetage, "GST Rate %", "نسبة ضريبة السلعة والخدمات") \
    X(lbl_hsn_sac, "HSN/SAC", "رمز إتشإسإن/ ساك") \
    X(lbl_item_name_description, "Item Name and Description", "اسم العنصر والوصف") \
    X(lbl_open_qty, "Open Quantity", "الكمية المفتوحة") \
    X(lbl_r_discount, "R. Discount", "الخصم الحقيقي") \
    X(lbl_r_unit_price, "R. Unit Price", "سعر الوحدة الحقيقي") \
    X(lbl_rack_batch_no, "Rack/Batch No", "رقم الرف/الدفعة") \
    X(lbl_reorder_point, "Reorder Point", "نقطة إعادة الطلب") \
    X(lbl_stock_level, "Stock Level", "مستوى المخزون") \
    X(lbl_unit_cost, "Unit Cost", "تكلفة الوحدة") \
    X(lbl_vat_rate_percetage, "VAT Rate %", "نسبة الضريبة على القيمة المضافة") \
    X(lbl_w_c1_price, "W. C1 Price", "سعر الجملة C1") \
    X(lbl_w_c2_price, "W. C2 Price", "سعر الجملة C2") \
    X(lbl_w_c3_price, "W. C3 Price", "سعر الجملة C3") \
    X(lbl_w_general_price, "W. General Price", "سعر الجملة العام") \
    X(reorder_stock_level, "Re-Order & Stock Level", "مستوى إعادة الطلب ومستوى المخزون") \
    X(tip_add_image_from_gallery, "Add an image from the gallery", "إضافة صورة من المعرض") \
    X(tip_open_camera_to_add_image, "Open the camera to add an image", "فتح الكاميرا لإضافة صورة") \
    X(tip_remove_image_or_color, "Remove the image or color", "إزالة الصورة أو اللون") \
    X(tip_restore_previous_color, "Restore the previous color", "استعادة اللون السابق") \
    X(tip_restore_previous_image, "Restore the previous image", "استعادة الصورة السابقة") \
    X(tip_select_color, "Select the color", "اختيار اللون") \
    X(update_item, "UPDATE ITEM", "تحديث العنصر") \
    X(wholesale_pricing, "Wholesale (W) Pricing", "تسعير الجملة (W)") \
    X(barcode, "BARCODE", "الباركود") \
    X(date, "Date", "تاريخ") \
    X(item, "ITEM", "العنصر")
// clang-format on
