// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/PlayController.h"

#include "Application/CorrelationLookupNode.h"
#include "Application/CorrelationNode.h"
#include "Application/HistoryNode.h"
#include "Application/MainNode.h"
#include "Application/PlayMix.h"
#include "Application/iTunesNode.h"
#include "Library/LibraryIndex.h"
#include "Platform/LoggingCategories.h"
#include "Platform/MusicPlayer.h"
#include "Platform/PlayerHandOff.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// Builds a playlist entry from an index track; a track with no artist tag is listed under its
// album artist instead, so a track with artist "" and album artist "X" shows as "X".
PlaylistEntry entryOf(const LibraryTrack& track)
{
    return PlaylistEntry{track.path, track.artist.isEmpty() ? track.albumArtist : track.artist, track.title, track.seconds};
}

} // namespace

PlayController::PlayController(SelectedNode selected, AddLookup addLookup, QObject* parent)
    : QObject(parent)
    , m_selected(std::move(selected))
    , m_addLookup(std::move(addLookup))
{
}

PlayController::~PlayController() = default;

LibraryIndex* PlayController::library() const
{
    // m_library is a QPointer, so once a set index is destroyed this falls back to the shared
    // index instead of answering a dangling pointer.
    return m_library ? m_library.data() : LibraryIndex::shared();
}

// The hand-off is parented to the controller, so it is destroyed with it, and every hand() goes
// through the same instance.
PlayerHandOff* PlayController::handOff()
{
    // Made at the first play: from then on it hears which player played last.
    if (!m_handOff)
        m_handOff = new PlayerHandOff(MusicPlayer::currentSessionBus(), this);
    return m_handOff;
}

QString PlayController::artistOfRow(const Node* node)
{
    // Only similar-artist rows count, and the artist is the row's primary label.
    return dynamic_cast<const CorrelationNode*>(node) ? node->primaryString() : QString();
}

bool PlayController::isMixableEntry(const Node* node)
{
    return dynamic_cast<const CorrelationLookupNode*>(node) || dynamic_cast<const HistoryNode*>(node);
}

QString PlayController::seedOfEntry(const Node* node)
{
    // The player's artist row carries the artist on its second line, a lookup in its first; the
    // recommendations get an empty seed, so nothing is left out of their mix.
    if (dynamic_cast<const iTunesNode*>(node))
        return node->secondaryString();
    if (dynamic_cast<const CorrelationLookupNode*>(node))
        return node->primaryString();
    return {};
}

QString PlayController::whyNotPlayArtist(const QString& artist) const
{
    // The checks run in this order and the first that fails gives the reason.
    if (artist.isEmpty())
        return tr("Select a similar artist to play.");
    const LibraryIndex* index = library();
    if (!index)
        return tr("Your music library is not indexed.");
    if (index->trackCount(artist) == 0)
        return tr("Your music library has no track by %1.").arg(artist);
    return {};
}

QString PlayController::whyNotPlaySimilar(const Node* entry) const
{
    if (!entry || !isMixableEntry(entry))
        return tr("Select a lookup, the current player's artist or your recommendations.");
    const LibraryIndex* index = library();
    if (!index)
        return tr("Your music library is not indexed.");
    if (!entry->isLoaded())
        return tr("The similar artists have not arrived yet.");
    // A child counts only if it is a similar-artist row, is not the seed under foldedName and has
    // tracks in the index: the same test similarMix uses to pick its artists.
    const QString seed = PlayMix::foldedName(seedOfEntry(entry));
    for (const auto& child : entry->nodes()) {
        const QString name = artistOfRow(child.get());
        if (!name.isEmpty() && PlayMix::foldedName(name) != seed && index->trackCount(name) > 0)
            return {};
    }
    return tr("Your music library has no track by any of these similar artists.");
}

std::shared_ptr<Node> PlayController::selectedArtistRow() const
{
    // Column 1 is the second column; any row that artistOfRow does not recognise gives null.
    std::shared_ptr<Node> node = m_selected ? m_selected(1) : nullptr;
    return artistOfRow(node.get()).isEmpty() ? nullptr : node;
}

