// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/DesktopLinks.h"

#include "Platform/LoggingCategories.h"
#include "Platform/URLConnection.h"

#include <QDesktopServices>
#include <QProcess>

#include <algorithm>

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

} // namespace

namespace DesktopLinks {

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
