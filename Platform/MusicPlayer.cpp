// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/MusicPlayer.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <utility>

namespace {

// Every MPRIS player owns a bus name starting with this; onNames keeps only such names, and the
// change watcher and isBrowserBusName test the same literal.
const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
// Every MPRIS player serves its objects at this one path, so each call below varies only the bus
// name.
const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
// Identity lives on the root interface; PlaybackStatus, Metadata and Position live on the player
// interface.
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The value of a Properties.Get reply: the variant inside the reply's single QDBusVariant.
QVariant propertyValue(const QDBusMessage& reply)
{
    // An error reply carries no variant argument, so callers get an invalid QVariant, whose
    // toString is empty.
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(arguments.first()).variant();
}

// The first artist of an xesam:artist value: a list of strings, or a plain string.
QString firstArtist(const QVariant& value)
{
    // D-Bus hands over values it cannot unpack on its own as a QDBusArgument, so the type is
    // checked before any conversion; an "as" array ["A", "B"] gives "A".
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = qvariant_cast<QDBusArgument>(value);
        if (argument.currentType() == QDBusArgument::ArrayType) {
            const QStringList list = qdbus_cast<QStringList>(argument);
            return list.isEmpty() ? QString() : list.first();
        }
        if (argument.currentType() == QDBusArgument::VariantType)
            return firstArtist(qdbus_cast<QDBusVariant>(argument).variant());
        return {};
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return firstArtist(qvariant_cast<QDBusVariant>(value).variant());
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        const QStringList list = value.toStringList();
        return list.isEmpty() ? QString() : list.first();
    }
    // A plain list is followed into its first element, so [QDBusVariant("A")] still gives "A"; any
    // type not matched below gives an empty string.
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QString() : firstArtist(list.first());
    }
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return {};
}

// A value as sent, out of the variant D-Bus may have wrapped it in.
QVariant plainValue(const QVariant& value)
{
    // Unwraps any depth of nesting: variant(variant("Song")) gives "Song".
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plainValue(qvariant_cast<QDBusVariant>(value).variant());
    return value;
}

// A Metadata dictionary usually arrives as a QDBusArgument; anything that is not a map ends up
// empty, which onProperties takes as no current track.
QVariantMap metadataMap(const QVariant& wrapped)
{
    const QVariant value = plainValue(wrapped);
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QVariantMap>(qvariant_cast<QDBusArgument>(value));
    return value.toMap();
}

// One query: list the players, pick the one that counts, read its metadata. Owned by the
// caller's context object (or the application), so it dies with the context; deletes itself
// once it has answered.
class ArtistQuery : public QObject {
public:
    using Done = std::function<void(const PlayerAnswer&)>;

    // The deadline starts here and is shared by every call of the query, so each later call only
    // gets what remains of the deadlineMs budget.
    ArtistQuery(const QDBusConnection& bus, const QString& followedIdentity, QObject* owner, Done done)
        : QObject(owner)
        , m_bus(bus)
        , m_followed(followedIdentity)
        , m_done(std::move(done))
        , m_deadline(MusicPlayer::deadlineMs)
    {
        m_timer.setSingleShot(true);
        // The timer is a member, so it dies with the query and its timeout never reaches a
        // destroyed object.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onDeadline(); });
    }

