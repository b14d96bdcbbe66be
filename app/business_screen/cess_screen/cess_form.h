#pragma once

#include "business_screen/form_page.h"
#include "models/cess_list_model.h"
#include "shell/global/dialogs/loading_state.h"

#include <QCoroTask>

#include <functional>

class QPushButton;

namespace nv {

// The add and edit forms of a cess: name and rate, one button. Every attempt from one form,
// a retry included, sends the same cess id.
class CessForm : public FormPage {
    Q_OBJECT
public:
    bool onBackPressed() override;

    FormField* nameField() const { return m_name; }
    FormField* rateField() const { return m_rate; }
    QPushButton* submitButton() const { return m_submit; }
    const QString& cessId() const { return m_cessId; }

    // Checks both fields; when they pass, posts.
    void submit();
    // Posts the current texts ("add-cess" or "edit-cess") without checking them.
    QCoro::Task<> post();
    void _setLoadingFalse();

    bool isLoading = false;

protected:
    enum class Kind { Add, Edit };
    CessForm(Kind kind, QString cessId, std::function<void()> refresh, QWidget* parent);

private:
    void rebuild();

    Kind m_kind;
    QString m_cessId;
    std::function<void()> m_refresh;
    LoadingState m_loading{this, [this] { rebuild(); }};
    FormField* m_name = nullptr;
    FormField* m_rate = nullptr;
    QPushButton* m_submit = nullptr;
};

class AddCess : public CessForm {
    Q_OBJECT
public:
    explicit AddCess(std::function<void()> refresh, QWidget* parent = nullptr);
    QCoro::Task<> _postCess() { return post(); }
};

class EditCess : public CessForm {
    Q_OBJECT
public:
    EditCess(const CessListModel& entry, std::function<void()> refresh, QWidget* parent = nullptr);
    QCoro::Task<> _updateCess() { return post(); }
};

}  // namespace nv
