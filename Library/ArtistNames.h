// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How an artist's name written in a tag meets the name a similar-artist answer gives.
namespace ArtistNames {

// The name reduced to what a reader would call "the same name": Unicode compatibility
// decomposition, accents dropped and case folded (as the browser's type-ahead folds), "&"
// read as "and", a leading "The " dropped and runs of spaces made one. "The Beatles",
// "beatles" and "BEATLES" give one key; "Björk" and "Bjork" too. Empty for an empty name.
QString key(const QString& name);

// The artists a track artist's credit names, as keys, each once:
// - the whole credit always;
// - split at "feat.", "ft.", "featuring" (and their bracketed forms): the main credit and every
//   featured one;
// - the main credit (and each featured one) further split at "&", "and" between names, "," and
//   " x " only when `isKnownName` does not hold for it, so "Simon & Garfunkel" and "Earth,
//   Wind & Fire" stay whole where the library knows them whole.
// `isKnownName` is asked with keys.
QStringList creditedKeys(const QString& credit, const std::function<bool(const QString& key)>& isKnownName);

} // namespace ArtistNames
