// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The state of the test player, exported at /org/mpris/MediaPlayer2 through the two adaptors.
class MprisPlayer : public QObject {
    Q_OBJECT
public:
    // Served as the Identity property. main sets it to the bus name suffix when no identity is
    // given.
    QString identity;
    QString status = QStringLiteral("Playing");
    QStringList artists;
    QString title = QStringLiteral("Test Track");
    // When set, metadata() sends only the first artist, as a plain string instead of a list.
    bool plainStringArtist = false;
    // Makes metadata() answer an empty map, like a player with no current track.
    bool noMetadata = false;
    // While set, the Metadata getter sleeps in a loop and never returns.
    bool hang = false;
    QString album;
    qlonglong lengthUs = 0;   // mpris:length, left out when 0
    // Read by the Position property. Changing it sends no PropertiesChanged.
    qlonglong positionUs = 0;
    QString openUriMode = QStringLiteral("accept"); // accept, refuse or vanish
    // Each address OpenUri accepted, in order, for the "opened" command.
    QStringList openedUris;

    QVariantMap metadata() const;
    // Stores the status and then announces it, so Play, Pause, PlayPause and Stop each reach
    // listeners as a signal.
    void setStatus(const QString& newStatus);
    // Emits org.freedesktop.DBus.Properties.PropertiesChanged for one property.
    void announce(const QString& interface, const QString& property, const QVariant& value);
};

// The root interface: every capability reads false, both lists are empty, and Raise and Quit do
// nothing.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    // Parented to the player, the adaptor is deleted with it. Registering the player with
    // ExportAdaptors puts both interfaces on one object path.
    explicit MprisRootAdaptor(MprisPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}
    QString identity() const { return m_player->identity; }
    bool no() const { return false; }
    QStringList none() const { return {}; }
public Q_SLOTS:
    void Raise() {}
    void Quit() {}
private:
    MprisPlayer* m_player;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanControl READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
public:
    explicit MprisPlayerAdaptor(MprisPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}
    QString playbackStatus() const { return m_player->status; }
    QVariantMap metadata() const;
    // Serves both Rate and Volume as 1.0.
    double one() const { return 1.0; }
    qlonglong position() const { return m_player->positionUs; }
    bool yes() const { return true; }
public Q_SLOTS:
    void Play() { m_player->setStatus(QStringLiteral("Playing")); }
    void Pause() { m_player->setStatus(QStringLiteral("Paused")); }
    // Only Playing becomes Paused; Paused and Stopped both become Playing.
    void PlayPause() { m_player->setStatus(m_player->status == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing")); }
    void Stop() { m_player->setStatus(QStringLiteral("Stopped")); }
    // Takes the address, refuses it with an error, or leaves the bus without answering.
    void OpenUri(const QString& uri, const QDBusMessage& message);
private:
    MprisPlayer* m_player;
};
