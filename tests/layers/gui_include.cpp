// Built only by the layer tests, as a source of a layer that does not draw would be: it must
// fail, since such a layer links no Qt Gui.
#include <QImage>
