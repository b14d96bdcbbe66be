#pragma once

class QAbstractButton;
class QWidget;

namespace nv {

// How the keyboard meets the dialogs of ModalOverlay. Enter in a dialog presses its main button
// (else the last of its action buttons) unless the focus is in a field whose Enter does
// something of its own; with no such button it presses the plain button that has the focus.

// The field that the focus goes back to when the last dialog over `screen` (or over a widget
// inside it) closes, in place of the widget that had it before; null forgets it.
void setRestingFocus(QWidget* screen, QWidget* field);
// The control of a panel that has the focus when its dialog opens (else its first field that
// takes text, else its main button, else its first control in reading order).
void setInitialFocus(QWidget* widget);
void setMainButton(QAbstractButton* button);
void setActionButton(QAbstractButton* button);

}  // namespace nv
