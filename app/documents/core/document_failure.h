#pragma once

#include "platform/pdf/pdf_render.h"

#include <QString>

namespace nv {

// Why a document could not be made, in English and Arabic.
struct DocumentFailure {
    QString english;
    QString arabic;

    static DocumentFailure of(const pdf::RenderResult& result);
};

}  // namespace nv
