#pragma once

#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include "platform/json/json_writer.h"

#include <QButtonGroup>
#include <QCoroTask>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace nv {

class ProgressStrip;

// The pages of the sign-up, password and user screens: app bar, progress strip, an optional
// title band and a scrolling column for the form.
struct UserScreenParts {
    enum class Bar {
        Title,      // the bar's text
        IconName,   // the program's icon above its name
        BackOnly,   // a back arrow and nothing else
    };

    QFrame* appBar = nullptr;
    QHBoxLayout* barRow = nullptr;     // actions go at its end
    QLabel* barTitle = nullptr;
    ProgressStrip* progress = nullptr;
    QLabel* titleBand = nullptr;       // null without a band
    QScrollArea* scroll = nullptr;
    QVBoxLayout* form = nullptr;       // the column inside the scroll area

    static UserScreenParts build(Page* page, Bar bar, const QString& barText = {}, const QString& band = {});
};

// A screen of the sign-up, password and user flows: its frame, its busy flag with the shared
// one, and the back key refused while a request of the program runs.
class AccountPage : public Page {
    Q_OBJECT
public:
    bool onBackPressed() override;
    bool isLoading() const { return m_isLoading; }

protected:
    explicit AccountPage(QWidget* parent);
    // Shows the state; runs whenever the busy flag changes while the screen is shown.
    virtual void rebuild() = 0;
    void setLoading();
    // Ends the wait while the screen is shown.
    virtual void _setLoadingFalse();
    // Sends a code's text by SMS, busy meanwhile; then, while the screen is shown, `onSent`
    // (which opens the code screen) or `onFailed` (the screen's dialog).
    QCoro::Task<> sendCode(QString mobile, QString text, std::function<void()> onSent, std::function<void()> onFailed);

    bool m_isLoading = false;
    LoadingState m_loading;
    UserScreenParts m_parts;
};

// The second product logo, 175 square.
QLabel* productLogo(QWidget* parent);

// A labelled text field with an optional validator whose message shows under it, and a
// clear icon at its end.
class AccountField : public QWidget {
    Q_OBJECT
public:
    // Empty text from the validator: the field passes.
    using Validator = std::function<QString(const QString&)>;

    AccountField(const QString& label, int inputLimit, QWidget* parent = nullptr);

    TextField* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void setPassword();
    // Shows the validator's message; true when it passes.
    bool validate();
    QString errorText() const;
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
    TextField* m_field = nullptr;
    QLabel* m_error = nullptr;
    Validator m_validator;
};

// The password rows: hidden while typed, 6 to 15 characters (what sign-in takes).
inline constexpr int kPasswordMaxLength = 15;
AccountField* passwordField(const QString& label, QWidget* parent);
// Its check: the message for fewer than 6 characters, else empty.
QString passwordCheck(const QString& password);
// "Mobile Number" of the sign-up and reset forms: 10 characters.
AccountField* mobileNumberField(QWidget* parent);

// Validates every field (each shows its own message); true when all pass.
bool validateAll(std::initializer_list<AccountField*> fields);

// A wide filled button.
QPushButton* formButton(const QString& text, QWidget* parent, const QColor& color = {});

// The caption ("USER ROLE", "STATUS") with its two radios, choice 1 and 2.
class ChoiceRow : public QWidget {
    Q_OBJECT
public:
    ChoiceRow(const QString& caption, const QString& first, const QString& second, QWidget* parent = nullptr);
    int choice() const;      // 0: none
    void setChoice(int choice);
    QRadioButton* radio(int choice) const;

Q_SIGNALS:
    void chosen(int choice);

private:
    QButtonGroup m_group;
    QRadioButton* m_first = nullptr;
    QRadioButton* m_second = nullptr;
};

// Small icons drawn in one colour, `size` logical pixels square.
enum class DrawnIcon { Power, AddUser, Clock };
QPixmap drawnIcon(DrawnIcon icon, int size, const QColor& color);

// The body of "nv-user-validate": "auth", "mobile", "email" and, on sign-up, "referral_code".
nv::json::Json userValidateBody(const QString& mobile, const QString& email,
                                const std::optional<QString>& referralCode = std::nullopt);
// The alert when the device gave no randomness for a code.
void showNoCodeAlert(QWidget* screen);

// A text of a request map; empty when it is not a text.
QString mapText(const nv::json::Json& map, const char* key);

}  // namespace nv