    // Called once, right after construction; every path ends in finish, including this early one,
    // so `done` still comes from the event loop.
    void start()
    {
        if (!m_bus.isConnected()) {
            PlayerAnswer answer;
            answer.errorText = QStringLiteral("D-Bus session bus not connected: %1").arg(m_bus.lastError().message());
            finish(answer);
            return;
        }
        // m_waitingFor names the current stage for the deadline message and is updated as each
        // stage begins.
        m_timer.start(MusicPlayer::deadlineMs);
        m_waitingFor = QStringLiteral("the D-Bus session bus");
        const QDBusMessage listNames = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
        call(listNames, [this](const QDBusMessage& reply) { onNames(reply); });
    }

private:
    // The timeout is the deadline's remaining time, at least 1 ms: 320 ms into a 500 ms query a
    // call gets 180 ms.
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> handler)
    {
        const int timeoutMs = int(qMax<qint64>(1, m_deadline.remainingTime()));
        // Parented to the query, so calls still pending when the query is deleted go with it.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, timeoutMs), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, watcher, handler = std::move(handler)] {
                             // Deletion is deferred because the watcher is still emitting; once
                             // the query has answered, late replies are dropped instead of
                             // handled.
                             watcher->deleteLater();
                             if (!m_finished)
                                 handler(watcher->reply());
                         });
    }

    QDBusMessage getProperty(const QString& busName, const QString& interface, const QString& property) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            busName, mprisPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        // Properties.Get takes the interface name first, then the property name.
        message << interface << property;
        return message;
    }

    void onNames(const QDBusMessage& reply)
    {
        // A failed ListNames leaves isRunning false, with the reason kept for the log.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            PlayerAnswer answer;
            answer.errorText = QStringLiteral("D-Bus ListNames failed: %1").arg(reply.errorMessage());
            finish(answer);
            return;
        }
        QStringList players, browsers;
        const QStringList names = reply.arguments().first().toStringList();
        for (const QString& name : names) {
            if (!name.startsWith(mprisPrefix))
                continue;
            (MusicPlayer::isBrowserBusName(name) ? browsers : players).append(name);
        }
        // Sorting gives the bus-name order the choice depends on: of ...mpv and ...vlc, ...mpv
        // comes first.
        players.sort();
        browsers.sort();

        if (!m_followed.isEmpty()) {
            // The followed identity picks among every player, browsers included: the user chose it.
            m_candidates = players + browsers;
            m_property = QStringLiteral("Identity");
        } else {
            // Browsers are candidates only when no other player is on the bus.
            m_candidates = players.isEmpty() ? browsers : players;
            m_property = QStringLiteral("PlaybackStatus");
        }
        // No candidate is a plain "nothing running" answer with no error text.
        if (m_candidates.isEmpty()) {
            finish(PlayerAnswer{});
            return;
        }
        // With one candidate and no followed identity, there is nothing to choose, so the status
        // round is skipped.
        if (m_followed.isEmpty() && m_candidates.size() == 1) {
            readMetadata(m_candidates.first());
            return;
        }
        // Ask every candidate at once; decide as soon as the answers in bus-name order allow it.
        m_values.assign(m_candidates.size(), std::nullopt);
        const QString& interface = m_followed.isEmpty() ? playerInterface : rootInterface;
        m_waitingFor = QStringLiteral("the MPRIS players");
        // Each reply is stored at its candidate's index; a failed reply stores an empty string, so
        // choose never waits on it.
        for (int i = 0; i < m_candidates.size(); ++i) {
            call(getProperty(m_candidates[i], interface, m_property), [this, i](const QDBusMessage& r) {
                m_values[i] = r.type() == QDBusMessage::ReplyMessage ? propertyValue(r).toString() : QString();
                choose();
            });
        }
    }

    // Walks the candidates in order and stops at the first that has not answered. With A, B, C
    // where C answers "Playing" first, nothing is read until A and B have answered and neither is
    // playing.
    void choose()
    {
        const QString wanted = m_followed.isEmpty() ? QStringLiteral("Playing") : m_followed;
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (!m_values[i])
                return; // an earlier player has not answered yet
            if (*m_values[i] == wanted) {
                readMetadata(m_candidates[int(i)]);
                return;
            }
        }
        // A followed identity that no candidate matched means isRunning false, without an error.
        if (!m_followed.isEmpty())
            finish(PlayerAnswer{}); // no player with the followed identity
        else
            readMetadata(m_candidates.first()); // nothing plays: the first player
    }

    void readMetadata(const QString& busName)
    {
        // Setting m_player marks the player as found, which onDeadline counts as running.
        m_player = busName;
        m_waitingFor = QStringLiteral("the MPRIS player %1").arg(busName);
        // Everything of the player at once: the track, whether it plays, where it is.
        QDBusMessage getAll = QDBusMessage::createMethodCall(busName, mprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                             QStringLiteral("GetAll"));
        // GetAll takes the interface whose properties it returns.
        getAll << playerInterface;
        call(getAll, [this](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                onProperties(metadataMap(reply.arguments().first()));
                return;
            }
            // A player whose GetAll fails may still answer the one property that matters.
            call(getProperty(m_player, playerInterface, QStringLiteral("Metadata")), [this](const QDBusMessage& r) {
                if (r.type() != QDBusMessage::ReplyMessage) {
                    PlayerAnswer answer;
                    answer.isRunning = true;
                    // The player exists but could not be read, so isRunning is true and no artist
                    // is set.
                    answer.errorText = QStringLiteral("MPRIS player %1: %2: %3").arg(m_player, r.errorName(), r.errorMessage());
                    finish(answer);
                    return;
                }
                onProperties({{QStringLiteral("Metadata"), propertyValue(r)}});
            });
        });
    }

    void onProperties(const QVariantMap& properties)
    {
        PlayerAnswer answer;
        answer.isRunning = true;
        const QVariantMap metadata = metadataMap(properties.value(QStringLiteral("Metadata")));
        // A player without a current track is running but gives no artist.
        if (metadata.isEmpty()) {
            answer.errorText = QStringLiteral("MPRIS player %1: no current track").arg(m_player);
            finish(answer);
            return;
        }
        // For a credit such as "Alpha feat. Beta", answer.artist becomes "Alpha", while
        // track.artist below keeps the whole trimmed credit for the play rule.
        const QString credit = firstArtist(metadata.value(QStringLiteral("xesam:artist")));
        // A track without an artist is an answer, the empty one: what plays has no artist.
        answer.artist = MusicPlayer::mainArtist(credit);
        PlayerTrackState& track = answer.track;
        const QString status = properties.value(QStringLiteral("PlaybackStatus")).toString();
        track.playing = status == QLatin1String("Playing");
        track.paused = status == QLatin1String("Paused");
        // A track id sent as an object path does not convert to a string, so it is read a second
        // time as a QDBusObjectPath.
        track.trackId = plainValue(metadata.value(QStringLiteral("mpris:trackid"))).toString();
        if (track.trackId.isEmpty())
            track.trackId = qvariant_cast<QDBusObjectPath>(plainValue(metadata.value(QStringLiteral("mpris:trackid")))).path();
        track.artist = credit.trimmed();
        track.title = plainValue(metadata.value(QStringLiteral("xesam:title"))).toString();
        track.album = plainValue(metadata.value(QStringLiteral("xesam:album"))).toString();
        bool ok = false;
        const qint64 length = plainValue(metadata.value(QStringLiteral("mpris:length"))).toLongLong(&ok);
        // A missing, non-numeric or non-positive length becomes 0, which means unknown.
        track.lengthUs = ok && length > 0 ? length : 0;
        const auto position = properties.find(QStringLiteral("Position"));
        // Position is absent after the Metadata-only fallback and stays -1; a negative or
        // non-numeric value also becomes -1.
        if (position != properties.end()) {
            const qint64 us = plainValue(*position).toLongLong(&ok);
            track.positionUs = ok && us >= 0 ? us : -1;
        }
        finish(answer);
    }

    // Unfollowed while statuses are still outstanding: running, since some player will count.
    // Followed while identities are still outstanding: not running, since none matched yet.
    void onDeadline()
    {
        PlayerAnswer answer;
        // Without a followed identity any player counts; with one, only once it has been found.
        answer.isRunning = !m_player.isEmpty() || (m_followed.isEmpty() && !m_candidates.isEmpty());
        answer.errorText = QStringLiteral("no answer from %1 within %2 ms").arg(m_waitingFor).arg(MusicPlayer::deadlineMs);
        finish(answer);
    }

    // Answers from a fresh turn of the event loop, never from inside queryCurrentArtist or a
    // D-Bus callback, so the caller may destroy the context in `done`.
    void finish(const PlayerAnswer& answer)
    {
        // Guards the exactly-once promise: the deadline and a reply may both reach here.
        if (m_finished)
            return;
        m_finished = true;
        // Stopped so the deadline cannot fire after an answer has been queued.
        m_timer.stop();
        QMetaObject::invokeMethod(this, [this, answer] {
            // `done` is moved out of the object before the call, since the call may destroy the
            // query along with its context.
            Done done = std::move(m_done);
            deleteLater();
            done(answer); // may destroy the context and with it this query: touch nothing after
        }, Qt::QueuedConnection);
    }

    QDBusConnection m_bus;
    QString m_followed;
    Done m_done;
    // One budget for the whole query; m_timer enforces it even if no reply ever comes.
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_finished = false;
    QString m_waitingFor;
    // The bus names being compared, in sorted order; m_values holds their answers at the same
    // indexes, with nullopt meaning not answered yet.
    QStringList m_candidates;
    // The property that decides: Identity when following a player, otherwise PlaybackStatus.
    QString m_property;
    std::vector<std::optional<QString>> m_values;
    // Empty until a player is picked for reading.
    QString m_player;
};

