#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace nv {

class ItemReturnEntry;

// Runs `tapped` on every click released on `widget` (a table's corner: the select-all tick).
void onTap(QWidget* widget, std::function<void()> tapped);

// A question that only its buttons close; gives the index of the button pressed. The main
// button (the one Enter presses) is the last unless `mainButton` names another.
QCoro::Task<std::optional<int>> choiceDialog(
    QWidget* context, QString title, QString message, QStringList buttons, QString objectName, int mainButton = -1);

// The texts of the quantity dialog of the return entry.
struct QuantityDialogTexts {
    QString title;     // "QTY RETURNED"
    QString question;  // with the quantity in it
    QString allQuantities;
    QString fieldLabel;
};

// Asks how much of `quantity` comes back; whole numbers are typed, "All quantities" writes
// the whole quantity. `check` gives the refusal text for a value, or nothing when it is good.
// Closes without a value on CANCEL or a click outside.
QCoro::Task<std::optional<double>> quantityDialog(QWidget* context, QuantityDialogTexts texts, double quantity,
                                                  std::function<std::optional<QString>(double)> check);

// The quantity dialog of the return screens for what is left of a line of the entry, checked
// by the entry ("Please enter a valid qty", "Excess qty not allowed!"). `texts` (its question
// with %1 for the quantity left) stand in for those of a return ("QTY RETURNED").
QCoro::Task<std::optional<double>> returnQuantityDialog(QWidget* context, const ItemReturnEntry& entry, int line,
                                                        std::optional<QuantityDialogTexts> texts = std::nullopt);

}  // namespace nv
