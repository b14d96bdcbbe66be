#pragma once

// The record collections more than one area of the service reads or writes.
namespace nv::service::collections {

inline constexpr const char* kProducts = "inventory";
inline constexpr const char* kCategories = "product_categories";
inline constexpr const char* kCustomers = "customers";
inline constexpr const char* kVendors = "vendors";
inline constexpr const char* kEstimates = "estimates";

}  // namespace nv::service::collections
