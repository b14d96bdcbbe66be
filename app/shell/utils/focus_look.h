#pragma once

class QWidget;

namespace nv {

// How the focus shows, for every window of the program (the first call installs it): a control
// that takes the focus inside a scroll area is scrolled into view, whichever way the focus came
// (Tab in reading order, a click, a screen's own choice), together with the frame it names.
void installFocusLook();

// What is kept in view with `frame`'s controls when one of them takes the focus: a board's tile
// keeps its label in view with its button.
void setFocusFrame(QWidget* frame);

}  // namespace nv
