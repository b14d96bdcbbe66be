#pragma once

#include <Qt>

class QAbstractButton;
class QWidget;

namespace nv {

// How the keyboard meets the dialogs of ModalOverlay. Enter in a dialog presses its main button
// (else the last of its action buttons) unless the focus is in a field whose Enter does
// something of its own; with no such button it presses the plain button that has the focus.

// The field that the focus goes back to when the last dialog over `screen` (or over a widget
// inside it) closes, in place of the widget that had it before; null forgets it.
void setRestingFocus(QWidget* screen, QWidget* field);
// Gives the focus to where a dialog's panel or a screen starts: the control it names
// (setInitialFocus), else its first field that takes text, else its main button, else its first
// control in reading order that is not in its app bar (a frame named "appBar"), else the first.
// A field's text is selected, so that typing replaces it. False when `root` holds no control.
bool focusFirstControl(QWidget* root, Qt::FocusReason reason = Qt::OtherFocusReason);
// The control of a panel or screen that has the focus when it opens.
void setInitialFocus(QWidget* widget);
void setMainButton(QAbstractButton* button);
void setActionButton(QAbstractButton* button);

}  // namespace nv
