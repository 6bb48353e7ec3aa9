// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hands a playlist to the user's music player: org.mpris.MediaPlayer2.Player.OpenUri with the
// playlist's file:// address, to the player that is playing, else the one that played last,
// else any on the bus (web browsers only when no other player is there). The players'
// advertised SupportedUriSchemes and SupportedMimeTypes are not asked: players that list
// neither file:// nor playlists open them all the same. When no player is on the bus or the
// call fails (the player left between the choice and the call, refused it, or did not answer
// in time), the playlist opens in the desktop's default application for its type.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

struct HandOffResult {
    enum class Way {
        Player,  // the player took it through OpenUri
        Desktop, // the desktop's default application was asked to open it
        Failed,  // neither took it
    };
    Way way = Way::Failed;
    QString player;    // the bus name of the player asked, if one was
    QString errorText; // why the player did not take it, for the log
};

// One player as the choice sees it.
struct PlayerCandidate {
    QString busName;
    QString status;         // "Playing", "Paused", "Stopped", or empty when it did not tell
    qint64 lastPlayedMs = 0; // when it was last seen playing (ms since the epoch), 0 never
};

class PlayerHandOff : public QObject {
    Q_OBJECT
public:
    // The longest the choice and the call take before the desktop is asked instead.
    static constexpr int deadlineMs = 2000;

    explicit PlayerHandOff(QDBusConnection bus, QObject* parent = nullptr);

    // The player to hand music to: the first playing one in bus-name order, else the one that
    // played last, else the first; web browsers only when no other player is there. Empty
    // when there is none.
    static QString choosePlayer(const QList<PlayerCandidate>& candidates);

    // Hands the playlist at `path` over; `done` is called exactly once, from the event loop,
    // never once this object is gone.
    void openPlaylist(const QString& path, std::function<void(const HandOffResult&)> done = {});

    // When each player was last seen playing, by its unique bus name; kept up from the
    // players' own announcements while this object lives.
    qint64 lastPlayedMs(const QString& uniqueName) const { return m_lastPlayed.value(uniqueName); }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                           const QDBusMessage& message);

private:
    friend class HandOffCall;
    void notePlaying(const QString& uniqueName) { m_lastPlayed.insert(uniqueName, QDateTime::currentMSecsSinceEpoch()); }

    QDBusConnection m_bus;
    QHash<QString, qint64> m_lastPlayed;
};
