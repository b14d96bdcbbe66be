/*
 * Builds a page with one centred label; the title also becomes the object name, by which the page
 * can be found, and the filled background covers what lies beneath.
 */
#include "shell/utils/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nv {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : Page(parent)
{
    setObjectName(title);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(20);
    label->setFont(f);
    layout->addWidget(label);
}

}  // namespace nv
