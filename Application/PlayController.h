// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playing from the user's library: "Play <name>" hands an artist's tracks, "Play Similar from
// My Library" a mix of an entry's similar artists, to the user's music player as an M3U8
// playlist (PlayerHandOff). The same two run as the running instance's actions "play-artist"
// and "play-similar". Everything the window asks here is answered from the index's counts in
// memory; only the tracks of the artists played are read, capped, so the window never waits
// long, however large the library.

#include "Library/LibraryIndex.h"
#include "Platform/Playlist.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class LibraryIndex;
class Node;
class PlayerHandOff;

class PlayController : public QObject {
    Q_OBJECT
public:
    // The most tracks "Play <name>" hands over, in album and track order.
    static constexpr int maximumArtistTracks = 500;
    // The most tracks read of one similar artist for a mix (the mix takes at most 50 in all).
    static constexpr int tracksPerMixedArtist = 200;
    // How long an action on a name waits for that name's lookup to answer.
    static constexpr int lookupWaitMs = 20000;
    // How long an action waits for the index to read its file at start.
    static constexpr int libraryWaitMs = 10000;
    // Names longer than this, as in the artist field, are refused.
    static constexpr int maximumNameLength = 500;

    // What the controller needs of the browser: the node selected in a column (none: nothing
    // selected), and adding (or finding) a lookup for a name and selecting it.
    using SelectedNode = std::function<std::shared_ptr<Node>(int column)>;
    using AddLookup = std::function<void(const QString& name)>;
    PlayController(SelectedNode selected, AddLookup addLookup, QObject* parent = nullptr);
    ~PlayController() override;

    // The index asked; LibraryIndex::shared() unless one is set here (tests).
    LibraryIndex* library() const;
    void setLibrary(LibraryIndex* index) { m_library = index; }

    // The artist of a row that "Play <name>" plays: a similar-artist or recommendation row;
    // empty for any other row.
    static QString artistOfRow(const Node* node);
    // The entries "Play Similar from My Library" mixes: a lookup, the player's artist and
    // "Your Recommendations". The seed is the entry's artist (none for the recommendations).
    static bool isMixableEntry(const Node* node);
    static QString seedOfEntry(const Node* node);

    // Why the artist cannot be played (the tooltip of a disabled action), empty when it can.
    QString whyNotPlayArtist(const QString& artist) const;
    // Why the entry's similar artists cannot be mixed, empty when they can.
    QString whyNotPlaySimilar(const Node* entry) const;

    // The row and entry the window's actions work on: the similar-artist row selected in the
    // second column, the entry selected in the first.
    std::shared_ptr<Node> selectedArtistRow() const;
    std::shared_ptr<Node> selectedEntry() const;

    // "Play <name>": the artist's tracks, in album, disc and track order, capped.
    bool playArtist(const QString& artist);
    // "Play Similar from My Library" on an entry whose answer is in.
    bool playSimilar(const Node* entry);
    // The same for an artist's name: its lookup is added (or found) and selected, and mixed
    // once its answer is in. An empty name: the top recommendation.
    void playSimilarToName(const QString& artist);

    // The mix of the similar artists (name and stars, in the entry's order) that the index
    // holds, the seed's own tracks left out. Only the artists the mix gives a share are read
    // from the index, each at most tracksPerMixedArtist tracks.
    static QList<PlaylistEntry> similarMix(const LibraryIndex& index, const QList<std::pair<QString, int>>& similar,
                                           const QString& seed, std::uint32_t randomSeed);

    // The running instance's actions: "play-artist" and "play-similar" with an artist's name.
    void runAction(const QString& action, const QString& parameter);

    // The playlist the last hand-over wrote (tests read it back).
    QString lastPlaylist() const { return m_lastPlaylist; }

Q_SIGNALS:
    // A playlist went to the player of that bus name (empty: to the desktop's application,
    // or nowhere when `taken` is false), or none could be made (why).
    void handedOver(const QString& playlist, const QString& player, bool taken);
    void nothingToPlay(const QString& why);

private:
    bool hand(const QList<PlaylistEntry>& entries, const QString& what);
    PlayerHandOff* handOff();

    SelectedNode m_selected;
    AddLookup m_addLookup;
    QPointer<LibraryIndex> m_library;
    PlayerHandOff* m_handOff = nullptr;
    QString m_lastPlaylist;
    bool m_libraryWaited = false; // an action waits for the index's first answer only once
};
