#include "shell/home_screens/splash_screen.h"

#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace nv {

SplashScreen::SplashScreen(QWidget* parent)
    : Page(parent)
    , m_year(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("SplashScreen"));
    // Without this a plain child widget leaves its background unpainted, and the Window colour set
    // below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF465866));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("splashLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap pix(QStringLiteral(":/assets/images/logo.png"));
    // If the image fails to load, the label stays empty but keeps its place, so the lower lines do
    // not move up.
    if (!pix.isNull())
        logo->setPixmap(pix.scaledToHeight(150, Qt::SmoothTransformation));
    // Stretch 2 here against 1 for the lower column shares the spare height two to one.
    layout->addWidget(logo, 2);

    auto* lower = new QVBoxLayout;
    auto* version = new QLabel(QStringLiteral("v1.8.1"), this);
    version->setObjectName(QStringLiteral("splashVersion"));
    m_caption = new QLabel(QStringLiteral("SYNCING DATA FROM THE CLOUD"), this);
    m_caption->setObjectName(QStringLiteral("splashCaption"));
    auto* copyright = new QLabel(QStringLiteral("\u00A9 %1 Norvado").arg(m_year), this);
    for (QLabel* l : {version, m_caption, copyright}) {
        l->setAlignment(Qt::AlignCenter);
        lower->addWidget(l);
    }
    lower->addStretch();
    layout->addLayout(lower, 1);
}

void SplashScreen::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

}  // namespace nv
