/*
 * Keeps one text and announces changes; the new value is stored before textChanged goes out, so a
 * slot that writes the same text back stops at the comparison and no signal loop starts.
 */
#include "shell/global/text_controller.h"

namespace nv {

void TextController::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

}  // namespace nv

#include "moc_text_controller.cpp"
