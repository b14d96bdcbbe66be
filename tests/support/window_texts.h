#pragma once

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace nv::test {

// The texts of the notices shown in the window of `w`.
inline QStringList notices(QWidget* w)
{
    QStringList out;
    if (ToastHost* host = ToastHost::of(w->window()))
        for (QWidget* n : host->notices())
            for (QLabel* l : n->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    out << l->text();
    return out;
}

// The text of every notice shown while it lives, in the order shown, those that have closed
// by themselves since included: at a fast test clock a notice stays for milliseconds only.
class NoticeLog : public QObject {
public:
    NoticeLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~NoticeLog() override { QCoreApplication::instance()->removeEventFilter(this); }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    const QStringList& texts() const { return m_texts; }
    int count() const { return static_cast<int>(m_texts.size()); }
    bool contains(const QString& text) const { return m_texts.contains(text); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* notice = static_cast<QWidget*>(watched);
            if (qobject_cast<ToastHost*>(notice->parentWidget())) {
                QStringList parts;
                for (QLabel* l : notice->findChildren<QLabel*>())
                    if (!l->text().isEmpty())
                        parts << l->text();
                m_texts << parts.join(QLatin1Char(' '));
            }
        }
        return false;
    }

private:
    QStringList m_texts;
};

// The texts of the dialog on top of the window of `w`, joined by blanks; empty when none is up.
inline QString topDialogText(QWidget* w)
{
    ModalOverlay* top = ModalOverlay::top(w);
    if (!top || !top->panel())
        return {};
    QStringList parts;
    for (QLabel* l : top->panel()->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            parts << l->text();
    return parts.join(QLatin1Char(' '));
}

// The rows of a test of a list answer that does not read, in columns "answer" and "place" (where
// the dialog says it goes wrong): garbage, `wrongShape`, and the row `longRow`, whose answer
// "$LONG" the test builds (a long list with one bad record, at `longPlace`).
inline void addUnreadableListRows(const char* wrongShape, const char* longRow, const char* longPlace)
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("place");
    const QString notRead = QStringLiteral("it is not in the form Norvado reads");
    QTest::newRow("garbage") << QStringLiteral("<html>502 Bad Gateway</html>") << notRead;
    QTest::newRow("wrong shape") << QString::fromUtf8(wrongShape) << notRead;
    QTest::newRow(longRow) << QStringLiteral("$LONG") << QString::fromUtf8(longPlace);
}

// The file the share sheet on top of the window of `w` offers; empty when it is not on top.
inline QString sharedFileName(QWidget* w)
{
    ModalOverlay* top = ModalOverlay::top(w);
    auto* panel = top ? qobject_cast<DialogPanel*>(top->panel()) : nullptr;
    if (!panel || panel->objectName() != QLatin1String("shareDialog"))
        return {};
    auto* name = panel->findChild<QLabel*>(QStringLiteral("shareFileName"));
    return name ? name->text() : QString();
}

}  // namespace nv::test
