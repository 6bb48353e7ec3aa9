// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The banner frame the app shows under its artist field: a 468 × 60 strip on black.
//   GET /e/cm?...&search=NAME&mode=music   the artist's picks (cover and album) when the picks
//                                          list has any, else "Similar to NAME:" and its three
//                                          best similar artists as corvale: links
//   GET /e/cm?... (any other mode)         a short welcome
// The page holds no script; its only links are corvale: links, which the app opens as lookups.
// It is plain HTML 4 layout (a table, attributes, a few CSS properties) that a light HTML view
// draws as well as a browser does. Its texts are in the language the request asks for
// (Accept-Language) when the service has it: English, German or French.

#include "Service/PicksFeed.h"
#include "Service/SimilarArtistProvider.h"

#include <QByteArray>
#include <QString>

namespace BannerPage {

// The frame's language for an Accept-Language header: the most wanted of "de", "fr" and "en"
// (q-values honoured, regions ignored); "en" when none of them is asked for.
QString languageFor(const QByteArray& acceptLanguage);
// Pages for the three cases; names are escaped for HTML and links encoded for addresses.
QByteArray welcome(const QString& language = QStringLiteral("en"));
QByteArray picks(const QString& artist, const QList<PicksFeed::Pick>& picks,
                 const QString& language = QStringLiteral("en"));
QByteArray similar(const QString& artist, const SimilarArtistList& similar,
                   const QString& language = QStringLiteral("en"));
// The picks of the artist (names compared without regard to case).
QList<PicksFeed::Pick> picksOf(const QString& artist);
// The response: the page as HTML in the language given, that may load nothing but pictures of
// this service.
HttpServerResponse response(const QByteArray& page, const QString& language = QStringLiteral("en"));

} // namespace BannerPage