std::shared_ptr<Node> PlayController::selectedEntry() const
{
    return m_selected ? m_selected(0) : nullptr;
}

bool PlayController::hand(const QList<PlaylistEntry>& entries, const QString& what)
{
    QString error;
    // An empty path means nothing was written; the error text then goes out with nothingToPlay.
    const QString playlist = Playlist::write(entries, &error);
    if (playlist.isEmpty()) {
        qCWarning(lcPlayer).noquote() << "nothing to play for" << what << "-" << error;
        Q_EMIT nothingToPlay(error);
        return false;
    }
    m_lastPlaylist = playlist;
    qCInfo(lcPlayer).noquote() << "playing" << what << "from" << playlist;
    // hand() answers true as soon as the playlist is written, before the player answers. In the
    // callback, the player's name is passed only for Way::Player; `taken` is false only for
    // Way::Failed.
    handOff()->openPlaylist(playlist, [this, playlist](const HandOffResult& result) {
        Q_EMIT handedOver(playlist, result.way == HandOffResult::Way::Player ? result.player : QString(),
                          result.way != HandOffResult::Way::Failed);
    });
    return true;
}

bool PlayController::playArtist(const QString& artist)
{
    const QString why = whyNotPlayArtist(artist);
    if (!why.isEmpty()) {
        qCInfo(lcPlayer).noquote() << "cannot play" << artist << "-" << why;
        Q_EMIT nothingToPlay(why);
        return false;
    }
    QList<PlaylistEntry> entries;
    // At most maximumArtistTracks tracks are read, so a large artist costs no more than that.
    for (const LibraryTrack& track : library()->tracksOf(artist, maximumArtistTracks))
        entries.append(entryOf(track));
    return hand(entries, artist);
}

bool PlayController::playSimilar(const Node* entry)
{
    const QString why = whyNotPlaySimilar(entry);
    if (!why.isEmpty()) {
        qCInfo(lcPlayer).noquote() << "cannot play similar artists of" << (entry ? entry->primaryString() : QString()) << "-" << why;
        Q_EMIT nothingToPlay(why);
        return false;
    }
    QList<std::pair<QString, int>> similar;
    // Children that are not similar-artist rows are skipped. Each call draws a fresh random seed,
    // so two plays of the same entry give different orders.
    for (const auto& child : entry->nodes()) {
        if (auto* row = dynamic_cast<CorrelationNode*>(child.get()))
            similar.append({row->primaryString(), int(row->nStars())});
    }
    const QString seed = seedOfEntry(entry);
    // For the recommendations the seed is empty, so the log names the entry's own label instead.
    return hand(similarMix(*library(), similar, seed, QRandomGenerator::global()->generate()),
                QStringLiteral("the similar artists of %1").arg(seed.isEmpty() ? entry->primaryString() : seed));
}

QList<PlaylistEntry> PlayController::similarMix(const LibraryIndex& index, const QList<std::pair<QString, int>>& similar,
                                                const QString& seed, std::uint32_t randomSeed)
{
    // The counts first, from memory; the tracks only of the artists that get a share.
    const QString foldedSeed = PlayMix::foldedName(seed);
    // owned and starsAndCounts are appended together and stay index-aligned, so shares[i] belongs
    // to owned[i].
    QList<std::pair<QString, int>> owned;
    QList<std::pair<int, int>> starsAndCounts;
    for (const auto& [name, stars] : similar) {
        const int count = index.trackCount(name);
        if (count > 0 && PlayMix::foldedName(name) != foldedSeed) {
            owned.append({name, stars});
            starsAndCounts.append({stars, count});
        }
    }
    // Example: two artists of 4 and 2 stars, each with 100 tracks. The first takes the first
    // track, and since shares never picks the same artist twice in a row they then alternate, 25
    // each of 50.
    const QList<int> shares = PlayMix::shares(starsAndCounts);
    QList<MixArtist> artists;
    for (int i = 0; i < owned.size(); ++i) {
        // Artists without a share are never read from the index.
        if (shares[i] == 0)
            continue;
        MixArtist artist{owned[i].first, owned[i].second, {}};
        for (const LibraryTrack& track : index.tracksOf(artist.name, tracksPerMixedArtist))
            artist.tracks.append(entryOf(track));
        artists.append(std::move(artist));
    }
    return PlayMix::mix(artists, seed, randomSeed);
}

