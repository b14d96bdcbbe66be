#pragma once

class QWidget;

namespace nv {

// How the focus shows, for every window of the program (the first call installs it):
// - the control that has the focus wears the kit's focus ring, a dark line with a white one
//   inside it, which shows on a white, an orange or a blue button alike; a field that takes text
//   shows its caret and its own frame instead;
// - a control that takes the focus inside a scroll area is scrolled into view, whichever way the
//   focus came (Tab in reading order, a click, a screen's own choice), with the frame it names.
void installFocusLook();

// What is kept in view with `frame`'s controls when one of them takes the focus: a board's tile
// keeps its label in view with its button.
void setFocusFrame(QWidget* frame);

// The ring of a round control follows its outline.
void setRoundFocusRing(QWidget* control);

// The ring that `control` wears while it has the focus; null when it wears none.
QWidget* focusRingOf(const QWidget* control);

}  // namespace nv
