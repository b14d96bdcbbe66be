#pragma once

#include "platform/json/json_writer.h"

#include <QString>

#include <array>
#include <optional>

namespace nv {

class AppData;

// The supplier form of the add and the edit screens without its widgets: the four texts, the
// checks, the edit's basket rule and the request bodies.
namespace vendor_form {

enum Field { Name, Address, Phone, Email, FieldCount };
// Most characters a user can type into each field: 50, 120, 15, 35.
int limitOf(Field field);

struct Values {
    std::array<QString, FieldCount> texts;
    QString& operator[](Field f) { return texts[static_cast<std::size_t>(f)]; }
    const QString& operator[](Field f) const { return texts[static_cast<std::size_t>(f)]; }
};

// The checks of the button: the message under the field, or nothing. A phone of blanks only
// is empty (it would go out as an empty text); the e-mail has none.
std::optional<QString> nameProblem(const QString& text);
std::optional<QString> addressProblem(const QString& text);
std::optional<QString> phoneProblem(const QString& text);
bool passesChecks(const Values& values);

// "vendor exists" to an add: another supplier of the business has the phone as it was sent
// (without blanks). The notice names it, and so does the phone's message, which stays until
// the phone is changed (or emptied, which has its own message).
QString sentPhone(const Values& values);
QString phoneTakenText(const QString& phone);
QString existsNotice(const QString& phone);
std::optional<QString> phoneClash(const QString& typed, const QString& taken);

// The edit waits while the counter's basket or the purchase cart holds a line.
bool basketsEmpty(const AppData& data);
QString basketNotice();

// "nv-add-vendor": auth, client_id, business_id, vendor_id, the name in capitals, the address,
// "contact_number" without blanks, the e-mail.
nv::json::Json addBody(const AppData& data, const Values& values, const QString& vendorId);
// "nv-edit-vendor": the same with the map's business and supplier ids and "contact_no".
nv::json::Json editBody(const AppData& data, const Values& values, const QString& businessId, const QString& vendorId);

// The edit form filled from the map the supplier list builds.
Values fromEditMap(const nv::json::Json& map);
// A text of the map; empty when it is missing or not a text.
QString mapText(const nv::json::Json& map, const char* key);

}  // namespace vendor_form

}  // namespace nv
