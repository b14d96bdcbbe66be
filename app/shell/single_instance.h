#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace nv {

// One running program per settings store: two copies would overwrite each other's settings.
// The first start holds a lock file beside the store (a lock left by a process that is gone
// is taken over) and listens on a local socket of the user named after the store's path.
// A later start finds the lock held by a running program, asks it through that socket to bring
// its window to the front, and gives up. A lock that cannot be made, read or taken over (a
// read-only folder, a full disk) is never taken for a running program: the start goes on
// without it, and problemText() tells the user why.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,        // this program holds the store; raiseRequested() may follow
        AnotherRuns,  // another program holds it and has been asked to come to the front
        Unguarded,    // no lock can be made beside the store (e.g. a read-only folder)
        StaleKept,    // a lock left by a program that has ended cannot be removed
        Unchecked,    // the lock there cannot be read: whether its program runs is not known
    };

    explicit SingleInstance(QString storePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();

    QString lockPath() const { return m_storePath + QStringLiteral(".lock"); }
    // What the user is told of a start that goes on without the lock; empty for First and
    // AnotherRuns.
    QString problemText(Claim claim) const;
    // The socket's name: in the user's runtime folder, derived from the store's full path.
    QString serverName() const;

Q_SIGNALS:
    void raiseRequested();

private:
    void listen();
    bool askToRaise() const;
    // The process of the lock runs on this computer (or on another one, where it cannot be
    // checked) and is a Norvado.
    static bool runsHere(qint64 pid, const QString& host);

    QString m_storePath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace nv