// Hears the bus for players' announcements and hands each relevant one on.
class PlayerChangeWatcher : public QObject {
    Q_OBJECT
public:
    // Parented to the caller's context, so it is destroyed with the context and its callback stops
    // with it.
    PlayerChangeWatcher(std::function<void()> changed, QObject* parent)
        : QObject(parent)
        , m_changed(std::move(changed))
    {
    }

public Q_SLOTS:
    // Ignores changes on other interfaces and calls back at most once per signal, even when both
    // Metadata and PlaybackStatus changed.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
    {
        if (interface != QLatin1String("org.mpris.MediaPlayer2.Player"))
            return;
        for (const char* property : {"Metadata", "PlaybackStatus"}) {
            const QString name = QString::fromLatin1(property);
            if (changed.contains(name) || invalidated.contains(name)) {
                m_changed();
                return;
            }
        }
    }
    // Fires when a player appears, leaves, or changes owner; the owner arguments are not needed.
    void nameOwnerChanged(const QString& name, const QString&, const QString&)
    {
        if (name.startsWith(QLatin1String("org.mpris.MediaPlayer2.")))
            m_changed();
    }

private:
    std::function<void()> m_changed;
};

} // namespace

void MusicPlayer::watchForChanges(QObject* context, std::function<void()> changed)
{
    auto* watcher = new PlayerChangeWatcher(std::move(changed), context);
    // Any sender: every MPRIS player publishes its state at this path.
    m_bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), watcher, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                  QStringLiteral("NameOwnerChanged"), watcher, SLOT(nameOwnerChanged(QString, QString, QString)));
}

