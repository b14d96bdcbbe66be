// Built only by the layer tests, as a source of a layer without widgets would be: it must
// fail, since such a layer links no Qt Widgets.
#include <QWidget>
