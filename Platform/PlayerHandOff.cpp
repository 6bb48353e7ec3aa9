// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/PlayerHandOff.h"

#include "Platform/LoggingCategories.h"
#include "Platform/MusicPlayer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

// One hand-over: list the players, ask each for its status, choose, call OpenUri; on any
// failure the desktop. Deletes itself once it has answered.
class HandOffCall : public QObject {
public:
    // Parented to the owner, so a pending hand-over dies with PlayerHandOff. m_deadline starts
    // counting here, and each D-Bus call later gets only what is left of deadlineMs.
    HandOffCall(PlayerHandOff* owner, QString path, std::function<void(const HandOffResult&)> done)
        : QObject(owner)
        , m_owner(owner)
        , m_path(std::move(path))
        , m_done(std::move(done))
        , m_deadline(PlayerHandOff::deadlineMs)
    {
        m_timer.setSingleShot(true);
        // One timer covers the whole chain of calls. m_waitingFor names the step that was still
        // pending, for the log. If finish has already run, toDesktop returns at once.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            toDesktop(QStringLiteral("no answer from %1 within %2 ms").arg(m_waitingFor).arg(PlayerHandOff::deadlineMs));
        });
    }

    void start()
    {
        // Without a bus there is nothing to ask, so the desktop opens the playlist and the timer
        // is never started.
        if (!m_owner->m_bus.isConnected()) {
            toDesktop(QStringLiteral("D-Bus session bus not connected"));
            return;
        }
        m_timer.start(PlayerHandOff::deadlineMs);
        m_waitingFor = QStringLiteral("the D-Bus session bus");
        call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")),
             [this](const QDBusMessage& reply) { onNames(reply); });
    }

private:
    // Wraps one asynchronous call. The handler runs only while the hand-over is still open, so
    // replies that arrive after a timeout or a finish are dropped. The watcher is a child of this
    // object and goes with it.
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> handler)
    {
        // Each call waits only for the time left of the shared deadline, and at least 1 ms. With
        // 300 ms left, a call gets 300 ms; once the deadline has passed, it gets 1 ms and fails
        // almost at once.
        const int timeoutMs = int(qMax<qint64>(1, m_deadline.remainingTime()));
        auto* watcher = new QDBusPendingCallWatcher(m_owner->m_bus.asyncCall(message, timeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, handler = std::move(handler)] {
            watcher->deleteLater();
            if (!m_finished)
                handler(watcher->reply());
        });
    }

    void onNames(const QDBusMessage& reply)
    {
        // An error reply, or a reply without the name list, sends the playlist to the desktop.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            toDesktop(QStringLiteral("D-Bus ListNames failed: %1").arg(reply.errorMessage()));
            return;
        }
        for (const QString& name : reply.arguments().first().toStringList()) {
            if (name.startsWith(mprisPrefix))
                m_candidates.append(PlayerCandidate{name, {}, 0});
        }
        if (m_candidates.isEmpty()) {
            toDesktop(QStringLiteral("no MPRIS player on the bus"));
            return;
        }
        // There is one flag per candidate. The choice waits until every Get has answered,
        // successfully or not, or until the timer fires.
        m_answered.assign(m_candidates.size(), false);
        m_waitingFor = QStringLiteral("the MPRIS players");
        for (int i = 0; i < m_candidates.size(); ++i) {
            QDBusMessage get = QDBusMessage::createMethodCall(m_candidates[i].busName, mprisPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << playerInterface << QStringLiteral("PlaybackStatus");
            // i is captured by value. A failed Get leaves status empty and lastPlayedMs 0, so that
            // player still takes part but ranks last.
            call(get, [this, i](const QDBusMessage& r) {
                if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()) {
                    m_candidates[i].status = qvariant_cast<QDBusVariant>(r.arguments().first()).variant().toString();
                    // A reply names its sender by its unique name, the key of the players' history.
                    if (m_candidates[i].status == QLatin1String("Playing"))
                        m_owner->notePlaying(r.service());
                    // This is read after notePlaying, so a player found playing right now also
                    // gets the current time.
                    m_candidates[i].lastPlayedMs = m_owner->lastPlayedMs(r.service());
                }
                // Replies may come in any order, and whichever comes last triggers the choice.
                m_answered[size_t(i)] = true;
                if (std::all_of(m_answered.begin(), m_answered.end(), [](bool b) { return b; }))
                    open(PlayerHandOff::choosePlayer(m_candidates));
            });
        }
    }

    void open(const QString& busName)
    {
        // Kept so that a later fall-back to the desktop still reports which player was asked.
        m_player = busName;
        m_waitingFor = QStringLiteral("the MPRIS player %1").arg(busName);
        QDBusMessage openUri = QDBusMessage::createMethodCall(busName, mprisPath, playerInterface, QStringLiteral("OpenUri"));
        openUri << QString::fromUtf8(QUrl::fromLocalFile(m_path).toEncoded());
        call(openUri, [this](const QDBusMessage& reply) {
            // Any error reply, including a timeout on the remaining deadline, hands the playlist
            // to the desktop.
            if (reply.type() != QDBusMessage::ReplyMessage) {
                toDesktop(QStringLiteral("MPRIS player %1 did not open the playlist: %2: %3")
                              .arg(m_player, reply.errorName(), reply.errorMessage()));
                return;
            }
            HandOffResult result;
            result.way = HandOffResult::Way::Player;
            result.player = m_player;
            finish(result);
        });
    }

    void toDesktop(const QString& why)
    {
        // This is the shared fall-back for every failure. It returns when a result was already
        // given, so a timer that fires after a late answer does nothing.
        if (m_finished)
            return;
        HandOffResult result;
        result.player = m_player;
        result.errorText = why;
        qCInfo(lcPlayer).noquote() << why << "- opening" << m_path << "in the desktop's application for playlists";
        // The desktop picks the application by the file's type, audio/x-mpegurl for .m3u8.
        const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(m_path));
        // Failed only when no desktop application accepted the URL; errorText still carries the
        // reason the player path ended.
        result.way = opened ? HandOffResult::Way::Desktop : HandOffResult::Way::Failed;
        if (!opened)
            qCWarning(lcPlayer).noquote() << "no application opened the playlist" << m_path;
        finish(result);
    }

    // Answers from a fresh turn of the event loop, so the caller may do anything in `done`.
    void finish(const HandOffResult& result)
    {
        // Whichever comes first of a reply, an error or a timeout gives the one result; later ones
        // stop here.
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        QMetaObject::invokeMethod(this, [this, result] {
            // m_done is moved into a local before deleteLater. The deletion waits for the event
            // loop, so this object still exists while done runs.
            auto done = std::move(m_done);
            deleteLater();
            if (done)
                done(result);
        }, Qt::QueuedConnection);
    }

    PlayerHandOff* m_owner;
    QString m_path;
    std::function<void(const HandOffResult&)> m_done;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_finished = false;
    QString m_waitingFor;
    QList<PlayerCandidate> m_candidates;
    std::vector<bool> m_answered;
    QString m_player;
};