// The connection name contains the address, so asking again for the same address returns the
// existing named connection instead of opening a new one.
QDBusConnection MusicPlayer::currentSessionBus()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, QStringLiteral("corvale-session ") + address);
}

MusicPlayer::MusicPlayer(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void MusicPlayer::queryCurrentArtist(const QString& followedIdentity, QObject* context,
                                     std::function<void(const PlayerAnswer&)> done)
{
    QObject* owner = context;
    // With no context, the application owns the query only on its own thread; otherwise the query
    // has no parent and is freed only by deleting itself.
    if (!owner && QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread())
        owner = QCoreApplication::instance();
    auto* query = new ArtistQuery(m_bus, followedIdentity, owner, std::move(done));
    query->start();
}

QString MusicPlayer::mainArtist(const QString& credit)
{
    // Matches whitespace, an optional "(" or "[", then one of the keywords and whitespace: "Alpha
    // (feat. Beta)" gives "Alpha".
    static const QRegularExpression featuring(QStringLiteral(R"(\s+[(\[]?(?:feat\.|ft\.|featuring)\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = credit.trimmed();
    const QRegularExpressionMatch match = featuring.match(trimmed);
    // The match begins at the whitespace, so what comes before it is trimmed again. A credit that
    // starts with "feat." has no whitespace in front after trimming and is returned unchanged.
    return match.hasMatch() ? trimmed.left(match.capturedStart()).trimmed() : trimmed;
}

bool MusicPlayer::isBrowserBusName(const QString& busName)
{
    static const QStringList browsers = {
        QStringLiteral("org.mpris.MediaPlayer2.chromium"), QStringLiteral("org.mpris.MediaPlayer2.chrome"),
        QStringLiteral("org.mpris.MediaPlayer2.firefox"), QStringLiteral("org.mpris.MediaPlayer2.brave")};
    // Prefix matching also covers per-instance names such as
    // "org.mpris.MediaPlayer2.firefox.instance_1_84".
    for (const QString& prefix : browsers) {
        if (busName.startsWith(prefix))
            return true;
    }
    return false;
}

#include "MusicPlayer.moc"
