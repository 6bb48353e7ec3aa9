// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/BannerPage.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace {

// Translation context for every lookup in translated(); it must match the first argument of the
// QT_TRANSLATE_NOOP marks below, or no translation is ever found.
const char* const context = "BannerPage";

// The frame's texts, translated with the service's own .ts files.
const char* const welcomeText = QT_TRANSLATE_NOOP("BannerPage", "%1 — name an artist you like, and walk on from artist to artist.");
const char* const similarText = QT_TRANSLATE_NOOP("BannerPage", "Similar to %1: %2");
const char* const noneKnownText = QT_TRANSLATE_NOOP("BannerPage", "no similar artists known yet");

// Languages languageFor may choose; "en" is the source text itself, so it never loads a
// translator.
const QStringList& servedLanguages()
{
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr")};
    return languages;
}

// One translator per language, loaded on first use and kept: the service answers in several
// languages at once, so none is installed application-wide.
QString translated(const QString& language, const char* text)
{
    // A failed load is stored as a null pointer, so a missing .qm file is tried once per language,
    // not on every request.
    static QHash<QString, std::shared_ptr<QTranslator>> translators;
    if (language != QLatin1String("en")) {
        auto found = translators.find(language);
        if (found == translators.end()) {
            auto translator = std::make_shared<QTranslator>();
            if (!translator->load(QStringLiteral(":/corvale-service/i18n/corvale-service_%1.qm").arg(language)))
                translator.reset();
            found = translators.insert(language, translator);
        }
        // A null translator or an empty translation falls back to the English source text.
        if (*found) {
            const QString text2 = (*found)->translate(context, text);
            if (!text2.isEmpty())
                return text2;
        }
    }
    return QString::fromUtf8(text);
}

// Both arguments are substituted in one pass, so a "%" inside the cells is not taken for a
// placeholder.
QByteArray page(const QString& language, const QString& cells)
{
    // A table centred on the strip; the colours are attributes as well as CSS.
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"%1\"><head><meta charset=\"utf-8\"><style>"
               "html,body{margin:0;padding:0;background:#000;color:#fff;overflow:hidden;"
               "font-family:sans-serif;font-size:11px}"
               "a{color:#7bc618;text-decoration:none}a:hover{text-decoration:underline}"
               "td{white-space:nowrap;vertical-align:middle}"
               "</style></head><body bgcolor=\"#000000\" text=\"#ffffff\" link=\"#7bc618\">"
               "<table align=\"center\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\">"
               "<tr>%2</tr></table></body></html>")
        .arg(language, cells)
        .toUtf8();
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Example: "Sigur Rós" gives href "corvale:Sigur%20R%C3%B3s"; only the unreserved ASCII characters
// stay as they are.
QString lookupLink(const QString& name)
{
    // The whole name, percent-encoded as UTF-8, as the app's links expect it.
    const QString link = QStringLiteral("corvale:") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(escaped(link), escaped(name));
}

QString textCell(const QString& html)
{
    return QStringLiteral("<td align=\"center\" valign=\"middle\">%1</td>").arg(html);
}

} // namespace

// Example: "fr;q=0.5, de-AT;q=0.9" picks "fr" first, then "de" because 0.9 beats 0.5. A later tag
// of equal weight never replaces an earlier one. A q-value that does not parse counts as 0, and an
// explicit q=0 is never chosen, because a tag must weigh more than the best so far, which starts
// at 0.
QString BannerPage::languageFor(const QByteArray& acceptLanguage)
{
    QString best = QStringLiteral("en");
    double bestWeight = 0;
    for (const QByteArray& item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QString tag = QString::fromLatin1(parts.first().trimmed()).toLower();
        // Example: "de-AT" and "de_at" both give "de".
        const QString primary = tag.section(u'-', 0, 0).section(u'_', 0, 0);
        double weight = 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                weight = parameter.mid(2).toDouble(&ok);
                if (!ok)
                    weight = 0;
            }
        }
        // The first of equally wanted languages wins.
        if (servedLanguages().contains(primary) && weight > bestWeight) {
            best = primary;
            bestWeight = weight;
        }
    }
    return best;
}

QByteArray BannerPage::welcome(const QString& language)
{
    // The translated text is escaped before the bold name is inserted, so the markup survives
    // while any markup in a translation shows as text.
    return page(language, textCell(escaped(translated(language, welcomeText)).arg(QStringLiteral("<b>Corvale</b>"))));
}

QList<PicksFeed::Pick> BannerPage::picksOf(const QString& artist)
{
    QList<PicksFeed::Pick> found;
    // Every pick is scanned on each request; all matches are kept, and picks() shows only the
    // first two.
    for (const PicksFeed::Pick& pick : PicksFeed::picks()) {
        if (QString::compare(pick.artist, artist, Qt::CaseInsensitive) == 0)
            found.append(pick);
    }
    return found;
}

QByteArray BannerPage::picks(const QString& artist, const QList<PicksFeed::Pick>& picks, const QString& language)
{
    QString cells;
    // Each pick gets a 52-pixel cover cell, then a cell with the lookup link and the album name.
    for (const PicksFeed::Pick& pick : picks.mid(0, 2)) {
        cells += QStringLiteral("<td width=\"52\" valign=\"middle\"><img src=\"/covers/%1\" width=\"52\" height=\"52\" alt=\"\"></td>")
                     .arg(escaped(QString::fromLatin1(QUrl::toPercentEncoding(pick.cover))));
        cells += QStringLiteral("<td valign=\"middle\">%1<br><i>%2</i></td>").arg(lookupLink(artist), escaped(pick.album));
    }
    return page(language, cells);
}

QByteArray BannerPage::similar(const QString& artist, const SimilarArtistList& similar, const QString& language)
{
    QStringList links;
    // At most the first three similar artists are linked, in the order they are given.
    for (const SimilarArtist& other : similar.mid(0, 3))
        links.append(lookupLink(other.name));
    const QString list = links.isEmpty() ? escaped(translated(language, noneKnownText)) : links.join(QStringLiteral(", "));
    // The artist and the fallback text are escaped; the links were built and escaped by
    // lookupLink, so they go in as HTML.
    return page(language, textCell(escaped(translated(language, similarText)).arg(escaped(artist), list)));
}

HttpServerResponse BannerPage::response(const QByteArray& body, const QString& language)
{
    HttpServerResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = body;
    // Nothing but this service's pictures may load, and nothing may run.
    response.addHeader("Content-Security-Policy", "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'");
    response.addHeader("Content-Language", language.toLatin1());
    // The body depends on Accept-Language, so a cache in front must keep one copy per language.
    response.addHeader("Vary", "Accept-Language");
    return response;
}
