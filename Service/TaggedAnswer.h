// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Service/SimilarArtistProvider.h"

#include <QByteArray>
#include <QString>

// The one writer of the tagged answer the app reads: an XML document
//   <?xml version="1.0" encoding="UTF-8"?>
//   <similarartists>
//   <r><a>NAME</a><c>RATING</c><p>POPULARITY</p></r>   one line per record
//   </similarartists>
// whose first record is the artist asked for (rating 100), then the similar artists in the
// order given. Names are escaped as XML requires; numbers have at most one decimal. Names the
// format cannot carry are left out. A similar artist's record says, after its three fields,
// which sources named it: one empty element per source, with the source's own score (0–100)
// and, when known, the artist's MusicBrainz id,
//   <r><a>NAME</a><c>RATING</c><p>POPULARITY</p><source name="listenbrainz" score="82" mbid="ID"/>…</r>
// which readers of the three fields alone do not notice.
QByteArray taggedAnswer(const QString& artist, double popularity, const SimilarArtistList& similar);
