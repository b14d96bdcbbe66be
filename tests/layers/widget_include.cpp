// Built only by the layer tests, as a source of the records or a platform layer would be:
// it must fail, since those link Qt Core only.
#include <QWidget>
