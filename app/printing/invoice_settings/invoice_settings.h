#pragma once

#include "printing/core/print_settings.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QLabel>
#include <QRgb>
#include <QSize>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

class FormField;

// A framed box that shows one of the print pictures, or its placeholder; a click on it
// asks for a new picture.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(QSize size, QString placeholder, QWidget* parent = nullptr);
    // Shows the file at `path`, or the placeholder when the path is empty or does not read.
    void showPicture(const QString& path);
    bool showsPlaceholder() const { return m_placeholderShown; }
    QString shownPath() const { return m_shown; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize m_size;
    QString m_placeholder;
    QString m_shown;
    std::optional<QString> m_requested;
    bool m_placeholderShown = true;
};

// The administrator's page of the invoice print settings: the thermal and PDF logos, the
// seal, the PDF logo alignment, the print flags and six document colours, the paper feed
// and cut, the last invoice number (shown only), token numbering, the footers and the copy
// counts. UPDATE checks the form, saves it all at once and closes the page.
class InvoiceSettings : public Page {
    Q_OBJECT
public:
    explicit InvoiceSettings(QWidget* parent = nullptr);

    enum class Picture { ThermalLogo, PdfLogo, Seal };
    enum class Colour { BusinessName, BusinessDescription, Title, Normal, TableBorder, TableHeader };

    bool isLoading = false;
    // 0 left, 1 center, 2 right; none for any other stored alignment.
    std::optional<int> _taxPreferenceValue;
    // The colour every colour dialog opens on: the last one picked on this visit.
    QRgb pickerColor = 0xFFFD625D;
    QString logoLocation;
    QString lastFileName;
    PrintSettingsForm form() const;

    // Opening: the settings, the picture folder, the alignment radio.
    void _getData();
    void getLogoLocation();
    void _currentTaxPreference();
    QCoro::Task<> _getLastInvoiceNo();
    void _setLoadingFalse();
    void _pdfLogoAlignChanged(int value);

    QCoro::Task<> pickPicture(Picture which);
    void resetPicture(Picture which);
    // Opens the colour dialog of that variable; a pick changes it at once.
    QCoro::Task<> openColourDialog(Colour which);
    void tapTokenTick();
    void resetToken();
    void tapOrderSlipTick();
    // UPDATE: checks every field, then saves and closes, or says why not.
    void onUpdatePressed();

    static QRgb& colourOf(Colour which);

    PictureBox* pictureBox(Picture which) const { return m_pictures[static_cast<size_t>(which)].box; }
    QToolButton* pictureReset(Picture which) const { return m_pictures[static_cast<size_t>(which)].reset; }
    QToolButton* colourButton(Colour which) const { return m_colourButtons[static_cast<size_t>(which)]; }
    QRadioButton* alignRadio(int index) const { return m_align[static_cast<size_t>(index)]; }
    QCheckBox* cutBox() const { return m_cut; }
    QCheckBox* printNameBox() const { return m_printName; }
    QCheckBox* printDescriptionBox() const { return m_printDescription; }
    QLabel* nameColourText() const { return m_nameColourText; }
    QLabel* descriptionColourText() const { return m_descriptionColourText; }
    QCheckBox* tokenTick() const { return m_tokenTick; }
    QToolButton* tokenReset() const { return m_tokenReset; }
    QCheckBox* orderSlipTick() const { return m_orderSlipTick; }
    QLabel* tokenLabel() const { return m_tokenLabel; }
    FormField* paperFeedField() const { return m_feed; }
    FormField* lastInvoiceField() const { return m_lastInvoice; }
    FormField* tokenField() const { return m_token; }
    FormField* footer1Field() const { return m_footer1; }
    FormField* footer2Field() const { return m_footer2; }
    FormField* billCopyField() const { return m_billCopies; }
    FormField* orderSlipField() const { return m_orderSlipCopies; }
    QPushButton* updateButton() const { return m_update; }
    QProgressBar* progressBar() const { return m_progress; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PictureRow {
        PictureBox* box = nullptr;
        QToolButton* reset = nullptr;
    };
    static QString& pathOf(Picture which);
    static QSize sizeOf(Picture which);
    void setForm(const PrintSettingsForm& form);
    void changeForm(const std::function<void(PrintSettingsForm&)>& change);
    // Brings every control in line with the settings and the busy flag.
    void rebuild();
    QWidget* pictureSection(QVBoxLayout* column, Picture which, const QString& label, const QString& placeholder);
    QToolButton* colourRow(QVBoxLayout* column, Colour which, const QString& label);
    QWidget* printFlagRow(QCheckBox*& box, QLabel*& colourText, Colour which, const QString& label);

    std::array<PictureRow, 3> m_pictures{};
    std::array<QToolButton*, 6> m_colourButtons{};
    std::array<QRadioButton*, 3> m_align{};
    QButtonGroup* m_alignGroup = nullptr;
    QCheckBox* m_cut = nullptr;
    QCheckBox* m_printName = nullptr;
    QCheckBox* m_printDescription = nullptr;
    QLabel* m_nameColourText = nullptr;
    QLabel* m_descriptionColourText = nullptr;
    QWidget* m_nameColour = nullptr;
    QWidget* m_descriptionColour = nullptr;
    QCheckBox* m_tokenTick = nullptr;
    QToolButton* m_tokenReset = nullptr;
    QLabel* m_tokenLabel = nullptr;
    QCheckBox* m_orderSlipTick = nullptr;
    FormField* m_feed = nullptr;
    FormField* m_lastInvoice = nullptr;
    FormField* m_token = nullptr;
    FormField* m_footer1 = nullptr;
    FormField* m_footer2 = nullptr;
    FormField* m_billCopies = nullptr;
    FormField* m_orderSlipCopies = nullptr;
    QPushButton* m_update = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_started = false;
};

}  // namespace nv