void PlayController::playSimilarToName(const QString& name)
{
    QString artist = MainNode::cleanedName(name);
    // A name from the bus is held to what the artist field takes.
    if (artist.size() > maximumNameLength || std::any_of(artist.begin(), artist.end(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        qCWarning(lcPlayer) << "refused an artist name of" << artist.size() << "characters to play similar artists of";
        return;
    }
    // An empty name (possibly empty only after cleaning) stands for the top recommendation. With
    // no recommendations the user is told, not left waiting.
    if (artist.isEmpty()) {
        const auto history = HistoryNode::instance();
        if (history->historicalCorrelationCount() == 0) {
            qCInfo(lcPlayer) << "no recommendation to play similar artists of";
            Q_EMIT nothingToPlay(tr("There are no recommendations yet."));
            return;
        }
        artist = history->ranking().historicalCorrelationAt(0).name;
    }
    // Without the callback nothing happens and nothing is signalled.
    if (!m_addLookup)
        return;
    m_addLookup(artist);
    // The lookup is the entry selected now; its answer may take a moment.
    const std::shared_ptr<Node> entry = selectedEntry();
    // The names are compared folded, so a difference in case or accents between the name and the
    // lookup's label still matches.
    if (!entry || PlayMix::foldedName(entry->primaryString()) != PlayMix::foldedName(artist)) {
        qCWarning(lcPlayer).noquote() << "no lookup for" << artist;
        return;
    }
    // The timer holds only a weak pointer, so it does not keep a removed lookup alive; a lookup
    // that is gone ends the wait as "did not arrive".
    std::weak_ptr<Node> weak = entry;
    auto* timer = new QTimer(this);
    // The count of milliseconds waited lives in a shared int so that each copy of the lambda sees
    // the same value. It polls every 50 ms and gives up at the 400th tick, when waited reaches
    // lookupWaitMs.
    auto waited = std::make_shared<int>(0);
    constexpr int stepMs = 50;
    connect(timer, &QTimer::timeout, this, [this, timer, weak, waited, artist] {
        const std::shared_ptr<Node> node = weak.lock();
        *waited += stepMs;
        if (node && !node->isLoaded() && *waited < lookupWaitMs)
            return;
        // deleteLater, not delete, because this runs inside the timer's own timeout.
        timer->deleteLater();
        if (!node || !node->isLoaded()) {
            qCWarning(lcPlayer).noquote() << "the similar artists of" << artist << "did not arrive";
            Q_EMIT nothingToPlay(tr("The similar artists of %1 did not arrive.").arg(artist));
            return;
        }
        playSimilar(node.get());
    });
    timer->start(stepMs);
}

void PlayController::runAction(const QString& action, const QString& parameter)
{
    // Right after start the index may still be reading its file: the action waits for it.
    LibraryIndex* index = library();
    // The wait happens only once per controller; a later action with the index still empty runs at
    // once.
    if (index && index->totalTracks() == 0 && !m_libraryWaited) {
        m_libraryWaited = true;
        // Whichever comes first, the index's changed signal or the timeout, clears wait's parent,
        // so the other finds it cleared and returns. Both connections are tied to wait, so neither
        // fires after it is deleted.
        auto* wait = new QObject(this);
        auto run = [this, wait, action, parameter] {
            if (wait->parent() != this)
                return;
            wait->setParent(nullptr);
            wait->deleteLater();
            // The rerun cannot wait again, because m_libraryWaited is already set.
            runAction(action, parameter);
        };
        connect(index, &LibraryIndex::changed, wait, run);
        QTimer::singleShot(libraryWaitMs, wait, run);
        return;
    }
    // Unknown actions are ignored. "play-artist" cleans the name here; "play-similar" cleans it in
    // playSimilarToName.
    if (action == QLatin1String("play-artist"))
        playArtist(MainNode::cleanedName(parameter));
    else if (action == QLatin1String("play-similar"))
        playSimilarToName(parameter);
}
