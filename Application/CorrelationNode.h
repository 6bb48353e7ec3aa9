// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Application/Correlation.h"
#include "Application/Node.h"

#include <cstdint>
#include <vector>

// A node whose children are rated similar-artist rows; keeps the lowest and highest rating of
// the rows added by the last setCorrelations.
class CorrelationContainerNode : public Node {
public:
    // A caption "Similar to %@" with this node's primary text.
    void addHeaderNodes() override;
    // The caption's text while nothing is hidden.
    virtual QString captionText() const;
    // Every row, or with "Hide Artists I Know" on, every row but those of artists the user
    // knows; the caption then says how many are hidden ("Similar to Portishead — 4 you know
    // hidden"). Stars and order stay as they are.
    NodeList shownNodes() const override;
    // Rows of known artists the last shownNodes hid.
    int hiddenCount() const { return m_hiddenCount; }
    // Appends one rated row per record, in list order, and marks the node loaded.
    void setCorrelations(const std::vector<Correlation>& correlations);
    // Brings every row's "Played" line up to date with the library; whether any changed.
    bool updatePlayedLines();
    float minRating() const { return m_minRating; }
    float maxRating() const { return m_maxRating; }

private:
    float m_minRating = 0.0f;
    float m_maxRating = 0.0f;
    mutable int m_hiddenCount = 0;
    mutable bool m_captionShowsHidden = false;
};

// One similar artist with one to four stars; its children are search links for the artist.
class CorrelationNode : public Node {
public:
    float rating = 0.0f;
    // The sources that named the artist, as its record gave them; none from an older service.
    QList<CorrelationSource> sources;

    // The stars this row shows, worked out from the parent's rating range the first time it
    // is asked for and kept from then on.
    std::uint32_t nStars();
    // Four equal bands of the range [minRating, maxRating] give 1 to 4 stars; an empty range 4.
    static std::uint32_t starCount(float rating, float minRating, float maxRating);

    // The name and its stars: "Massive Attack, 3 of 4 stars", and ", in your library" for
    // an artist the user has tracks of.
    QString accessibleText() const override;
    // Which sources named the artist and how strongly, and how many of the artist's tracks
    // the user has ("12 tracks in your library"); none without either.
    QString toolTip() const override;

    // "ListenBrainz 82 %, Last.fm 76 %, Corvale's catalog": each source by its proper name, in
    // the order given, with its score rounded to a whole number; a source without a score is
    // named alone. Empty for no sources.
    static QString sourcesText(const QList<CorrelationSource>& sources);
    // "ListenBrainz", "Last.fm", "Corvale's catalog"; a name we do not know as it was sent.
    static QString sourceDisplayName(const QString& name);
    // The first MusicBrainz id a source gave that has the form of one (8-4-4-4-12 hexadecimal
    // digits), lower-cased; empty when none did. The id goes into addresses, so nothing else
    // is taken for one.
    QString musicBrainzId() const override;

    // "Played 12 times" as the second line for an artist the library has no track of but the
    // user has played; no second line otherwise. Answers whether the line changed.
    bool updatePlayedLine();
    static QString playedText(int plays);

    // Builds the search links the first time; hands the artist to the banner every time.
    void nodeWasSelected() override;
    // The artist becomes (or already is) a saved lookup, and is selected.
    void doubleClickedNode() override;

    // One to four stars, touching, the first 3 points from the right edge; left of them, 4
    // points apart, the library mark when the user has tracks of the artist.
    float drawRightDecorationInFrame(QPainter& painter, const QRectF& frame) override;

    static RKImage starWhiteImage();
    static RKImage starGrayImage();
    static RKImage inLibraryImage();
    static RKImage inLibraryWhiteImage();

private:
    // The kept count, else the one the parent's range gives now.
    std::uint32_t starsFromParent() const;

    std::uint32_t m_nStars = 0;
};

// The caption over an artist's links: the artist's name on the metal strip and, when the
// artist's record said which sources named it, a second line saying so ("Sources: ListenBrainz
// 82 %, Last.fm 76 %"). Not selectable; a screen reader reads both lines as the column's heading.
class ArtistTitleNode : public TitleNode {
public:
    // One line, or two with the sources' line (the secondary label).
    float rowHeight() const override { return secondary() ? 29 : 16; }
    const RKTextAttributes& secondaryAttributes() const override;
    // The sources' line whole, which a narrow column shortens.
    QString toolTip() const override { return secondaryString(); }
    void drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget* view) override;
};
