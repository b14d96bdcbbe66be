/*
 * Keeps the joined UTF-8 text, so what() returns a pointer that stays valid.
 */
#include "shell/api/app_exception.h"

namespace nv {

AppException::AppException(QString message, QString prefix)
    : m_message(std::move(message)), m_prefix(std::move(prefix)), m_what((m_prefix + m_message).toUtf8())
{
}

}  // namespace nv
