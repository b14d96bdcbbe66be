/*
 * Stacks a caption, a row with the text field and an optional clear button, and a message line
 * that starts hidden. Both check overloads end in show, which sets the message and its visibility
 * together. The overload that takes a rule also stores it, so that later text changes are judged
 * again while a message is up. A change made while no message shows is not judged, so a first
 * complaint comes from a call to check.
 */
#include "shell/global/controls/form_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

FormField::FormField(const QString& label, int limit, bool clearIcon, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    m_label = new QLabel(label, this);
    QFont small = m_label->font();
    small.setPixelSize(12);
    m_label->setFont(small);
    m_label->setStyleSheet(QStringLiteral("color: #607D8B;"));
    column->addWidget(m_label);
    m_row = new QHBoxLayout;
    m_row->setSpacing(4);
    m_edit = new TextField(this);
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(TextField::kFieldHeight);
    if (limit > 0)
        m_edit->setInputLimit(limit);
    m_row->addWidget(m_edit, 1);
    if (clearIcon) {
        m_clear = new QToolButton(this);
        m_clear->setText(QStringLiteral("✕"));
        m_clear->setAutoRaise(true);
        m_clear->setToolTip(QStringLiteral("Clear"));
        QPointer<TextField> edit = m_edit;
        // The text is emptied on a later turn of the event loop, after the click has been handled.
        // The field is the timer's context, so destroying it cancels the call.
        connect(m_clear, &QToolButton::clicked, this, [edit] {
            QTimer::singleShot(0, edit, [edit] {
                if (edit && !edit->text().isEmpty())
                    edit->setText(QString());
            });
        });
        m_row->addWidget(m_clear);
    }
    column->addLayout(m_row);
    m_error = new QLabel(this);
    m_error->setFont(small);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(0xFFC62828u).name()));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // isHidden reports the label's own state, so the rule also runs while the window around it
        // is not shown.
        if (m_rule && !m_error->isHidden())
            show(m_rule(text));
    });
}

QString FormField::text() const
{
    return m_edit->text();
}

void FormField::setText(const QString& text)
{
    m_edit->setText(text);
}

bool FormField::check(const std::optional<QString>& problem)
{
    // A fixed message has no rule to judge later text by, so an earlier rule is dropped and the
    // message stays until the next check.
    m_rule = {};
    return show(problem);
}

bool FormField::check(Rule rule)
{
    m_rule = std::move(rule);
    // An empty rule counts as no problem: the message is hidden and the result is true.
    return show(m_rule ? m_rule(text()) : std::nullopt);
}

bool FormField::show(const std::optional<QString>& problem)
{
    m_error->setText(problem.value_or(QString()));
    m_error->setVisible(problem.has_value());
    return !problem;
}

}  // namespace nv

#include "moc_form_field.cpp"
