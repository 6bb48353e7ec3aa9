// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/SingleInstance.h"

#include "Platform/LoggingCategories.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// org.freedesktop.Application, as the desktop calls it (platform data is accepted and unused).
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* instance)
        : QDBusAbstractAdaptor(instance)
        , m_instance(instance)
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap&) { Q_EMIT m_instance->activateRequested(); }
    void Open(const QStringList& uris, const QVariantMap&) { Q_EMIT m_instance->openRequested(uris); }
    void ActivateAction(const QString& action, const QVariantList& parameters, const QVariantMap&)
    {
        // The one parameter is a string; a variant may arrive wrapped once more.
        QVariant parameter = parameters.value(0);
        if (parameter.metaType() == QMetaType::fromType<QDBusVariant>())
            parameter = qvariant_cast<QDBusVariant>(parameter).variant();
        m_instance->emitAction(action, parameter.metaType() == QMetaType::fromType<QString>() ? parameter.toString() : QString());
    }

private:
    SingleInstance* m_instance;
};

const QString interfaceName = QStringLiteral("org.freedesktop.Application");

// The fallback's message: "activate" or "open" and the links, in one QDataStream frame; the
// running instance answers with one byte once it has taken them.
constexpr int socketTimeoutMs = 2000;
constexpr qsizetype maximumMessageBytes = 1024 * 1024;
constexpr char acknowledgement = 'k';

QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString& serviceName, QObject* parent)
    : QObject(parent)
    , m_serviceName(serviceName)
{
}

SingleInstance::~SingleInstance()
{
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath());
        bus.unregisterService(m_serviceName);
    }
    if (m_server)
        m_server->close(); // removes the socket file; the lock goes with m_lock
}

QString SingleInstance::lockFilePath() const
{
    return runtimeFolder() + QLatin1Char('/') + m_serviceName + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return runtimeFolder() + QLatin1Char('/') + m_serviceName + QStringLiteral(".socket");
}

QString SingleInstance::objectPath() const
{
    return QLatin1Char('/') + QString(m_serviceName).replace(u'.', u'/');
}

QStringList SingleInstance::actionNames()
{
    return {QStringLiteral("play-artist"), QStringLiteral("play-similar")};
}

void SingleInstance::emitAction(const QString& action, const QString& parameter)
{
    if (actionNames().contains(action))
        Q_EMIT actionRequested(action, parameter);
    else
        Q_EMIT activateRequested();
}

bool SingleInstance::forward(const QStringList& links)
{
    QDBusMessage call = links.isEmpty()
        ? QDBusMessage::createMethodCall(m_serviceName, objectPath(), interfaceName, QStringLiteral("Activate"))
        : QDBusMessage::createMethodCall(m_serviceName, objectPath(), interfaceName, QStringLiteral("Open"));
    if (links.isEmpty())
        call << QVariantMap();
    else
        call << links << QVariantMap();
    return callRunningInstance(call);
}

bool SingleInstance::forwardActionToRunningInstance(const QString& action, const QString& parameter)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()->isServiceRegistered(m_serviceName)) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_serviceName, objectPath(), interfaceName, QStringLiteral("ActivateAction"));
        QVariantList parameters;
        if (!parameter.isEmpty())
            parameters.append(parameter);
        call << action << QVariant::fromValue(parameters) << QVariantMap();
        return callRunningInstance(call);
    }
    return forwardOverSocket(QStringLiteral("action"), {action, parameter});
}

bool SingleInstance::callRunningInstance(const QDBusMessage& call)
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcApplication) << "the running instance did not answer:" << reply.errorMessage();
        return false;
    }
    return true;
}

SingleInstance::Role SingleInstance::start(const QStringList& links)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return startWithoutBus(links);
    // The name is asked for at once (one round trip to the bus on the way to the first frame);
    // when it is taken, the instance that holds it takes the links. Twice: an instance that
    // ends between the two steps leaves the name free for this one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        new ApplicationAdaptor(this);
        if (bus.registerObject(objectPath(), this) && bus.registerService(m_serviceName)) {
            m_registered = true;
            return Role::Primary;
        }
        bus.unregisterObject(objectPath());
        qDeleteAll(findChildren<ApplicationAdaptor*>());
        if (forward(links))
            return Role::Forwarded;
    }
    return Role::Alone;
}

bool SingleInstance::forwardToRunningInstance(const QStringList& links)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()->isServiceRegistered(m_serviceName))
        return forward(links);
    return forwardOverSocket(links.isEmpty() ? QStringLiteral("activate") : QStringLiteral("open"), links);
}

SingleInstance::Role SingleInstance::startWithoutBus(const QStringList& links)
{
    // The lock decides who runs; it is held for the life of the instance, and a lock left by a
    // process that died is taken over (QLockFile knows its owner's process id).
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        // The instance may still be opening its socket: ask for a moment.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (forwardOverSocket(links.isEmpty() ? QStringLiteral("activate") : QStringLiteral("open"), links))
                return Role::Forwarded;
            QThread::msleep(100);
        }
        qCWarning(lcApplication) << "another instance holds" << lockFilePath() << "but does not answer; running alone";
        return Role::Alone;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath()); // left by an instance that died; the lock is ours
    if (!m_server->listen(socketPath())) {
        qCWarning(lcApplication) << "cannot listen on" << socketPath() << ":" << m_server->errorString();
        return Role::Primary; // still the only instance: the lock says so
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptLocalConnection);
    return Role::Primary;
}

bool SingleInstance::forwardOverSocket(const QString& kind, const QStringList& fields) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(socketTimeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kind << fields;
    QDataStream frame(&socket);
    frame << message;
    if (!socket.waitForBytesWritten(socketTimeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(socketTimeoutMs))
            return false;
    }
    return socket.read(1) == QByteArray(1, acknowledgement);
}

void SingleInstance::acceptLocalConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // A whole frame, or wait for more; anything malformed or oversized ends the talk.
            QDataStream in(socket);
            in.startTransaction();
            QByteArray message;
            in >> message;
            if (!in.commitTransaction()) {
                if (socket->bytesAvailable() > maximumMessageBytes)
                    socket->abort();
                return;
            }
            QDataStream fields(message);
            QString kind;
            QStringList links;
            fields >> kind >> links;
            const bool known = kind == QLatin1String("activate") || kind == QLatin1String("open")
                || (kind == QLatin1String("action") && links.size() == 2);
            if (fields.status() != QDataStream::Ok || !known) {
                qCWarning(lcApplication) << "ignored a malformed message on" << socketPath();
                socket->abort();
                return;
            }
            socket->write(QByteArray(1, acknowledgement));
            socket->flush();
            if (kind == QLatin1String("open"))
                Q_EMIT openRequested(links);
            else if (kind == QLatin1String("action"))
                emitAction(links[0], links[1]);
            else
                Q_EMIT activateRequested();
        });
    }
}

#include "SingleInstance.moc"
