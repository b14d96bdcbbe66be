/*
 * Draws a payment link as a QR code, sets it on a white card with the bill's details and shows the
 * card in a dialog that can share it as a picture. UpiQrDialog::open() builds the card, whose
 * constructor calls paymentQrImage() once, so the content is fixed from then on. SHARE waits a
 * moment, grabs that same card through saveCapture() and passes the file's path to the share
 * dialog.
 */
#include "pos/upi_qr_dialog.h"

#include "platform/decimal/number_format.h"
#include "platform/qr_code/qr_matrix.h"
#include "platform/timing/time_scale.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/share_dialog.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

using namespace std::chrono_literals;

// Logical pixels; paymentQrImage() multiplies them by the device pixel ratio.
constexpr int kQrSide = 260;
constexpr int kQuietZone = 10;
constexpr int kIconSide = 55;

// The colour is fixed rather than taken from the palette, so the text stays dark on the white card
// under any theme.
QLabel* line(const QString& text, int pixelSize, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #263238; font-size: %1px;%2").arg(pixelSize).arg(bold ? QStringLiteral(" font-weight: bold;") : QString()));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Computes in device pixels throughout and attaches the ratio only at the end.
QImage paymentQrImage(const QString& link, int side, int quietZone, int iconSide, qreal devicePixelRatio)
{
    // Level L needs the fewest modules but corrects the fewest errors, and the icon painted later
    // covers modules in the middle. A larger icon therefore leaves less margin for reading the
    // code.
    const std::optional<qr::Matrix> code = qr::encode(link.toUtf8(), qr::Level::L);
    if (!code)
        return {};
    const int px = qRound(side * devicePixelRatio);
    QImage image(px, px, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Whole device pixels per module, so every module has the same size and sharp edges.
    const int inner = px - 2 * qRound(quietZone * devicePixelRatio);
    // The division rounds down and the remainder widens the margin. At ratio 1, side 260 and quiet
    // zone 10 leave 240 pixels; a code of 33 modules gets 7 pixels each, is 231 wide and starts at
    // 14. The lower bound of 1 keeps a module from vanishing when there are more modules than
    // pixels.
    const int module = qMax(1, inner / code->size);
    const int origin = (px - module * code->size) / 2;
    {
        // The inner block ends the painter before the image is changed further and returned.
        QPainter p(&image);
        for (int y = 0; y < code->size; ++y)
            for (int x = 0; x < code->size; ++x)
                if (code->dark(x, y))
                    p.fillRect(origin + x * module, origin + y * module, module, module, Qt::black);
        const QImage icon(QStringLiteral(":/assets/images/round_icon.png"));
        // Without the icon the plain code is still returned.
        if (!icon.isNull()) {
            // Set after the modules are drawn, so smoothing applies to the icon alone.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing);
            const int iconPx = qRound(iconSide * devicePixelRatio);
            p.drawImage(QRect((px - iconPx) / 2, (px - iconPx) / 2, iconPx, iconPx), icon);
        }
    }
    // Has to come after the painting: with the ratio set earlier, the painter would scale the
    // device pixel coordinates a second time.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

UpiQrView::UpiQrView(const UpiQrContent& content, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("upiQrCard"));
    setFixedSize(cardWidth, cardHeight);
    // A child widget does not fill its own background by default; with this and the white Window
    // colour the card is white on screen and in the capture.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    column->addWidget(line(content.businessName.toUpper(), 17, true, this));
    auto* qr = new QLabel(this);
    qr->setObjectName(QStringLiteral("upiQrCode"));
    qr->setAlignment(Qt::AlignCenter);
    qr->setFixedSize(kQrSide, kQrSide);
    // The ratio is read once, while the card is being built. A link that gives no code leaves this
    // label blank at its full size, so the lines below keep their places.
    qr->setPixmap(QPixmap::fromImage(paymentQrImage(content.link, kQrSide, kQuietZone, kIconSide, devicePixelRatioF())));
    column->addWidget(qr, 0, Qt::AlignHCenter);
    column->addWidget(line(content.upiId, 14, false, this));
    column->addWidget(line(
        L10n::pick("Invoice#", "رقم الفاتورة#") + QStringLiteral(": ") + leftToRight(content.invoiceNo),
        14,
        false,
        this));
    column->addWidget(line(
        L10n::pick("Bill Amount", "مبلغ الفاتورة") + QStringLiteral(": ")
            + leftToRight(NumberFormat::money(content.amount)),
        15,
        true,
        this));
    column->addWidget(
        line(L10n::pick("Powered by Norvado Cloud", "مدعوم بواسطة نورفادوالسحابية الفواتير"), 11, false, this));
}

// Encodes the picture in memory first, so a failed capture or encoding never touches the file of
// an earlier share.
QString UpiQrDialog::saveCapture(QWidget* card)
{
    const QPixmap picture = card->grab();
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("qrcode.jpg"));
    // QSaveFile writes to a temporary file and replaces the target in commit(). A short write
    // returns before that, and the earlier file stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return {};
    return path;
}

DialogPanel* UpiQrDialog::open(QWidget* context, const UpiQrContent& content)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("upiQrDialog"));
    panel->setTitle(L10n::pick("SCAN TO PAY", "مسح للدفع"));
    QToolButton* closeIcon = panel->addCloseIcon();
    QObject::connect(closeIcon, &QToolButton::clicked, panel, [panel] { panel->dismiss(); });
    // The panel is 48 pixels wider than the card, 398 in all.
    panel->setPanelWidth(UpiQrView::cardWidth + 48);
    auto* card = new UpiQrView(content);
    panel->addBody(card);
    QPushButton* close = panel->addButton(L10n::pick("Close", "أغلق"), DialogPanel::ButtonStyle::Text);
    close->setObjectName(QStringLiteral("upiClose"));
    QPushButton* share = panel->addButton(L10n::pick("SHARE", "مشاركة"), DialogPanel::ButtonStyle::Filled);
    share->setObjectName(QStringLiteral("upiShare"));
    QObject::connect(close, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    // The card is the context of both the connection and the timer. If it is destroyed during the
    // wait, the pending share is dropped and the captured pointer is not used.
    QObject::connect(share, &QPushButton::clicked, card, [card, mounted = Mounted::orNoScreen(context)] {
        QTimer::singleShot(scaled(100ms), card, [card, mounted] {
            // Tested after the wait, not at the press, and taken from the context widget; the
            // card's own life is covered by the timer's context.
            if (!mounted)
                return;
            // A capture or file that fails ends the share; the dialog stays as it is.
            const QString path = saveCapture(card);
            if (!path.isEmpty())
                ShareDialog::open(card, path);
        });
    });
    DialogOptions options;
    options.barrierDismissible = false;
    ModalOverlay::open(context, panel, options);
    return panel;
}

}  // namespace nv

#include "moc_upi_qr_dialog.cpp"
