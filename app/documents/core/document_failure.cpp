/*
 * Turns a render error into a pair of texts: the English one carries the renderer's own message,
 * the Arabic one is a fixed sentence for the kind of error.
 */
#include "documents/core/document_failure.h"

namespace nv {

DocumentFailure DocumentFailure::of(const pdf::RenderResult& result)
{
    using Error = pdf::RenderResult::Error;
    switch (result.error) {
    case Error::Fonts: return {result.message, QStringLiteral("تعذر تحميل الخط")};
    case Error::Image: return {result.message, QStringLiteral("تعذرت قراءة صورة")};
    case Error::QrCode: return {result.message, QStringLiteral("بيانات رمز QR أطول مما يتسع له")};
    case Error::TooManyPages: return {result.message, QStringLiteral("يحتاج المستند إلى أكثر من 5000 صفحة")};
    // Both leave the switch for the general writing failure, whose English text has a fallback for
    // an empty message.
    case Error::Writer:
    case Error::None: break;
    }
    return {result.message.isEmpty() ? QStringLiteral("the writer failed") : result.message,
            QStringLiteral("تعذرت كتابة المستند")};
}

}  // namespace nv
