// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One running instance per session, the freedesktop way: the first process owns a name on the
// session bus and serves org.freedesktop.Application (Activate raises it, Open hands it links,
// ActivateAction runs one of its actions, see actionNames);
// a later launch finds the name taken, calls the running instance and ends. Without a session
// bus the same holds through the runtime folder: the first process holds a lock file there and
// listens on a local socket beside it, and a later launch hands its links over that socket.
// Only when neither works does a process run alone.

#include <QObject>
#include <QStringList>

#include <memory>

class QDBusMessage;
class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // serviceName "org.corvale.Corvale" is served at the path "/org/corvale/Corvale".
    explicit SingleInstance(const QString& serviceName, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Role {
        Primary,   // this process owns the name and serves the interface
        Forwarded, // another instance took the links (or the activation); this one should end
        Alone,     // no session bus: run without one
    };
    // Hands the links (none: an activation) to a running instance, or becomes the instance.
    Role start(const QStringList& links);
    // Only hands the links to a running instance, never becoming one (for a launch that could
    // not show a window); false when none took them.
    bool forwardToRunningInstance(const QStringList& links);
    // Asks a running instance to run the action (see actionNames) with its parameter (empty:
    // none); false when no instance took it.
    bool forwardActionToRunningInstance(const QString& action, const QString& parameter);

    // The actions ActivateAction runs: "play-artist" and "play-similar", each with one string
    // parameter, an artist's name ("play-similar" without one: the top recommendation). Any
    // other action raises the window, as Activate does.
    static QStringList actionNames();
    // Emits actionRequested for an action of actionNames(), activateRequested for any other.
    void emitAction(const QString& action, const QString& parameter);

    // The lock file and socket of the fallback, in XDG_RUNTIME_DIR (else the temporary folder).
    QString lockFilePath() const;
    QString socketPath() const;

    QString serviceName() const { return m_serviceName; }
    QString objectPath() const;

Q_SIGNALS:
    void activateRequested();
    void openRequested(const QStringList& links);
    // An action of actionNames(); parameter is empty when none was given.
    void actionRequested(const QString& action, const QString& parameter);

private:
    bool forward(const QStringList& links);
    bool callRunningInstance(const QDBusMessage& call);
    bool forwardOverSocket(const QString& kind, const QStringList& fields) const;
    Role startWithoutBus(const QStringList& links);
    void acceptLocalConnection();

    QString m_serviceName;
    bool m_registered = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
