#pragma once

#include <QObject>
#include <QString>

namespace nv {

// The text of an input field shared between the global record and the screen that
// shows it: the screen keeps its field in step with textChanged and writes back with
// setText, so the text outlives the screen.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return m_text; }
    // Emits textChanged only when the text really changes.
    void setText(const QString& text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
};

}  // namespace nv
