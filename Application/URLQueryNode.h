// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Search-link rows: each opens a search for the artist of its parent row on an outside service.
// A row cannot be selected; pressing and releasing the mouse on it opens the link. A row whose
// scheme no application on the system takes is drawn dimmed, says so in its tooltip, and opens
// nothing.

#include "Application/Node.h"

class URLQueryNode : public Node {
public:
    bool isMouseOver = false;

    void init() override;
    bool canSelectNode() const override { return false; }

    virtual QString linkText() const { return {}; }
    // The address template, with one "%@" where the artist's name goes.
    virtual QString formatString() const { return {}; }
    virtual RKImage nodeImage() const { return {}; }

    // "Search Google for Massive Attack".
    QString accessibleText() const override;
    // "No application on this system opens these links." for a row that cannot be opened.
    QString toolTip() const override;

    // The scheme of the address template, lower-cased: the text before its first ":".
    QString scheme() const;
    // Whether an application on this system takes the row's links (http and https always).
    bool isOpenable() const;

    // The template filled with the parent's artist name, encoded for an address.
    QString addressText() const;
    // Opens addressText() in the application registered for its scheme; nothing when it is
    // not a valid address or no application takes its scheme.
    void nodeAction();

    void mouseEnteredCurrentFrame(const QMouseEvent* event, const QRectF& frame) override;
    void mouseExitedCurrentFrame(const QMouseEvent* event, const QRectF& frame) override;
    void mouseMovedCurrentFrame(const QMouseEvent* event, const QRectF& frame) override;
    bool nodeMouseDown(const QMouseEvent* event) override;
    bool nodeMouseUp(const QMouseEvent* event) override;

    // The capsule under the pointer (light gray, mid gray while pressed), then the row as any
    // other, 7 points in from the left and 3 from the right. A row that cannot be opened has no
    // capsule and is drawn at a third of its strength, its text never white.
    void drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget* view) override;
    // The link picture, white under the pointer.
    float drawRightDecorationInFrame(QPainter& painter, const QRectF& frame) override;

    static RKImage linkWhiteImage();
    static RKImage linkGrayImage();

protected:
    // For links to an artist's own page: the MusicBrainz id of the parent artist row, empty when
    // its sources gave none.
    QString parentMusicBrainzId() const;
    // A 16 × 16 link picture from the image resource of that name.
    static RKImage linkIcon(const QString& name);

private:
    void redraw();
};

class GoogleNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
};

class GoogleImagesNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
};

class GoogleNewsNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
};

class AmazonNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
};

class Everything2Node : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
};

class RollingStoneNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
};

// The store application's search when an application takes "itms" links, else the store's web
// search.
class iTunesMusicStoreNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};

class AcquisitionNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};

// The links that work on any desktop with a web browser, after the ones above. Each has a
// picture of its own at (0, 4), like the store links.

// The artist's MusicBrainz page when a source gave its id, else a MusicBrainz artist search.
class MusicBrainzNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};

// The artist's ListenBrainz page when a source gave its id, else a ListenBrainz artist search.
class ListenBrainzNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};

class BandcampNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};

// The search of the Wikipedia in the user's language.
class WikipediaNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
    // The first two letters of QLocale()'s name ("de" for de_DE); "en" when they are not two
    // lower-case letters (the "C" locale).
    static QString languageCode();
};

class YouTubeNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};

class DiscogsNode : public URLQueryNode {
public:
    QString linkText() const override;
    QString formatString() const override;
    RKImage nodeImage() const override;
    QSizeF imageOffset() const override { return {0, 4}; }
};