PlayerHandOff::PlayerHandOff(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Any sender: every MPRIS player announces its state at this path.
    m_bus.connect(QString(), mprisPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                  this, SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
}

void PlayerHandOff::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&,
                                      const QDBusMessage& message)
{
    // Other interfaces at this path carry no playback status.
    if (interface != playerInterface)
        return;
    const auto status = changed.find(QStringLiteral("PlaybackStatus"));
    if (status == changed.end())
        return;
    // The service of a signal is the sender's unique name, the same key HandOffCall looks up with
    // r.service().
    const QString sender = message.service();
    // A player that stops or pauses played until now; one that starts plays from now.
    if (status->toString() == QLatin1String("Playing") || m_lastPlayed.contains(sender))
        notePlaying(sender);
}

QString PlayerHandOff::choosePlayer(const QList<PlayerCandidate>& candidates)
{
    QList<PlayerCandidate> players, browsers;
    for (const PlayerCandidate& candidate : candidates)
        (MusicPlayer::isBrowserBusName(candidate.busName) ? browsers : players).append(candidate);
    // Browsers form the pool only when no other player is on the bus.
    QList<PlayerCandidate>& pool = players.isEmpty() ? browsers : players;
    if (pool.isEmpty())
        return {};
    // Sorting by name makes the pick among several playing players independent of the order the
    // bus lists them in.
    std::sort(pool.begin(), pool.end(), [](const PlayerCandidate& a, const PlayerCandidate& b) { return a.busName < b.busName; });
    for (const PlayerCandidate& candidate : pool) {
        if (candidate.status == QLatin1String("Playing"))
            return candidate.busName;
    }
    const auto last = std::max_element(pool.begin(), pool.end(), [](const PlayerCandidate& a, const PlayerCandidate& b) {
        return a.lastPlayedMs < b.lastPlayedMs;
    });
    // Example: the sorted pool holds a (Stopped, 0) and b (Paused, 500); neither is playing, so b
    // has the largest time and is returned. If both held 0, max_element would return the first of
    // equal maxima, and the first name, a, is taken.
    return last->lastPlayedMs > 0 ? last->busName : pool.first().busName;
}

void PlayerHandOff::openPlaylist(const QString& path, std::function<void(const HandOffResult&)> done)
{
    // HandOffCall is parented to this object and deletes itself after answering.
    auto* call = new HandOffCall(this, path, std::move(done));
    call->start();
}
