#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace nv {

// Where the pictures of the print settings come from: on the desktop a file-open dialog for
// images. Tests put their own in place.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The file the user chose, or none when the choice was cancelled. `hint` is the size
    // wanted at most; the picture is resized to it in any case.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget* context, QSize hint) = 0;

    static ImagePicker& current();
    // Null puts the desktop's own back.
    static void setCurrent(ImagePicker* picker);
};

}  // namespace nv
