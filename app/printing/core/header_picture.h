#pragma once

#include <QSize>
#include <QString>

namespace nv {

// The pictures of the print settings (the thermal and PDF logos, the seal and signature),
// prepared as the documents use them: files under "header_logo" in the support folder.
class HeaderPicture {
public:
    static constexpr QSize kLogoSize{420, 120};
    static constexpr QSize kSealSize{420, 240};

    // The support folder + "/header_logo/", joined with "/" on every platform.
    static QString folderText();

    enum class Outcome { Written, Unreadable, NotWritten };
    struct Result {
        Outcome outcome = Outcome::NotWritten;
        QString path;     // the file written
        QString problem;  // why not, for a developer
    };

    // Reads the picked file as the picture its content holds (whatever its name says), turns
    // it upright by its orientation tag, resizes it to exactly `size` by the nearest pixel and
    // writes it as a baseline JPEG of quality 100 to a file of a new name. Earlier files stay.
    static Result prepare(const QString& pickedFile, QSize size);

    // The notices of a failed preparation, in the language in force.
    static QString unreadableNotice();
    static QString notWrittenNotice();
};

}  // namespace nv
