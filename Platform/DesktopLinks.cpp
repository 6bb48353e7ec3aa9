// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/DesktopLinks.h"

#include "Platform/LoggingCategories.h"
#include "Platform/URLConnection.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
bool isScheme(QStringView text)
{
    if (text.isEmpty() || !text.front().isLetter() || text.front().unicode() >= 0x80)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
    });
}

// The most bytes read of one mimeinfo.cache or desktop file: real ones are a few kilobytes, and
// a huge file left in a folder must not hold the window up.
constexpr qint64 maxHandlerFileBytes = 4 * 1024 * 1024;

// The schemes named in a "MimeType=" value or a mimeinfo.cache line's key.
void addSchemesOf(QStringView mimeTypes, QSet<QString>& schemes)
{
    constexpr QLatin1StringView prefix("x-scheme-handler/");
    for (const QStringView type : mimeTypes.split(u';', Qt::SkipEmptyParts)) {
        const QStringView trimmed = type.trimmed();
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive))
            schemes.insert(trimmed.sliced(prefix.size()).toString().toLower());
    }
}

QByteArray headOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(maxHandlerFileBytes) : QByteArray();
}

// Every scheme an application in the XDG applications folders takes.
QSet<QString> readHandledSchemes()
{
    QSet<QString> schemes;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        const QString cache = dir.filePath(QStringLiteral("mimeinfo.cache"));
        if (QFile::exists(cache)) {
            // "x-scheme-handler/itms=itunes.desktop;" under [MIME Cache]; a key without
            // desktop files names no handler.
            for (const QByteArray& line : headOf(cache).split('\n')) {
                const QString text = QString::fromUtf8(line).trimmed();
                const qsizetype equals = text.indexOf(u'=');
                if (equals > 0 && !text.sliced(equals + 1).trimmed().isEmpty())
                    addSchemesOf(QStringView(text).left(equals), schemes);
            }
            continue;
        }
        // A folder nobody ran update-desktop-database on (often the user's own): its files.
        const QStringList files = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString& name : files) {
            for (const QByteArray& line : headOf(dir.filePath(name)).split('\n')) {
                if (line.startsWith("MimeType="))
                    addSchemesOf(QString::fromUtf8(line.mid(9)), schemes);
            }
        }
    }
    return schemes;
}

// The answers kept; none until the first question. Main thread only, as the rows that ask.
std::optional<QSet<QString>>& handledSchemes()
{
    static std::optional<QSet<QString>> schemes;
    return schemes;
}

} // namespace

namespace DesktopLinks {

bool hasApplicationForScheme(const QString& scheme)
{
    const QString key = scheme.toLower();
    if (key == QLatin1String("http") || key == QLatin1String("https"))
        return true;
    if (key.isEmpty())
        return false;
    auto& schemes = handledSchemes();
    if (!schemes)
        schemes = readHandledSchemes();
    return schemes->contains(key);
}

void forgetApplicationsForSchemes()
{
    handledSchemes().reset();
}

bool openAddress(const QString& address)
{
    const QUrl url = URLWithString(address);
    if (url.isValid() && url.toEncoded() == address.toLatin1())
        return QDesktopServices::openUrl(url);
    // What URL rules would change still has to be an address: a scheme, then printable ASCII.
    const qsizetype colon = address.indexOf(u':');
    const bool printable = std::all_of(address.begin(), address.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (colon <= 0 || !printable || !isScheme(QStringView(address).left(colon))) {
        qCWarning(lcApplication).noquote() << "not an address, not opened:" << address.left(200);
        return false;
    }
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {address})) {
        qCWarning(lcApplication).noquote() << "xdg-open could not be started for" << address;
        return false;
    }
    return true;
}

} // namespace DesktopLinks
