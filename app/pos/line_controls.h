#pragma once

#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace nv {

class DialogPanel;
class TextField;

// The controls of a line's row and the dialogs over a line that the counter and the Purchase
// tab share.
namespace line_controls {

// A field of a row: its look, its role (what tests and the reading order find it by), its text
// and its width (more where the text needs it, so a figure is always seen whole).
TextField* rowField(const QString& role, int width, const QString& text, QWidget* parent);

// What the user typed in `field` since the row was built goes to `commit` when the editing ends;
// a field passed through untouched (Tab in and out, a tap that emptied it), an empty text or a
// refused one shows `built` again. A field not `editable` is neither emptied by a tap nor
// committed.
void commitTyped(
    TextField* field, const QString& built, std::function<bool(const QString&)> commit, bool editable = true);

// The quantity of a row, added to `into`: −, the field (of `width`), + and the quantity dialog's
// icon. − and + ask for one less or more than `quantity`.
void addQuantityControls(
    QBoxLayout* into, QWidget* row, double quantity, int width, const std::function<bool(const QString&)>& setQuantity,
    const std::function<void()>& openDialog);

// A dialog over a line: its title and a body with `field` and the message line under it.
struct FieldDialog {
    DialogPanel* panel = nullptr;
    TextField* field = nullptr;
    QLabel* message = nullptr;
};
FieldDialog fieldDialog(const QString& title, const std::function<TextField*(QWidget* body)>& makeField);
// CANCEL, which dismisses the dialog, and DONE, which is returned.
QPushButton* addCancelDone(DialogPanel* panel);

struct OpenOptions {
    bool tapEmpties = true;   // a tap on the field empties it, as it empties the message
    bool doneIsMain = false;  // Enter anywhere in the dialog presses DONE
    bool selectText = true;   // the field's text is selected when the dialog opens
};
// Opens the dialog over `screen` with CANCEL and DONE and the focus in its field; Enter in the
// field runs `apply(true)`, DONE `apply(false)`.
void openFieldDialog(
    QWidget* screen, const FieldDialog& dialog, const std::function<void(bool onEnter)>& apply,
    OpenOptions options = {});

// The number of a row's line (from 0) on its picture, in the picture's first corner: its top
// left, or its top right under a right-to-left layout.
QLabel* rowNumber(int line, QWidget* picture);

// The texts of a product's row on the counter and the Purchase tab. Each reads from the
// screen's reading side in either language, a Latin name on an Arabic row too; its figures
// keep their left-to-right order.
// The name, then "- HSN/SAC <code>" when it has one. Plain text.
QString productName(const QString& item, const QString& hsnCode);
// The line under the name: `facts` one after another. Rich text.
QString productFacts(const QStringList& facts);
// "label: figure", the figure as it reads left to right (escaped by the caller for rich text).
QString fact(const QString& label, const QString& figure);
// "label: 5.00%".
QString rateFact(const QString& label, double rate);
// The warning of an additional cess and its rate.
QString addlCessFact(double rate);
// What is on hand, in red where nothing is.
QString stockFact(double onHand);

// The scan field of a screen takes the focus, unless a dialog is open over it (the focus comes
// back there when the dialog closes) or the screen is hidden.
void focusScanField(QWidget* screen, QWidget* scanField);

}  // namespace line_controls
}  // namespace nv
