#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace nv {

class DialogPanel;

// What the "SCAN TO PAY" dialog shows of the last bill.
struct UpiQrContent {
    QString businessName;
    QString link;
    QString upiId;
    QString invoiceNo;
    double amount = 0.0;
};

// The QR code of `link`, `side` logical pixels square with a white quiet zone of `quietZone`
// and the program's round icon (`iconSide` square) in its middle; null when the link does not
// fit a QR code.
QImage paymentQrImage(const QString& link, int side, int quietZone, int iconSide, qreal devicePixelRatio);

// The white card of the dialog, 350 by 400: the business name, the QR code of the link, the
// UPI id, the invoice number and the amount. It is also the picture that SHARE sends.
class UpiQrView : public QWidget {
    Q_OBJECT
public:
    explicit UpiQrView(const UpiQrContent& content, QWidget* parent = nullptr);
    static constexpr int cardWidth = 350;
    static constexpr int cardHeight = 400;
};

// The "SCAN TO PAY" dialog over the window of `context`. SHARE captures the card 100 ms after
// the press into "qrcode.jpg" in the documents folder and opens the share dialog for it.
class UpiQrDialog {
public:
    static DialogPanel* open(QWidget* context, const UpiQrContent& content);
    // The card as PNG bytes written to "qrcode.jpg" in the documents folder (replacing the
    // one before); the file's path, empty when the capture or the file failed.
    static QString saveCapture(QWidget* card);
};

}  // namespace nv
